// The calculator window: its pages, mode toggles, reading insertion and calculation.
#include "CPageCalcElem2.h"

#include "CPageCeKeys.h"
#include "CPageCeLens.h"
#include "ReadOnlyField.h"
#include "ScriptPageHost.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Buttons are named "button<id>", for example 1067 gives "button1067", which tests look up.
QPushButton* MakeButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    return button;
}

}  // namespace

CPageCalcElem2::CPageCalcElem2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("calculator"));
    setWindowTitle(QStringLiteral("计算器"));
    setModal(false);

    m_keys = new CPageCeKeys(this);
    m_lens = new CPageCeLens(this);
    m_expressionEdit = new QPlainTextEdit(this);
    m_expressionEdit->setObjectName(QStringLiteral("expression"));
    m_resultEdit = new QLineEdit(this);
    m_resultEdit->setObjectName(QStringLiteral("result"));
    // The result line only shows values; it is filled from m_result by ShowData.
    ShowAsReadOnly(m_resultEdit);
    m_calculate = MakeButton(this, 1067, QStringLiteral("="));
    // "=" is the default button, so Enter calculates. The other three have autoDefault off, so
    // focusing them does not take Enter over.
    m_calculate->setDefault(true);
    m_modeToggle = MakeButton(this, 1004, QStringLiteral("行符"));
    m_readings = MakeButton(this, 1229, QStringLiteral("读数"));
    m_lensButton = MakeButton(this, 1005, QStringLiteral("选型"));
    for (QPushButton* button : {m_modeToggle, m_readings, m_lensButton})
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    // The pages go in order keypad, expression, result, lens. The result line gets stretch 0, so
    // only the other pages take spare height, and all four start hidden.
    for (QWidget* page : std::initializer_list<QWidget*>{m_keys, m_expressionEdit, m_resultEdit, m_lens}) {
        layout->addWidget(page, page == m_resultEdit ? 0 : 1);
        page->hide();
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_calculate, m_modeToggle, m_readings, m_lensButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(m_calculate, &QPushButton::clicked, this, &CPageCalcElem2::OnCalculate);
    connect(m_modeToggle, &QPushButton::clicked, this, &CPageCalcElem2::OnToggleMode);
    connect(m_readings, &QPushButton::clicked, this, &CPageCalcElem2::OnReadings);
    connect(m_lensButton, &QPushButton::clicked, this, &CPageCalcElem2::OnLensMode);

    OnToggleMode();  // both pages hidden: keypad mode
}

CPageCalcElem2::~CPageCalcElem2() = default;

void CPageCalcElem2::SetHost(ScriptPageHost* host)
{
    m_host = host;
    m_keys->SetHost(host);
}

// A visible lens page wins; otherwise a hidden keypad means line mode.
CPageCalcElem2::Mode CPageCalcElem2::CurrentMode() const
{
    if (!m_lens->isHidden())
        return Mode::Lens;
    return m_keys->isHidden() ? Mode::Line : Mode::Keypad;
}

void CPageCalcElem2::ReadControls() { m_expression = m_expressionEdit->toPlainText(); }

void CPageCalcElem2::ShowData()
{
    // The text is reset only when it differs, so an unchanged edit keeps its caret and undo
    // history.
    if (m_expressionEdit->toPlainText() != m_expression)
        m_expressionEdit->setPlainText(m_expression);
    m_resultEdit->setText(m_result);
}

void CPageCalcElem2::OnToggleMode()
{
    // The choice rests only on the keypad's visibility. Lens mode hides the keypad, so toggling
    // from lens mode gives keypad mode, as it does from the hidden start.
    const bool toLine = !m_keys->isHidden();
    m_expressionEdit->setVisible(toLine);
    m_keys->setVisible(!toLine);
    m_resultEdit->setVisible(toLine);
    m_calculate->setText(toLine ? QStringLiteral("OK") : QStringLiteral("="));
    m_modeToggle->setText(toLine ? QStringLiteral("按键") : QStringLiteral("行符"));
    // Re-enables "读数", which lens mode disabled.
    m_readings->setEnabled(true);
    m_lens->hide();
}

void CPageCalcElem2::OnLensMode()
{
    m_keys->hide();
    m_expressionEdit->hide();
    m_resultEdit->hide();
    m_calculate->setText(QStringLiteral("OK"));
    m_readings->setEnabled(false);
    m_lens->show();
}

void CPageCalcElem2::OnReadings()
{
    QString reading;
    // Without a host the reading stays empty.
    if (m_host)
        m_host->PickReading(reading);  // Cancel leaves it empty, which appends nothing
    // In keypad mode the reading joins the display without moving its caret. Otherwise the edit's
    // current text is read first, so typed changes survive, and the reading is appended at its
    // end.
    if (CurrentMode() == Mode::Keypad) {
        m_keys->AppendText(reading);
        return;
    }
    ReadControls();
    m_expression += reading;
    ShowData();
}

void CPageCalcElem2::OnCalculate()
{
    // The mode is read once, before any page changes.
    const Mode mode = CurrentMode();
    if (mode == Mode::Lens) {
        m_lens->CalculateLens();
        return;
    }
    if (mode == Mode::Keypad) {
        m_expression = m_keys->GetDisplay();
    } else {
        ReadControls();
        // Only line mode trims; the keypad display is evaluated as shown.
        m_expression = m_expression.trimmed();
    }
    // An empty expression changes nothing, and the previous result stays.
    if (m_expression.isEmpty())
        return;
    QString result;
    // A failed evaluation leaves the display and the result as they were.
    if (!m_keys->EvaluateElementExpression(m_expression, result))
        return;
    if (mode == Mode::Keypad)
        m_keys->SetDisplay(result);
    else
        m_result = result;
    ShowData();
}

// m_result is not cleared here, so the last result still shows.
void CPageCalcElem2::ClearAndDisable(bool clear)
{
    if (clear) {
        m_expression.clear();
        m_keys->SetDisplay(QString());
    }
    m_expressionEdit->setEnabled(!clear);
    m_readings->setEnabled(!clear);
    ShowData();
}
