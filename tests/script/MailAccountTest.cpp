// The mail account file and where its code is kept: the keyring, or a file of mode 0600.
#include "AppGlobals.h"
#include "AppLog.h"
#include "CAlertCenter.h"
#include "LogRecorder.h"
#include "MailAccount.h"
#include "MailAccountCode.h"
#include "SecretFile.h"
#include "SecretKeyring.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Gives the whole file, or an empty string when it cannot be opened.
std::string Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Creates the parent folders first and truncates any earlier content.
void WriteBytes(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A program folder and a configuration folder of their own, and no session bus unless kept.
class MailAccountTest : public ::testing::Test {
protected:
    // The program folder and XDG_CONFIG_HOME point into the scratch folder, so the secret file
    // lands there (checked later). Without QUEL_TEST_KEYRING the session bus address is dropped,
    // so the keyring cannot be reached. Log lines go to m_log.
    void SetUp() override
    {
        AppFolder = QString::fromStdString(m_dir.Path());
        setenv("XDG_CONFIG_HOME", m_dir.File("config").c_str(), 1);
        if (!getenv("QUEL_TEST_KEYRING"))
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        SetMainWindowReceiver(&m_log);
    }
    // Clears the receiver so that no line is posted to m_log once the fixture is gone.
    void TearDown() override { SetMainWindowReceiver(nullptr); }
    QString AccountPath() const { return MailAccountFile::Path(); }

    ScratchDir m_dir;
    LogRecorder m_log;
};

}  // namespace

TEST_F(MailAccountTest, RecordFieldsAreCutZeroedAndRangeChecked)
{
    MailAccount account{std::string(70, 'a') + "@x.test", "the-code", "smtp.plant.test", 587, 1};
    ASSERT_TRUE(MailAccountFile::Write(AccountPath(), account));
    const std::string bytes = Bytes(AccountPath());
    // The record is a fixed 264 bytes: 64 for the account, then 128 for the code, then the
    // remaining fields.
    ASSERT_EQ(bytes.size(), 264u);
    EXPECT_EQ(bytes.substr(0, 64), std::string(63, 'a') + '\0');  // 70 characters cut to 63 and a NUL
    EXPECT_EQ(bytes.substr(64, 128), std::string(128, '\0'));      // never the code
    const std::optional<MailAccount> read = MailAccountFile::Read(AccountPath());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->server, "smtp.plant.test");
    EXPECT_EQ(read->port, 587);
    EXPECT_EQ(read->security, 1);
    EXPECT_TRUE(read->code.empty());

    struct Case {
        int port, security;
        bool valid;
    } cases[] = {{0, 1, false}, {65536, 1, false}, {25, -1, false}, {25, 4, false}, {65535, 3, true}, {1, 0, true}};
    for (const Case& c : cases) {
        account.port = c.port;
        account.security = c.security;
        EXPECT_EQ(MailAccountFile::Write(AccountPath(), account), c.valid) << c.port << " " << c.security;
        // Encode builds the bytes even for out-of-range values, so this checks that Read applies
        // the same range rules as Write.
        WriteBytes(AccountPath() + "2", std::string(MailAccountFile::Encode(account, false).data(), 264));
        EXPECT_EQ(MailAccountFile::Read(AccountPath() + "2").has_value(), c.valid);
    }
    WriteBytes(AccountPath(), bytes.substr(0, 263));  // a short file counts as absent
    EXPECT_FALSE(MailAccountFile::Read(AccountPath()));
}

TEST_F(MailAccountTest, WithoutASessionBusTheCodeGoesToAUserOnlyFileAndALegacyCodeIsRead)
{
    MailAccount legacy{"alarm@line.test", "old-code", "smtp.plant.test", 465, 2};
    // Encode with true puts the code into the record, as in the older layout, and ReadMailCode
    // still returns it from there.
    WriteBytes(AccountPath(), std::string(MailAccountFile::Encode(legacy, true).data(), 264));
    std::optional<MailAccount> read = MailAccountFile::Read(AccountPath());
    ASSERT_TRUE(read);
    EXPECT_EQ(ReadMailCode(*read).code, std::optional<std::string>("old-code"));

    QString where;
    // With no bus, SaveMailCode stores the code in the secret file and reports that file's path in
    // where.
    ASSERT_TRUE(SaveMailCode(legacy.account, legacy.server, "new-code", &where));
    ASSERT_TRUE(MailAccountFile::Write(AccountPath(), legacy));
    EXPECT_TRUE(where.contains(QString::fromStdString(SecretFile::Path())));
    struct stat st {};
    ASSERT_EQ(stat(SecretFile::Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(SecretFile::Path().rfind(m_dir.File("config"), 0), 0u);
    read = MailAccountFile::Read(AccountPath());
    // Rewriting the record drops the old code, because Write leaves the code field zeroed.
    ASSERT_TRUE(read && read->code.empty());
    EXPECT_EQ(ReadMailCode(*read).code, std::optional<std::string>("new-code"));
    // Codes are keyed by account and server, so another server finds none.
    EXPECT_FALSE(ReadMailCode({legacy.account, "", "other.server", 465, 2}).code);

    SaveMailCode(legacy.account, legacy.server, "again");
    int noKeyring = 0;
    // No log line may contain any code, and the keyring notice (text with 密钥环) may appear at most
    // once.
    for (const LogLine& line : m_log.Lines()) {
        noKeyring += line.text.contains(QStringLiteral("密钥环"));
        for (const char* code : {"old-code", "new-code", "again"})
            EXPECT_FALSE(line.text.contains(QLatin1String(code)));
    }
    EXPECT_LE(noKeyring, 1);  // once per program run
    chmod(SecretFile::Path().c_str(), 0644);  // a file others can read is not trusted
    EXPECT_FALSE(SecretFile::Lookup(legacy.account, legacy.server));
    ASSERT_TRUE(SecretFile::Store(legacy.account, legacy.server, "after"));  // the old mode is not kept
    // Store recreates the file with mode 0600, after which the new code can be looked up again.
    ASSERT_EQ(stat(SecretFile::Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(SecretFile::Lookup(legacy.account, legacy.server), std::optional<std::string>("after"));
}
