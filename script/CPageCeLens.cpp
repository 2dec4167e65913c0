// The lens page's controls over LensCalculator: each handler reads the fields, computes, shows.
#include "CPageCeLens.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Gives the edit its object name so tests can find it by name; the edit belongs to `parent`, which
// owns and deletes it.
QLineEdit* NewEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Writes only a changed text, so an edit the user is typing in keeps its caret.
void ShowText(QLineEdit* edit, const std::string& text)
{
    // The std::string is taken as UTF-8, and an unchanged text is never written back.
    const QString shown = QString::fromStdString(text);
    if (edit->text() != shown)
        edit->setText(shown);
}

// The edit's text as UTF-8, ready for LensCalculator's parsers.
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

CPageCeLens::CPageCeLens(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPageCeLens"));
    m_sensor = new QComboBox(this);
    m_sensor->setObjectName(QStringLiteral("sensor"));
    // Each combo item carries its row in the sensor table as data, so ReadControls reads the row
    // from the data and does not depend on the item's position.
    const auto& sensors = LensCalculator::Sensors();
    for (std::size_t row = 0; row < sensors.size(); ++row)
        m_sensor->addItem(QString::fromUtf8(sensors[row].name), static_cast<int>(row));
    // This runs before the signal is connected further down, so selecting the starting sensor does
    // not call OnSensorChanged.
    m_sensor->setCurrentIndex(m_values.sensorRow);
    m_pixelSize = NewEdit(this, "pixelSize");
    m_resolutionWidth = NewEdit(this, "resolutionWidth");
    m_resolutionHeight = NewEdit(this, "resolutionHeight");
    m_focalLength = NewEdit(this, "focalLength");
    m_workingDistance = NewEdit(this, "workingDistance");
    m_fovWidth = NewEdit(this, "fovWidth");
    m_fovHeight = NewEdit(this, "fovHeight");
    m_result = new QPlainTextEdit(this);
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setReadOnly(true);
    // Four line spacings of the current font cap the result box's height.
    m_result->setMaximumHeight(m_result->fontMetrics().lineSpacing() * 4);

    m_mode = new QButtonGroup(this);
    auto* modes = new QHBoxLayout;
    const char* const kModeNames[] = {"焦距", "物距", "视野"};
    // The loop indexes the three names by the mode value, so the modes must run 0, 1, 2 from focal
    // length to field of view, and each button's id is its mode.
    for (int mode = kLensFocalLength; mode <= kLensFieldOfView; ++mode) {
        auto* button = new QRadioButton(QString::fromUtf8(kModeNames[mode]), this);
        m_mode->addButton(button, mode);
        modes->addWidget(button);
    }
    m_mode->button(m_values.mode)->setChecked(true);

    auto* grid = new QGridLayout(this);
    // Row layout: label in column 0, one or two fields in columns 1 and 2, and an optional unit
    // label in column 3.
    auto addRow = [&](int row, const char* label, QWidget* first, QWidget* second, const char* unit) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        grid->addWidget(first, row, 1);
        if (second)
            grid->addWidget(second, row, 2);
        if (unit)
            grid->addWidget(new QLabel(QString::fromUtf8(unit), this), row, 3);
    };
    addRow(0, "芯片尺寸", m_sensor, nullptr, nullptr);
    addRow(1, "像素尺寸", m_pixelSize, nullptr, "µm");
    addRow(2, "分辨率", m_resolutionWidth, m_resolutionHeight, nullptr);
    addRow(3, "焦距", m_focalLength, nullptr, "mm");
    addRow(4, "物距", m_workingDistance, nullptr, "mm");
    addRow(5, "视场大小", m_fovWidth, m_fovHeight, "mm");
    grid->addLayout(modes, 6, 0, 1, 4);
    grid->addWidget(m_result, 7, 0, 1, 4);

    // Fills the edits from LensValues' defaults; the result box starts empty because no
    // calculation has run yet.
    ShowValues();
    // Only a custom sensor lets the user type a pixel size; a listed sensor's pixel size stays
    // read-only.
    m_pixelSize->setEnabled(LensCalculator::IsCustom(m_values.sensorRow));
    // Disables the field the starting mode will compute.
    OnModeChosen(m_values.mode);
    connect(m_sensor, qOverload<int>(&QComboBox::currentIndexChanged), this, &CPageCeLens::OnSensorChanged);
    // textEdited fires only for the user's typing, not for setText, so ShowText inside a handler
    // cannot start the handler again.
    connect(m_resolutionWidth, &QLineEdit::textEdited, this, &CPageCeLens::OnResolutionWidthEdited);
    connect(m_resolutionHeight, &QLineEdit::textEdited, this, &CPageCeLens::OnResolutionHeightEdited);
    connect(m_mode, &QButtonGroup::idClicked, this, &CPageCeLens::OnModeChosen);
}

CPageCeLens::~CPageCeLens() = default;

void CPageCeLens::ReadControls()
{
    // The sensor row comes from the item data, and the mode from the checked button's id.
    m_values.sensorRow = m_sensor->currentData().toInt();
    m_values.mode = m_mode->checkedId();
    m_values.pixelSizeUm = LensCalculator::ParseFloat(Text(m_pixelSize));
    m_values.resolutionWidth = LensCalculator::ParseInt(Text(m_resolutionWidth));
    m_values.resolutionHeight = LensCalculator::ParseInt(Text(m_resolutionHeight));
    m_values.focalLengthMm = LensCalculator::ParseFloat(Text(m_focalLength));
    m_values.workingDistanceMm = LensCalculator::ParseFloat(Text(m_workingDistance));
    m_values.fovWidthMm = LensCalculator::ParseFloat(Text(m_fovWidth));
    m_values.fovHeightMm = LensCalculator::ParseFloat(Text(m_fovHeight));
}

void CPageCeLens::ShowValues()
{
    ShowPixelSize();
    // Resolutions are shown as plain integers; the other fields go through FormatFloat.
    ShowText(m_resolutionWidth, std::to_string(m_values.resolutionWidth));
    ShowText(m_resolutionHeight, std::to_string(m_values.resolutionHeight));
    ShowText(m_focalLength, LensCalculator::FormatFloat(m_values.focalLengthMm));
    ShowText(m_workingDistance, LensCalculator::FormatFloat(m_values.workingDistanceMm));
    ShowText(m_fovWidth, LensCalculator::FormatFloat(m_values.fovWidthMm));
    ShowText(m_fovHeight, LensCalculator::FormatFloat(m_values.fovHeightMm));
    // the stored text keeps its CR LF; the edit shows each line as a line
    m_result->setPlainText(QString::fromStdString(m_resultText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CPageCeLens::ShowPixelSize() { ShowText(m_pixelSize, LensCalculator::FormatFloat(m_values.pixelSizeUm)); }

void CPageCeLens::OnSensorChanged()
{
    // Reads every field first, so LensCalculator works on what the user has typed so far and not
    // on stale values.
    ReadControls();
    m_pixelSize->setEnabled(LensCalculator::IsCustom(m_values.sensorRow));
    LensCalculator::OnSensorChanged(m_values);
    // Only the pixel-size edit is rewritten here; the other edits keep the user's text until
    // CalculateLens.
    ShowPixelSize();
}

void CPageCeLens::OnResolutionWidthEdited()
{
    ReadControls();
    LensCalculator::OnResolutionWidthChanged(m_values);
    ShowPixelSize();
}

void CPageCeLens::OnResolutionHeightEdited()
{
    ReadControls();
    LensCalculator::OnResolutionHeightChanged(m_values);
    ShowPixelSize();
}

void CPageCeLens::OnModeChosen(int mode)
{
    // The field for the quantity being computed is disabled and the other two stay editable. For
    // example, mode kLensFieldOfView disables both field-of-view edits and leaves focal length and
    // working distance open.
    m_focalLength->setEnabled(mode != kLensFocalLength);
    m_workingDistance->setEnabled(mode != kLensWorkingDistance);
    m_fovWidth->setEnabled(mode != kLensFieldOfView);
    m_fovHeight->setEnabled(mode != kLensFieldOfView);
}

void CPageCeLens::CalculateLens()
{
    ReadControls();
    // The result text is stored with its CR LF line ends for ResultText; ShowValues converts the
    // line ends only for display.
    m_resultText = LensCalculator::Calculate(m_values);
    // Rewrites every field, the computed one included; ShowText skips any field whose text did not
    // change.
    ShowValues();
}

void CPageCeLens::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();  // a page has no OK or Cancel of its own, and the window's must not fire
        return;
    default:
        // Every other key goes to QWidget's default handling.
        QWidget::keyPressEvent(event);
    }
}
