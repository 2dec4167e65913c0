// The account dialog's form: five fields over the account record and the code's store.
#include "CDlgEmailAccount.h"

#include "MailAccountCode.h"
#include "MessageBoxSeam.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Builds the five fields, the store label and the buttons, then shows the member defaults (SSL,
// port 465) until the first show loads the stored account.
CDlgEmailAccount::CDlgEmailAccount(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgEmailAccount"));
    setWindowTitle(QStringLiteral("邮件账号设置"));
    m_accountEdit = new QLineEdit(this);
    // Each edit is capped one character short of the matching record field size.
    m_accountEdit->setMaxLength(static_cast<int>(MailAccountFile::kAccountSize - 1));
    m_serverEdit = new QLineEdit(this);
    m_serverEdit->setMaxLength(static_cast<int>(MailAccountFile::kServerSize - 1));
    m_codeEdit = new QLineEdit(this);
    m_codeEdit->setEchoMode(QLineEdit::Password);
    m_codeEdit->setMaxLength(static_cast<int>(MailAccountFile::kCodeSize - 1));
    m_securityBox = new QComboBox(this);
    // The combo's row index is the security value passed to and from the record as an int: 0 无鉴权,
    // 1 TLS, 2 SSL, 3 NotSet.
    m_securityBox->addItems({QStringLiteral("无鉴权"), QStringLiteral("TLS"), QStringLiteral("SSL"), QStringLiteral("NotSet")});
    m_portEdit = new QLineEdit(this);
    m_storeLabel = new QLabel(this);
    m_storeLabel->setWordWrap(true);
    m_storeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the path can be copied
    setMinimumWidth(460);  // room for the code file's path on a line of its own
    m_storeLabel->setText(QStringLiteral("授权码保存在：\n%1").arg(MailCodeStoreText()));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账号"), m_accountEdit);
    form->addRow(QStringLiteral("发送服务器"), m_serverEdit);
    form->addRow(QStringLiteral("授权码"), m_codeEdit);
    form->addRow(QStringLiteral("安全类型"), m_securityBox);
    form->addRow(QStringLiteral("端口"), m_portEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_storeLabel);
    layout->addWidget(buttons);
    // Accepted goes through OnOK so bad input can keep the dialog open, while Cancel rejects
    // directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgEmailAccount::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowMembers();
}

void CDlgEmailAccount::showEvent(QShowEvent* event)
{
    // Loads the stored account only on the first show. Later shows keep whatever the members and
    // fields then hold.
    if (!m_initialised)
        Initialise();
    QDialog::showEvent(event);
}

bool CDlgEmailAccount::Initialise()
{
    // Set before reading, so a direct call before the dialog is shown also stops the first show
    // from loading again. When no record is read, the members and fields keep their values.
    m_initialised = true;
    const std::optional<MailAccount> stored = MailAccountFile::Read(MailAccountFile::Path());
    if (!stored)
        return false;
    m_account = QString::fromStdString(stored->account);
    m_server = QString::fromStdString(stored->server);
    // The code is taken from its store, not from the file's record. When the store gives no code,
    // the field is left empty.
    m_code = QString::fromStdString(ReadMailCode(*stored).code.value_or(std::string()));
    m_security = stored->security;
    m_port = stored->port;
    ShowMembers();
    return true;
}

void CDlgEmailAccount::ShowMembers()
{
    m_accountEdit->setText(m_account);
    m_serverEdit->setText(m_server);
    m_codeEdit->setText(m_code);
    m_securityBox->setCurrentIndex(m_security);
    m_portEdit->setText(QString::number(m_port));
}

MailAccount CDlgEmailAccount::Account() const
{
    // Built from the members, which OnOK changes only after both checks pass. Before a successful
    // OK it returns what Initialise loaded, or the defaults.
    return MailAccount{m_account.toStdString(), m_code.toStdString(), m_server.toStdString(), m_port, m_security};
}

void CDlgEmailAccount::OnOK()
{
    bool isNumber = false;
    // Text that is not a number, for example "abc", leaves isNumber false, so the port becomes 0
    // and the range check below refuses it.
    const int port = m_portEdit->text().trimmed().toInt(&isNumber);  // toInt ignores the locale
    MailAccount typed{m_accountEdit->text().trimmed().toStdString(), m_codeEdit->text().toStdString(),
                      m_serverEdit->text().trimmed().toStdString(), isNumber ? port : 0, m_securityBox->currentIndex()};
    if (typed.port < 1 || typed.port > 65535) {
        ShowMessage(QStringLiteral("端口必须是 1 到 65535 之间的整数"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    // The port is checked before IsValid, so a bad port is reported first. The message for
    // IsValid's refusal asks for a security type.
    if (!MailAccountFile::IsValid(typed)) {
        ShowMessage(QStringLiteral("请选择安全类型"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    // The members change only here, so an OK that was refused leaves them exactly as they were.
    m_account = QString::fromStdString(typed.account);
    m_server = QString::fromStdString(typed.server);
    m_code = QString::fromStdString(typed.code);
    m_security = typed.security;
    m_port = typed.port;
    accept();
}
