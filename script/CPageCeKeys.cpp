// The keypad page: its key grid, the display and the function keys' evaluations.
#include "CPageCeKeys.h"

#include "CalculatorKeys.h"
#include "ElementExpression.h"
#include "ReadOnlyField.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <map>

namespace {

// Where each key sits: rows of ids, 0 for a gap.
const int kGrid[][6] = {
    {1032, 1033, 1034, 1035, 1025, 1036},
    {1037, 1038, 1039, 1040, 1027, 1024},
    {1026, 1028, 1029, 1030, 1016, 1031},
    {1011, 1012, 1013, 1021, 1022, 1023},
    {1008, 1009, 1010, 1019, 1020, 0},
    {1004, 1006, 1007, 1017, 1018, 0},
    {1014, 1015, 0, 0, 0, 0},
};

// Keys are named "key<id>", so Key(id) can find them.
QPushButton* MakeKey(QWidget* parent, int id, const char* face)
{
    auto* key = new QPushButton(QString::fromUtf8(face), parent);
    key->setObjectName(QStringLiteral("key%1").arg(id));
    key->setAutoDefault(false);  // Enter on a key must not press it again
    // Clicking a key leaves keyboard focus where it was.
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

}  // namespace

CPageCeKeys::CPageCeKeys(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keypad"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    m_displayEdit = new QLineEdit(this);
    m_displayEdit->setObjectName(QStringLiteral("display"));
    ShowAsReadOnly(m_displayEdit);  // the keys write it
    m_displayEdit->setAlignment(Qt::AlignRight);
    // The display takes row 0 across all six columns; the keys fill the rows below.
    grid->addWidget(m_displayEdit, 0, 0, 1, 6);

    // Maps each id to its button. The grid below looks ids up with at(), which throws
    // std::out_of_range for a grid id that has no key made here.
    std::map<int, QPushButton*> keys;
    for (const CalculatorTokenKey& k : CalculatorTokenKeys()) {
        QPushButton* key = keys[k.id] = MakeKey(this, k.id, k.face);
        const QString text = QString::fromUtf8(k.appends);
        // The token text is captured by value, so each button appends its own token.
        connect(key, &QPushButton::clicked, this, [this, text] { AppendToken(text); });
    }
    for (const CalculatorFunctionKey& k : CalculatorFunctionKeys()) {
        QPushButton* key = keys[k.id] = MakeKey(this, k.id, k.face);
        connect(key, &QPushButton::clicked, this, [this, &k] { OnFunctionKey(k); });
    }
    // "C" removes the last character; "CE" empties the display.
    keys[kCalculatorKeyBackspace] = MakeKey(this, kCalculatorKeyBackspace, "C");
    connect(keys[kCalculatorKeyBackspace], &QPushButton::clicked, this, &CPageCeKeys::OnBackspace);
    keys[kCalculatorKeyClear] = MakeKey(this, kCalculatorKeyClear, "CE");
    connect(keys[kCalculatorKeyClear], &QPushButton::clicked, this, [this] { SetDisplay(QString()); });

    // Rows start at 1, under the display; a 0 id leaves its cell empty.
    int row = 1;
    for (const auto& ids : kGrid) {
        for (int column = 0; column < 6; ++column)
            if (ids[column])
                grid->addWidget(keys.at(ids[column]), row, column);
        ++row;
    }
}

CPageCeKeys::~CPageCeKeys() = default;

// The lookup is by object name, so an id with no key gives null.
QPushButton* CPageCeKeys::Key(int id) const { return findChild<QPushButton*>(QStringLiteral("key%1").arg(id)); }

void CPageCeKeys::ShowDisplay(int caret)
{
    m_displayEdit->setText(m_display);
    m_displayEdit->setCursorPosition(caret);
}

void CPageCeKeys::AppendToken(const QString& text)
{
    m_display += text;
    // For example, "1" followed by the token "2" gives "12" with the caret at 1, just before the
    // "2". The max keeps the caret at 0 when both the display and the token are empty.
    ShowDisplay(std::max(0, static_cast<int>(m_display.size()) - 1));
}

void CPageCeKeys::SetDisplay(const QString& text)
{
    m_display = text;
    // The caret goes to the end of the new text.
    ShowDisplay(static_cast<int>(m_display.size()));
}

void CPageCeKeys::AppendText(const QString& text)
{
    // The caret is read before the text changes and then restored.
    const int caret = m_displayEdit->cursorPosition();
    m_display += text;
    ShowDisplay(caret);
}

void CPageCeKeys::OnBackspace()
{
    if (m_display.isEmpty())
        return;
    // chop removes one UTF-16 code unit.
    m_display.chop(1);
    ShowDisplay(static_cast<int>(m_display.size()));
}

void CPageCeKeys::OnFunctionKey(const CalculatorFunctionKey& key)
{
    // A function key on an empty display does nothing.
    if (m_display.isEmpty())
        return;
    QString result;
    // The function key's expression is built around the display text; on failure the display stays
    // as it was.
    if (EvaluateElementExpression(CalculatorFunctionExpression(key, m_display), result))
        SetDisplay(result);
}

bool CPageCeKeys::EvaluateElementExpression(const QString& expression, QString& result)
{
    // The :: selects the free function; without it the call would recurse into this member.
    return ::EvaluateElementExpression(m_host, expression, result);
}

void CPageCeKeys::keyPressEvent(QKeyEvent* event)
{
    // Accepting these keys stops them from reaching the calculator dialog, so while the keypad has
    // focus Enter does not press the default button and Escape does not hide the window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;  // the page ignores them
    default: QWidget::keyPressEvent(event);
    }
}
