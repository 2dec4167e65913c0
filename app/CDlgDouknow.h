// The start-up notice: the program's main functions and warnings, and whether it comes again.
#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;

/// "重要提示", modal. Opening ticks "运行时显示" from [COMMON] show_douknow (its leading integer
/// not 0); "我知道了" writes the tick as 0 or 1; the close box writes nothing. Thread: GUI.
class CDlgDouknow : public QDialog {
    Q_OBJECT
public:
    explicit CDlgDouknow(QWidget* parent = nullptr);
    ~CDlgDouknow() override;

    /// The notice text, CR LF line ends as stored.
    static QString NoticeText();

    QCheckBox* ShowBox() const { return m_showBox; }

private:
    void OnConfirm();

    QCheckBox* m_showBox = nullptr;
    QPlainTextEdit* m_text = nullptr;
};
