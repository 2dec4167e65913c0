// The About box: the program's name and version, the components it is built on, and support.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

/// Modal, caption "关于 <AppName>"; "已审阅" closes it. Thread: GUI.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    /// "<AppName> <AppVersion>版  让机器自己说不！"
    static QString VersionText();
    QString ShownVersion() const;

private:
    QLabel* m_version = nullptr;
};
