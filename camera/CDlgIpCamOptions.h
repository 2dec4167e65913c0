// The IP-camera options dialog "网络IP摄像头": a description and a link for the register.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

/// Modal; `m_description` and `m_link` (trimmed) are valid after it was accepted. OK stays open
/// while a text is empty, and says why for a link the network module refuses or one too long for
/// the register. Thread: GUI.
class CDlgIpCamOptions : public QDialog {
    Q_OBJECT
public:
    explicit CDlgIpCamOptions(QWidget* parent = nullptr);
    ~CDlgIpCamOptions() override;

    QString m_description;
    QString m_link;

    void SetTexts(const QString& description, const QString& link);
    void OnOK();
    /// Why the last OK was refused; empty when it was not.
    QString RefusalText() const;

private:
    QLineEdit* m_descriptionEdit = nullptr;
    QPlainTextEdit* m_linkEdit = nullptr;
    QLabel* m_why = nullptr;
};
