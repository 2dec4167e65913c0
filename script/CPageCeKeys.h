// The calculator's keypad page: a read-only display, token keys, function keys, C and CE.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class ScriptPageHost;
struct CalculatorFunctionKey;

/// Child page of the calculator window. Each key is a button named "key<id>" (ids of
/// CalculatorKeys.h); the display is named "display". Enter and Escape do nothing here.
/// Thread: GUI.
class CPageCeKeys : public QWidget {
    Q_OBJECT
public:
    explicit CPageCeKeys(QWidget* parent = nullptr);
    ~CPageCeKeys() override;

    /// The main window's side (borrowed; null: numbers and math.esi only, no run check).
    void SetHost(ScriptPageHost* host) { m_host = host; }

    /// Appends to the display, shows it and puts the caret just before the last character.
    void AppendToken(const QString& text);
    void SetDisplay(const QString& text);
    QString GetDisplay() const { return m_display; }
    /// Appends to the display without moving the caret.
    void AppendText(const QString& text);

    /// The calculator's evaluation (see ElementExpression.h) with this page's host.
    bool EvaluateElementExpression(const QString& expression, QString& result);

    QPushButton* Key(int id) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnFunctionKey(const CalculatorFunctionKey& key);
    void OnBackspace();
    void ShowDisplay(int caret);

    ScriptPageHost* m_host = nullptr;
    QString m_display;
    QLineEdit* m_displayEdit = nullptr;
};
