// The send-mail and mail account dialogs, off screen, over the real account file and code file.
#include "AppGlobals.h"
#include "AppLog.h"
#include "CDlgEmailAccount.h"
#include "CDlgSendMail.h"
#include "LogRecorder.h"
#include "SecretFile.h"
#include "SeamDoubles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <sys/stat.h>

namespace {

// A program folder and a configuration folder of their own, and no session bus: the code goes to
// the file of mode 0600.
class MailDialogsTest : public testing::Test {
protected:
    // Points AppFolder at the scratch folder so the account file is written there. It also puts
    // the configuration folder under it and removes the session bus address, so that, as the class
    // comment says, the code goes to the 0600 file. Log lines are routed to m_log for the leak
    // check in the first test.
    void SetUp() override
    {
        AppFolder = QString::fromStdString(m_dir.Path());
        setenv("XDG_CONFIG_HOME", m_dir.File("config").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        SetMainWindowReceiver(&m_log);
    }
    // Clears the receiver before m_log is destroyed with the fixture, so no later log line reaches
    // a recorder that no longer exists.
    void TearDown() override { SetMainWindowReceiver(nullptr); }

    // Answers the next modal account dialog with these fields and OK.
    void AnswerAccountDialog(const QString& account, const QString& server, const QString& code, int security,
                             const QString& port)
    {
        // A zero-delay single shot runs only once the event loop spins, which here is the loop of
        // the modal account dialog. This helper must therefore be called before the call that
        // opens the dialog, because that call blocks until the dialog closes. An ASSERT failing
        // inside the lambda returns only from the lambda.
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<CDlgEmailAccount*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->AccountEdit()->setText(account);
            dialog->ServerEdit()->setText(server);
            dialog->CodeEdit()->setText(code);
            dialog->SecurityBox()->setCurrentIndex(security);
            dialog->PortEdit()->setText(port);
            // OnOK checks the fields and, when they pass, accepts the dialog, which ends its modal
            // loop and lets the opening call return.
            dialog->OnOK();
        });
    }

    // m_seams replaces message boxes and file dialogs with recording doubles: boxes.asked lists
    // every box raised, files.asked every file dialog, and files.answers queues their replies.
    ScratchDir m_dir;
    ScopedSeamDoubles m_seams;
    LogRecorder m_log;
};

}  // namespace

TEST_F(MailDialogsTest, AccountSettingsSaveTheRecordWithoutTheCodeAndTheCodeInItsFile)
{
    {
        // Kept in its own scope so the dialog that found no file is gone before the account is
        // saved below.
        CDlgEmailAccount fresh;
        EXPECT_FALSE(fresh.Initialise());  // no file: the defaults, and no default server
        EXPECT_TRUE(fresh.ServerEdit()->text().isEmpty());
        EXPECT_EQ(fresh.SecurityBox()->currentText(), QStringLiteral("SSL"));
        EXPECT_EQ(fresh.PortEdit()->text(), QStringLiteral("465"));
        EXPECT_EQ(fresh.CodeEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(fresh.StoreLabel()->text().contains(QString::fromStdString(SecretFile::Path())));
    }
    CDlgSendMail send;
    send.show();
    // The account is 70 'a's plus "@x.test", 77 characters in all, longer than the record's field.
    // Security index 1 and the port " 587 " with spaces around it check that the number is trimmed
    // before it is parsed.
    AnswerAccountDialog(QString(70, QLatin1Char('a')) + QStringLiteral("@x.test"), QStringLiteral("smtp.plant.test"),
                        QStringLiteral("s3cret-code"), 1, QStringLiteral(" 587 "));
    send.OnAccountSettings();
    // No box raised means every field passed the dialog's checks.
    EXPECT_TRUE(m_seams.boxes.asked.empty());

    QFile file(MailAccountFile::Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string bytes = file.readAll().toStdString();
    // The record is 264 bytes. Bytes 0 to 63 hold the account, and the 128 bytes after them are
    // the code area, which must stay all zero.
    ASSERT_EQ(bytes.size(), 264u);
    // Of the 77 typed characters only the first 63 are kept, so "@x.test" is dropped entirely and
    // byte 63 is the terminating NUL.
    EXPECT_EQ(bytes.substr(0, 64), std::string(63, 'a') + '\0');  // cut to 63 characters and a NUL
    EXPECT_EQ(bytes.substr(64, 128), std::string(128, '\0'));      // never the code
    struct stat info {};
    ASSERT_EQ(stat(SecretFile::Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The code is filed under the truncated account, the one the record holds, so a later lookup
    // from the record finds it.
    EXPECT_EQ(SecretFile::Lookup(std::string(63, 'a'), "smtp.plant.test"), std::optional<std::string>("s3cret-code"));
    // Every recorded log line is scanned, so the code must not appear in any message the save
    // wrote.
    for (const LogLine& line : m_log.Lines())
        EXPECT_FALSE(line.text.contains(QStringLiteral("s3cret"))) << line.text.toStdString();

    CDlgEmailAccount reopened;
    ASSERT_TRUE(reopened.Initialise());
    // The reopened dialog shows the 63-character account and the trimmed port "587". Its code
    // field can only be filled from the secret file, since the record's code area is zero.
    EXPECT_EQ(reopened.AccountEdit()->text(), QString(63, QLatin1Char('a')));
    EXPECT_EQ(reopened.ServerEdit()->text(), QStringLiteral("smtp.plant.test"));
    EXPECT_EQ(reopened.CodeEdit()->text(), QStringLiteral("s3cret-code"));
    EXPECT_EQ(reopened.SecurityBox()->currentIndex(), 1);
    EXPECT_EQ(reopened.PortEdit()->text(), QStringLiteral("587"));
}

TEST_F(MailDialogsTest, AccountDialogRefusesAPortOutOfRangeAndNoSecurityType)
{
    struct Case {
        QString port;
        int security;
    };
    // Ports 0 and 65536 lie just outside 1..65535; "-25", "abc" and "" do not parse as a port; and
    // security -1 pairs a valid port with no selected entry.
    const Case cases[] = {{"0", 2}, {"65536", 2}, {"-25", 2}, {"abc", 2}, {"", 2}, {"25", -1}};
    for (const Case& c : cases) {
        m_seams.boxes.asked.clear();
        CDlgEmailAccount dialog;
        dialog.AccountEdit()->setText(QStringLiteral("qa@plant.test"));
        dialog.PortEdit()->setText(c.port);
        // Index -1 leaves the combo box with no current item.
        dialog.SecurityBox()->setCurrentIndex(c.security);
        dialog.OnOK();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.port.toStdString();
        // Each refusal raises exactly one warning box.
        EXPECT_EQ(m_seams.boxes.asked.size(), 1u) << c.port.toStdString();
        // A refused OK copies nothing into m_account or m_port, and 465 is the default port seen
        // in the first test.
        EXPECT_TRUE(dialog.m_account.isEmpty());  // nothing taken from the controls
        EXPECT_EQ(dialog.m_port, 465);
    }
    // 65535 is the upper bound and is accepted, even though the account is left empty here.
    CDlgEmailAccount dialog;
    dialog.PortEdit()->setText(QStringLiteral("65535"));
    dialog.SecurityBox()->setCurrentIndex(0);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Account().port, 65535);
    EXPECT_EQ(dialog.Account().security, 0);
}

TEST_F(MailDialogsTest, SendDialogChecksItsFieldsAndHandsBackTheForm)
{
    CDlgSendMail dialog;
    dialog.show();
    dialog.RecipientEdit()->setText(QStringLiteral("qa@plant.test"));
    // The recipient is filled but no account has been saved, so the one box is the prompt to set
    // the account first.
    dialog.OnOK();  // no account yet
    ASSERT_EQ(m_seams.boxes.asked.size(), 1u);
    EXPECT_EQ(m_seams.boxes.asked[0].text, QStringLiteral("请先设置邮件账号，SMTP服务器等信息"));

    ASSERT_TRUE(dialog.SaveAccount(MailAccount{"line3@plant.test", "code", "smtp.plant.test", 465, 2}));
    // A recipient of spaces only is refused as empty, so the recipient is trimmed before it is
    // checked.
    dialog.RecipientEdit()->setText(QStringLiteral("   "));
    dialog.OnOK();
    ASSERT_EQ(m_seams.boxes.asked.size(), 2u);
    EXPECT_EQ(m_seams.boxes.asked[1].text, QStringLiteral("收件人不能为空"));

    // "..." switches to "其它文件" although another kind was chosen
    dialog.KindGroup()->button(kAttachRecords)->setChecked(true);
    dialog.SenderEdit()->setText(QStringLiteral(" 线体 3 "));
    dialog.RecipientEdit()->setText(QStringLiteral(" qa@plant.test "));
    dialog.SubjectEdit()->setText(QStringLiteral("报警"));
    dialog.BodyEdit()->setPlainText(QStringLiteral("第一行\n第二行\n"));
    // Queues the file dialog's reply: the chosen path, and an empty second field.
    m_seams.files.answers.push_back(FileDialogAnswer{QStringLiteral("/data/line3.ybx"), QString()});
    dialog.OnChooseFile();
    ASSERT_EQ(m_seams.files.asked.size(), 1u);
    // The file dialog was asked for the "ybx" suffix with the YBX filter listed first.
    EXPECT_EQ(m_seams.files.asked[0].defaultSuffix, QStringLiteral("ybx"));
    EXPECT_TRUE(m_seams.files.asked[0].filter.startsWith(QStringLiteral("YBX文件")));
    EXPECT_EQ(dialog.KindGroup()->checkedId(), kAttachOtherFile);
    // Choosing a file changes the kind but leaves the other controls as typed; trimming is applied
    // only to the form taken on OK.
    EXPECT_EQ(dialog.SenderEdit()->text(), QStringLiteral(" 线体 3 "));  // what was typed stays

    // The box count stays at 2, so this OK raised no new warning.
    dialog.OnOK();
    EXPECT_EQ(m_seams.boxes.asked.size(), 2u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // m_form holds the trimmed recipient and sender, and the body loses its trailing newline.
    EXPECT_EQ(dialog.m_form.kind, kAttachOtherFile);
    EXPECT_EQ(dialog.m_form.otherFile, QStringLiteral("/data/line3.ybx"));
    EXPECT_EQ(dialog.m_form.recipient, QStringLiteral("qa@plant.test"));
    EXPECT_EQ(dialog.m_form.senderName, QStringLiteral("线体 3"));
    EXPECT_EQ(dialog.m_form.body, QStringLiteral("第一行\n第二行"));
    // m_account is the encoded record, and its code part is empty even though "code" was passed to
    // SaveAccount.
    EXPECT_EQ(MailAccountFile::Decode(dialog.m_account).account, "line3@plant.test");
    EXPECT_TRUE(MailAccountFile::Decode(dialog.m_account).code.empty());

    // A new dialog reads the saved record from the file, not from the first dialog.
    CDlgSendMail reopened;  // reads the saved record
    EXPECT_TRUE(reopened.Initialise());
    EXPECT_EQ(MailAccountFile::Decode(reopened.m_account).server, "smtp.plant.test");
}

TEST_F(MailDialogsTest, AnAccountFileThatCannotBeWrittenIsReported)
{
    // A plain file named resource in the program folder stands where the account folder would be
    // created, so writing the account file fails.
    QFile blocker(AppFolder + QStringLiteral("/resource"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder would go
    blocker.close();
    CDlgSendMail dialog;
    // The failed save returns false and reports itself with one box.
    EXPECT_FALSE(dialog.SaveAccount(MailAccount{"line3@plant.test", "code", "smtp.plant.test", 465, 2}));
    ASSERT_EQ(m_seams.boxes.asked.size(), 1u);
    EXPECT_TRUE(m_seams.boxes.asked[0].text.contains(QStringLiteral("无法写入")));
    // m_account keeps its earlier empty record when the write fails.
    EXPECT_TRUE(MailAccountFile::Decode(dialog.m_account).account.empty());
    // The code is not stored for an account whose record could not be written.
    EXPECT_FALSE(SecretFile::Lookup("line3@plant.test", "smtp.plant.test"));  // no code without its account
}
