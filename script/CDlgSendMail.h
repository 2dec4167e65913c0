// Composing a mail: sender name, recipient, subject, body and the kind of attachment.
#pragma once

#include "MailAccount.h"
#include "SendMailForm.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;

/// Dialog "发送邮件". Reads the account record when first shown; "账号设置" edits the account
/// and saves it (the record, and the code in its store); OK checks the form and leaves it in
/// m_form. It sends nothing itself. Thread: GUI.
class CDlgSendMail : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSendMail(QWidget* parent = nullptr);

    /// Reads the account file into m_account; false when there is no usable record.
    bool Initialise();
    /// Button "...": a file-open dialog; a chosen file becomes the other file and the kind "其它文件".
    void OnChooseFile();
    /// Button "账号设置": the account dialog, modal; on OK its account is saved.
    void OnAccountSettings();
    /// Writes the account file (the code zeroed) and the code into its store, and takes the
    /// account as the dialog's; false, after a message box, when either could not be written.
    bool SaveAccount(const MailAccount& account);
    void OnOK();

    QLineEdit* SenderEdit() const { return m_senderEdit; }
    QLineEdit* RecipientEdit() const { return m_recipientEdit; }
    QLineEdit* SubjectEdit() const { return m_subjectEdit; }
    QPlainTextEdit* BodyEdit() const { return m_bodyEdit; }
    QButtonGroup* KindGroup() const { return m_kindGroup; }

    SendMailForm m_form;
    MailAccountFile::Record m_account{};  ///< as in the file (its code field zero); zero until read

private:
    void showEvent(QShowEvent* event) override;
    void TakeControls();
    void ShowForm();

    QLineEdit* m_senderEdit = nullptr;
    QLineEdit* m_recipientEdit = nullptr;
    QLineEdit* m_subjectEdit = nullptr;
    QPlainTextEdit* m_bodyEdit = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QButtonGroup* m_kindGroup = nullptr;
    bool m_initialised = false;
};
