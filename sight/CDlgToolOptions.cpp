// The generic tool options dialog: a form built from the tool's settings rows.
#include "CDlgToolOptions.h"

#include "CUCObj.h"
#include "FileDialogSeam.h"
#include "ToolLearnActions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Values are clamped before converting, because casting an out-of-range double to int is
// undefined. NaN fails both tests and gives INT_MIN, 3e10 gives INT_MAX, and 2.5 rounds away from
// zero to 3.
int ToInt(double value)
{
    if (!(value > INT_MIN))
        return INT_MIN;
    if (!(value < INT_MAX))
        return INT_MAX;
    return static_cast<int>(std::lround(value));
}

// The colour is kept in the "rgb" property, which the colour picker starts from and ReadEditor
// returns. The style sheet shows only the low 24 bits as six hex digits, so 0xFF becomes
// "#0000ff".
void SetButtonColor(QPushButton* button, unsigned rgb)
{
    button->setProperty("rgb", rgb);
    button->setStyleSheet(QStringLiteral("background-color: #%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')));
}

// One editor is built per row kind, and its widget type is what ReadEditor later uses to tell the
// kinds apart.
QWidget* MakeEditor(const ZkParamInfo& row, QWidget* parent)
{
    switch (row.kind) {
    case ZkParamKind::Int: {
        auto* box = new QSpinBox(parent);
        // Bounds and value go through ToInt so a huge or non-finite limit cannot overflow the spin
        // box range.
        box->setRange(ToInt(row.minimum), ToInt(row.maximum));
        box->setValue(ToInt(row.value));
        return box;
    }
    case ZkParamKind::Real: {
        auto* box = new QDoubleSpinBox(parent);
        // With three decimals the box rounds values and limits to that precision.
        box->setDecimals(3);
        box->setRange(row.minimum, row.maximum);
        box->setValue(row.value);
        return box;
    }
    case ZkParamKind::Flag: {
        auto* box = new QCheckBox(parent);
        // Any non-zero value counts as checked.
        box->setChecked(row.value != 0.0);
        return box;
    }
    case ZkParamKind::Choice: {
        auto* box = new QComboBox(parent);
        for (const std::string& choice : row.choices)
            box->addItem(QString::fromStdString(choice));
        box->setCurrentIndex(ToInt(row.value));
        return box;
    }
    case ZkParamKind::Color: {
        auto* button = new QPushButton(parent);
        SetButtonColor(button, static_cast<unsigned>(row.value));
        QObject::connect(button, &QPushButton::clicked, button, [button] {
            // A cancelled colour dialog returns an invalid colour, which leaves the button as it
            // was.
            const QColor chosen = QColorDialog::getColor(QColor::fromRgb(button->property("rgb").toUInt()), button);
            if (chosen.isValid())
                SetButtonColor(button, chosen.rgb() & 0xFFFFFF);
        });
        return button;
    }
    case ZkParamKind::File: {
        auto* line = new QLineEdit(QString::fromStdString(row.text), parent);
        // The "file" property marks the line as a path field. Only an accepted answer from the
        // browse action replaces its text.
        line->setProperty("file", true);
        auto* browse = new QAction(QStringLiteral("..."), line);
        line->addAction(browse, QLineEdit::TrailingPosition);
        QObject::connect(browse, &QAction::triggered, line, [line] {
            FileDialogRequest request;
            request.caption = QString::fromUtf8("选择图片");
            request.fileName = line->text();
            request.filter = QString::fromUtf8("图像文件(*.bmp *.jpg *.png *.tif);;所有文件(*.*)");
            const FileDialogAnswer answer = AskFileDialog(request);
            if (answer.Accepted())
                line->setText(answer.path);
        });
        return line;
    }
    // Text rows, and any other kind, fall through to a plain line edit.
    case ZkParamKind::Text:
        break;
    }
    return new QLineEdit(QString::fromStdString(row.text), parent);
}

void ReadEditor(const QWidget* editor, ZkParamInfo* row)
{
    // Each editor writes back into the field it was built from: numbers, flags, indexes and
    // colours go into value, and line edits go into text. Every other field keeps the row's
    // original contents.
    if (const auto* spin = qobject_cast<const QSpinBox*>(editor))
        row->value = spin->value();
    else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(editor))
        row->value = real->value();
    else if (const auto* check = qobject_cast<const QCheckBox*>(editor))
        row->value = check->isChecked() ? 1.0 : 0.0;
    else if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        row->value = combo->currentIndex();
    else if (const auto* button = qobject_cast<const QPushButton*>(editor))
        row->value = button->property("rgb").toUInt();
    else if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        row->text = line->text().toStdString();
}

}  // namespace

CDlgToolOptions::CDlgToolOptions(CUCObj* tool, QWidget* parent) : QDialog(parent), m_tool(tool)
{
    setWindowTitle(QString::fromUtf8("算子参数 - %1").arg(QString::fromStdString(tool ? tool->GetName() : "")));
    auto* form = new QFormLayout;
    // A row whose info cannot be read gets no editor. m_rows and m_editors then stay parallel to
    // each other, but their indexes may no longer match the tool's parameter indexes.
    for (int i = 0; tool && i < tool->GetParamCount(); ++i) {
        ZkParamInfo row;
        if (!tool->GetParamInfo(i, &row))
            continue;
        QWidget* editor = MakeEditor(row, this);
        // Each editor's object name is its row key.
        editor->setObjectName(QString::fromStdString(row.key));
        form->addRow(QString::fromStdString(row.label), editor);
        m_rows.push_back(std::move(row));
        m_editors.push_back(editor);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgToolOptions::OnAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // The learn actions sit between the form and OK/Cancel.
    AddLearnActions(layout);
    layout->addWidget(buttons);
    FitContent();
}

void CDlgToolOptions::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Base handling runs first so the new title or font is in place when the size is worked out.
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange)
        FitContent();
}

void CDlgToolOptions::FitContent()
{
    // the title bar also holds the icon and the buttons, each about a bar's height wide
    const int bar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    QFont titleFont = font();
    titleFont.setBold(true);
    // Example: a 200-pixel bold title with a 30-pixel bar needs 200 + 120 + 24 = 344 pixels. The
    // minimum width is the larger of this and the layout's own minimum.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 4 * bar + 24;
    setMinimumWidth(std::max(titleWidth, layout() ? layout()->minimumSize().width() : 0));
    if (!layout())
        return;
    // The layout is activated first so its sizes reflect the current widgets.
    layout()->activate();
    const int width = std::max(this->width(), minimumWidth());
    // a wrapped label's height depends on the width, which the plain minimum ignores
    const int need = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                   : layout()->totalMinimumSize().height();
    setMinimumHeight(need);
    // The dialog is only ever grown here, never shrunk.
    if (height() < need || this->width() < width)
        resize(width, std::max(height(), need));
}

void CDlgToolOptions::AddLearnActions(QVBoxLayout* layout)
{
    // Only CCaliber tools with at least one action get the row. Otherwise m_actionResult stays
    // null and RunAction skips the label.
    const auto* tool = dynamic_cast<const CCaliber*>(m_tool);
    const std::vector<LearnAction> actions = tool ? tool->LearnActions() : std::vector<LearnAction>();
    if (actions.empty())
        return;
    auto* row = new QHBoxLayout;
    for (LearnAction action : actions) {
        auto* button = new QPushButton(LearnActionText(action), this);
        button->setObjectName(QStringLiteral("action%1").arg(static_cast<int>(action)));
        button->setAutoDefault(false);  // Enter still means OK
        // The action is captured by value, so each button runs its own.
        connect(button, &QPushButton::clicked, this, [this, action] { RunAction(action); });
        row->addWidget(button);
    }
    m_actionResult = new QLabel(QString::fromUtf8(tool->IsLearned() ? "已学习" : "未学习"), this);
    m_actionResult->setObjectName(QStringLiteral("actionResult"));
    m_actionResult->setWordWrap(true);
    layout->addLayout(row);
    layout->addWidget(m_actionResult);
}

void CDlgToolOptions::RunAction(LearnAction action)
{
    auto* tool = dynamic_cast<CCaliber*>(m_tool);
    if (!tool)
        return;
    std::vector<ZkParamInfo> kept;  // the tool's own settings, back after the action
    for (int i = 0; i < tool->GetParamCount(); ++i) {
        ZkParamInfo row;
        tool->GetParamInfo(i, &row);
        kept.push_back(std::move(row));
    }
    // The dialog's edits are applied so the action runs with what is on screen. Every setting is
    // then written back by index from the snapshot, so nothing typed reaches the tool unless OK is
    // pressed. Whatever else the action changed stays.
    ApplyToTool();
    const LearnActionOutcome outcome = RunLearnAction(tool, action);
    for (int i = 0; i < static_cast<int>(kept.size()); ++i)
        tool->SetParamValue(i, kept[std::size_t(i)].value, kept[std::size_t(i)].text);
    // Once any action reports a change, the flag stays set for the life of the dialog.
    m_actionChanged = m_actionChanged || outcome.changed;
    if (m_actionResult) {
        m_actionResult->setText(outcome.text);
        FitContent();  // a longer result grows the dialog instead of squeezing the rows
    }
}

CDlgToolOptions::~CDlgToolOptions() = default;

std::vector<ZkParamInfo> CDlgToolOptions::EditedRows() const
{
    // This starts from a copy of the rows taken at construction, so m_rows never changes and each
    // call reads the editors afresh.
    std::vector<ZkParamInfo> rows = m_rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        ReadEditor(m_editors[i], &rows[i]);
    return rows;
}

int CDlgToolOptions::ApplyToTool()
{
    if (!m_tool)
        return 0;
    // Rows are matched by key rather than by index, because skipped rows shift indexes. The count
    // is of values the tool accepted, and a key listed twice is set twice.
    int taken = 0;
    const std::vector<ZkParamInfo> rows = EditedRows();
    for (int i = 0; i < m_tool->GetParamCount(); ++i) {
        ZkParamInfo current;
        if (!m_tool->GetParamInfo(i, &current))
            continue;
        for (const ZkParamInfo& row : rows) {
            if (row.key == current.key && m_tool->SetParamValue(i, row.value, row.text))
                ++taken;
        }
    }
    return taken;
}

void CDlgToolOptions::OnAccept()
{
    // The count is not checked, so OK closes even if the tool refused some values.
    ApplyToTool();
    accept();
}

bool ShowToolOptionsDialog(CUCObj* tool, QWidget* parent)
{
    if (!tool)
        return false;
    CDlgToolOptions dialog(tool, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // This is also true after Cancel when a learn action changed the tool, so the caller knows the
    // tool differs from before.
    return accepted || dialog.ActionChangedTool();
}

int ktrShowIndicaterOptionWin(CUCObj* mark, int /*flags*/)
{
    if (!mark)
        return 0;
    // The mark title replaces the tool title, and that title change refits the dialog through
    // changeEvent. The flags argument is ignored. Only an accepted dialog returns 1, even if a
    // learn action changed the mark.
    CDlgToolOptions dialog(mark, QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromUtf8("标记参数 - %1").arg(QString::fromStdString(mark->GetName())));
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
