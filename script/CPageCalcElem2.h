// The calculator window: keypad, line and lens modes over one expression and its result.
#pragma once

#include <QDialog>
#include <QString>

class CPageCeKeys;
class CPageCeLens;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ScriptPageHost;

/// Dialog "计算器": modeless, created hidden with the main window and shown by its toggle. It
/// starts in keypad mode; 1004 toggles keypad and line mode, 1005 shows the lens page, 1229
/// inserts a picked reading and 1067 ("=" or "OK", the default button) calculates. Children are
/// named for tests: "expression", "result", "button1067", "button1004", "button1229",
/// "button1005". Escape hides it as a dialog's Cancel does. Thread: GUI.
class CPageCalcElem2 : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Keypad, Line, Lens };

    explicit CPageCalcElem2(QWidget* parent = nullptr);
    ~CPageCalcElem2() override;

    /// The main window's side: modes, the active sight's readings, the picker (borrowed; null
    /// leaves numbers and math.esi, and the picker gives nothing).
    void SetHost(ScriptPageHost* host);
    /// True: empties the expression and the keypad display, then disables the expression edit and
    /// "读数"; false enables them. Then shows the data.
    void ClearAndDisable(bool clear);

    Mode CurrentMode() const;
    CPageCeKeys* Keys() const { return m_keys; }
    CPageCeLens* Lens() const { return m_lens; }
    QString ExpressionText() const { return m_expression; }
    QString ResultText() const { return m_result; }

    /// Button 1004: keypad to line mode and back (also leaves lens mode).
    void OnToggleMode();
    /// Button 1005: the lens page.
    void OnLensMode();
    /// Button 1229: the reading picker; its pick goes to the display or the expression.
    void OnReadings();
    /// Button 1067: the lens calculation, or the expression's value into the display or result.
    void OnCalculate();

private:
    void ReadControls();
    void ShowData();

    ScriptPageHost* m_host = nullptr;
    CPageCeKeys* m_keys = nullptr;
    CPageCeLens* m_lens = nullptr;
    QPlainTextEdit* m_expressionEdit = nullptr;
    QString m_expression;
    QLineEdit* m_resultEdit = nullptr;
    QString m_result;
    QPushButton* m_calculate = nullptr;
    QPushButton* m_modeToggle = nullptr;
    QPushButton* m_readings = nullptr;
    QPushButton* m_lensButton = nullptr;
};
