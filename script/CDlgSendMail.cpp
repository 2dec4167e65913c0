// The send-mail form: the texts, seven attachment kinds, and the way to the account settings.
#include "CDlgSendMail.h"

#include "CDlgEmailAccount.h"
#include "FileDialogSeam.h"
#include "MailAccountCode.h"
#include "MessageBoxSeam.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Seven radio buttons in two columns, placed at row i/2 and column i%2. Each button's id in the
// group is its index, which is the form's kind value. For example, index 6 (其它文件) lands at row 3,
// column 0.
QGroupBox* MakeKindBox(QWidget* parent, QButtonGroup* group)
{
    const QString kinds[] = {QStringLiteral("当前视场图"), QStringLiteral("当前视场检测程序"), QStringLiteral("Velto工程"),
                             QStringLiteral("检测保存的图像"), QStringLiteral("检测记录"),
                             QStringLiteral("控件读数数据"), QStringLiteral("其它文件")};
    auto* box = new QGroupBox(QStringLiteral("附件"), parent);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < 7; ++i) {
        auto* radio = new QRadioButton(kinds[i], box);
        group->addButton(radio, i);
        grid->addWidget(radio, i / 2, i % 2);
    }
    return box;
}

}  // namespace

// Builds the fields, the attachment kinds and the buttons, then shows m_form's starting values.
// The stored account is read on the first show.
CDlgSendMail::CDlgSendMail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgSendMail"));
    setWindowTitle(QStringLiteral("发送邮件"));
    m_senderEdit = new QLineEdit(this);
    m_recipientEdit = new QLineEdit(this);
    m_subjectEdit = new QLineEdit(this);
    m_bodyEdit = new QPlainTextEdit(this);
    m_fileEdit = new QLineEdit(this);
    // Read-only, so the path changes only through the file chooser.
    m_fileEdit->setReadOnly(true);
    m_kindGroup = new QButtonGroup(this);
    auto* chooseFile = new QPushButton(QStringLiteral("..."), this);
    auto* accountButton = new QPushButton(QStringLiteral("账号设置"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("发件人"), m_senderEdit);
    form->addRow(QStringLiteral("收件人地址"), m_recipientEdit);
    form->addRow(QStringLiteral("标题"), m_subjectEdit);
    form->addRow(QStringLiteral("正文内容"), m_bodyEdit);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileEdit);
    fileRow->addWidget(chooseFile);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // An action-role button, so clicking it neither accepts nor rejects the dialog.
    buttons->addButton(accountButton, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeKindBox(this, m_kindGroup));
    layout->addLayout(fileRow);
    layout->addWidget(buttons);
    connect(chooseFile, &QPushButton::clicked, this, &CDlgSendMail::OnChooseFile);
    connect(accountButton, &QPushButton::clicked, this, &CDlgSendMail::OnAccountSettings);
    // OK goes through OnOK, which checks the form before accepting.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSendMail::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowForm();
}

void CDlgSendMail::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        Initialise();
    QDialog::showEvent(event);
}

bool CDlgSendMail::Initialise()
{
    // Set before reading, so the file is read once. When no record is found, m_account keeps its
    // value.
    m_initialised = true;
    const std::optional<MailAccount> stored = MailAccountFile::Read(MailAccountFile::Path());
    if (!stored)
        return false;
    // The account is kept in encoded form. Decode recovers it in SaveAccount and OnOK.
    m_account = MailAccountFile::Encode(*stored, false);
    return true;
}

void CDlgSendMail::TakeControls()
{
    m_form.senderName = m_senderEdit->text();
    m_form.recipient = m_recipientEdit->text();
    m_form.subject = m_subjectEdit->text();
    m_form.body = m_bodyEdit->toPlainText();
    // With no radio checked, checkedId is -1 and the kind already in the form is kept.
    m_form.kind = m_kindGroup->checkedId() < 0 ? m_form.kind : m_kindGroup->checkedId();
}

void CDlgSendMail::ShowForm()
{
    m_senderEdit->setText(m_form.senderName);
    m_recipientEdit->setText(m_form.recipient);
    m_subjectEdit->setText(m_form.subject);
    m_bodyEdit->setPlainText(m_form.body);
    m_fileEdit->setText(m_form.otherFile);
    // A kind with no matching button, outside 0 to 6, leaves the radios as they are.
    if (QAbstractButton* kind = m_kindGroup->button(m_form.kind))
        kind->setChecked(true);
}

void CDlgSendMail::OnChooseFile()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    // The filter is written as pipe-separated pairs and converted to Qt's form.
    request.filter = QtFilterFromWindows(QStringLiteral(
        "YBX文件|*.ybx|TLMR文件|*.tlmr|TXT文件|*.txt|JPG文件|*.jpg|BMP文件|*.bmp|PNG文件|*.png|所有文件|*.*||"));
    request.defaultSuffix = QStringLiteral("ybx");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted())
        return;
    // What was typed is read into m_form first, so the ShowForm below does not overwrite it.
    TakeControls();
    m_form.otherFile = answer.path;
    // Choosing a file also switches the attachment to the other-file kind.
    m_form.kind = kAttachOtherFile;
    ShowForm();
}

void CDlgSendMail::OnAccountSettings()
{
    CDlgEmailAccount dialog(this);
    // The account dialog writes nothing itself. Saving happens here, and only after its OK.
    if (dialog.exec() == QDialog::Accepted)
        SaveAccount(dialog.Account());
}

bool CDlgSendMail::SaveAccount(const MailAccount& account)
{
    // Decoded before writing, so the old account and server are still known if the key changes.
    const MailAccount previous = MailAccountFile::Decode(m_account);
    // A failed write returns before either m_account or the code store is touched.
    if (!MailAccountFile::Write(MailAccountFile::Path(), account)) {
        ShowMessage(QStringLiteral("邮件账号文件无法写入：%1").arg(MailAccountFile::Path()), MsgButtons::Ok,
                    MsgIcon::Error);
        return false;
    }
    m_account = MailAccountFile::Encode(account, false);
    // The old code is cleared only when there was an old account and either its name or its server
    // changed. Whether that clearing succeeds is not checked.
    if (!previous.account.empty() && (previous.account != account.account || previous.server != account.server))
        SaveMailCode(previous.account, previous.server, std::string());  // no code left under the old key
    QString where;
    // where receives the store's description, which is used in the failure message.
    if (!SaveMailCode(account.account, account.server, account.code, &where)) {
        ShowMessage(QStringLiteral("授权码无法保存到%1").arg(where), MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    return true;
}

void CDlgSendMail::OnOK()
{
    TakeControls();
    // The account counts as set when decoding m_account gives a non-empty account name, so a save
    // through the account settings can change this.
    const bool accountSet = !MailAccountFile::Decode(m_account).account.empty();
    const QString refusal = CheckSendMailForm(m_form, accountSet);
    // The form is redrawn before the refusal is shown, so the controls match m_form; for example,
    // the kept kind is checked again.
    ShowForm();
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    accept();
}
