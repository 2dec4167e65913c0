// The mail account settings: account, server, authorisation code, security type and port.
#pragma once

#include "MailAccount.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

/// Dialog "邮件账号设置". Shows the stored account (the file's record, the code from its store)
/// and says where the code is kept. OK refuses a port outside 1-65535 or no security type; the
/// dialog writes nothing, its opener saves Account() after OK. Thread: GUI.
class CDlgEmailAccount : public QDialog {
    Q_OBJECT
public:
    explicit CDlgEmailAccount(QWidget* parent = nullptr);

    /// Reads the account file and the code into the members and shows them; false when no
    /// usable record was found (the defaults stay). Called once when first shown.
    bool Initialise();
    /// The members as an account; valid after OK.
    MailAccount Account() const;

    QLineEdit* AccountEdit() const { return m_accountEdit; }
    QLineEdit* ServerEdit() const { return m_serverEdit; }
    QLineEdit* CodeEdit() const { return m_codeEdit; }
    QComboBox* SecurityBox() const { return m_securityBox; }
    QLineEdit* PortEdit() const { return m_portEdit; }
    QLabel* StoreLabel() const { return m_storeLabel; }

    void OnOK();

    QString m_account;
    QString m_server;  ///< no default server: the operator names the plant's own
    QString m_code;
    int m_security = 2;  ///< "SSL"
    int m_port = 465;

private:
    void showEvent(QShowEvent* event) override;
    void ShowMembers();

    QLineEdit* m_accountEdit = nullptr;
    QLineEdit* m_serverEdit = nullptr;
    QLineEdit* m_codeEdit = nullptr;
    QComboBox* m_securityBox = nullptr;
    QLineEdit* m_portEdit = nullptr;
    QLabel* m_storeLabel = nullptr;
    bool m_initialised = false;
};
