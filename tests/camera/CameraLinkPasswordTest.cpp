// Network camera passwords kept out of the project and the IP-camera register: in the user's 0600
// file here, in a real Secret Service when run by camera_link_keyring (QUEL_TEST_KEYRING set).
#include "AppGlobals.h"
#include "AppLog.h"
#include "CDiskHelper.h"
#include "CameraLinkPassword.h"
#include "HeadlessSights.h"
#include "IpCamRegister.h"
#include "LogRecorder.h"
#include "ProgramGlobalsReset.h"
#include "ProjectFile.h"
#include "SecretFile.h"
#include "SecretKeyring.h"
#include "TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

const QString kLink = QStringLiteral("rtsp://admin:s3cr3t-pw@127.0.0.1:8554/AV0-0");
const QString kStored = QStringLiteral("rtsp://admin:@127.0.0.1:8554/AV0-0");
const char kPassword[] = "s3cr3t-pw";

bool FileHolds(const std::string& path, const std::string& text)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Whether any file under the folders holds the password (the keyring's own files hold it encrypted).
bool AnyFileHolds(const std::string& folders)
{
    return std::system(("grep -rqs " + std::string(kPassword) + " " + folders).c_str()) == 0;
}

class CameraLinkSecrets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramGlobals();
        AppFolder = QString::fromStdString(m_dir.Path());
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_oldConfig = config ? config : "";
        setenv("XDG_CONFIG_HOME", m_dir.File("config").c_str(), 1);
        m_keyring = std::getenv("QUEL_TEST_KEYRING") != nullptr;
        if (!m_keyring)
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        SetMainWindowReceiver(&m_log);
    }
    void TearDown() override
    {
        SetMainWindowReceiver(nullptr);
        SecretKeyring::ClearLinkPassword(kStored.toStdString());
        if (m_oldConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    }
    QString ProjectPath() const { return QString::fromStdString(m_dir.File("line.ybx")); }
    // Opens the project again on this machine; the link the network sight was opened from.
    QString Reopen()
    {
        HeadlessSights read;
        read.cameras = {QStringLiteral("Netgrab")};
        EXPECT_TRUE(ReadProjectFile(ProjectPath(), read, AppFolder).ok);
        return read.sights.empty() ? QString() : read.sights[0].openedFrom;
    }
    int MissingPasswordLines()
    {
        int n = 0;
        for (const LogLine& line : m_log.Lines())
            n += line.text.contains(QStringLiteral("未找到网络相机的密码")) && line.text.contains(kStored);
        return n;
    }

    ScratchDir m_dir;
    LogRecorder m_log;
    std::string m_oldConfig;
    bool m_keyring = false;
};

}  // namespace

TEST(CameraLinkPassword, OnlyTheUserInfoPasswordIsSplitOff)
{
    struct Case {
        const char* link;
        const char* stored;
        const char* password;
    };
    const Case cases[] = {
        {"rtsp://admin:pw@192.168.1.64:554/AV0-0", "rtsp://admin:@192.168.1.64:554/AV0-0", "pw"},
        {"rtmp://u:p@ss:w@host/live?k=v", "rtmp://u:@host/live?k=v", "p@ss:w"},
        {"rtsp://u:pw@host?at=@x", "rtsp://u:@host?at=@x", "pw"},
        {"rtsp://admin@host:554/AV0-0", "rtsp://admin@host:554/AV0-0", ""},
        {"rtsp://host:554/path@x:y", "rtsp://host:554/path@x:y", ""},
        {"rtsp://admin:@host/", "rtsp://admin:@host/", ""},
        {"Netgrab:127.0.0.1:1", "Netgrab:127.0.0.1:1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const LinkPassword split = SplitLinkPassword(QString::fromUtf8(c.link));
        EXPECT_EQ(split.stored, QString::fromUtf8(c.stored));
        EXPECT_EQ(split.password, QString::fromUtf8(c.password));
        EXPECT_EQ(JoinLinkPassword(split.stored, split.password), QString::fromUtf8(c.link));
    }
}

TEST_F(CameraLinkSecrets, AProjectKeepsTheLinkWithoutItsPassword)
{
    if (m_keyring) {
        ASSERT_TRUE(SecretKeyring::IsUsable());
    }
    HeadlessSights sights;
    sights.Add(QStringLiteral("sight1"), {QStringLiteral("Netgrab"), 0, kLink});
    ASSERT_TRUE(WriteProjectFile(ProjectPath(), sights).ok);
    EXPECT_FALSE(FileHolds(ProjectPath().toStdString(), kPassword));
    EXPECT_TRUE(FileHolds(ProjectPath().toStdString(), kStored.toStdString()));
    if (m_keyring) {
        EXPECT_FALSE(AnyFileHolds(m_dir.Path() + " " + std::getenv("HOME")));
        EXPECT_FALSE(SecretFile::LookupLinkPassword(kStored.toStdString()));
    } else {
        struct stat st {};
        ASSERT_EQ(stat(SecretFile::LinkPasswordsPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(Reopen(), kLink);
    EXPECT_EQ(MissingPasswordLines(), 0);

    // on a machine without the secret the camera opens without it, and a log line says so
    ASSERT_TRUE(SecretKeyring::ClearLinkPassword(kStored.toStdString()));
    ASSERT_TRUE(SecretFile::ClearLinkPassword(kStored.toStdString()));
    EXPECT_EQ(Reopen(), kStored);
    EXPECT_EQ(MissingPasswordLines(), 1);
}

TEST_F(CameraLinkSecrets, AnOlderProjectWithItsPasswordOpensAndMovesItAtTheNextSave)
{
    ZkStream* s = CDiskHelper::CreateFileA(ProjectPath().toUtf8().constData(), 0, 1, nullptr);
    CDiskHelper::Write(s, "zol");
    CDiskHelper::Write(s, 2);
    CDiskHelper::Write(s, 3);
    CDiskHelper::Write(s, "brisvale");
    CDiskHelper::Write(s, 1);
    for (int i = 0; i < 3; ++i)
        WriteScriptText(s, QString());
    CDiskHelper::Write(s, 1);
    CDiskHelper::Write(s, "Netgrab");
    CDiskHelper::Write(s, 0);
    CDiskHelper::Write(s, kLink.toStdString());
    CSightView view;
    view.SetName(QStringLiteral("sight1"));
    view.Save(s, 2, 3);
    ASSERT_TRUE(CDiskHelper::CloseFile(s));

    HeadlessSights read;
    read.cameras = {QStringLiteral("Netgrab")};
    ASSERT_TRUE(ReadProjectFile(ProjectPath(), read, AppFolder).ok);
    EXPECT_EQ(read.sights[0].openedFrom, kLink);
    ASSERT_TRUE(WriteProjectFile(ProjectPath(), read).ok);
    EXPECT_FALSE(FileHolds(ProjectPath().toStdString(), kPassword));
    EXPECT_EQ(Reopen(), kLink);
}

TEST_F(CameraLinkSecrets, TheRegisterKeepsTheLinkWithoutItsPassword)
{
    const QString path = QString::fromStdString(m_dir.File("ipcam.regdb"));
    IpCamRegister reg(path);
    ASSERT_TRUE(reg.Load());
    ASSERT_TRUE(reg.Add(QStringLiteral("gate"), kLink));
    ASSERT_TRUE(reg.Save());
    EXPECT_FALSE(FileHolds(path.toStdString(), kPassword));
    EXPECT_TRUE(FileHolds(path.toStdString(), kStored.toStdString()));
    EXPECT_EQ(reg.Link(0), kLink) << "the register in memory keeps what the camera opens with";
    IpCamRegister again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Link(0), kLink);
    EXPECT_FALSE(again.IsChanged());
}

TEST_F(CameraLinkSecrets, APasswordWithNowhereToGoStaysInTheLinkUntilItCan)
{
    if (m_keyring)
        GTEST_SKIP() << "a usable keyring always takes the password";
    // a configuration folder that cannot be made: the 0600 file cannot be written either
    WriteBytes(m_dir.File("blocked"), {'x'});
    setenv("XDG_CONFIG_HOME", m_dir.File("blocked").c_str(), 1);
    const QString path = QString::fromStdString(m_dir.File("ipcam.regdb"));
    IpCamRegister reg(path);
    ASSERT_TRUE(reg.Add(QStringLiteral("gate"), kLink));
    ASSERT_TRUE(reg.Save());
    EXPECT_TRUE(FileHolds(path.toStdString(), kPassword)) << "never lost";
    EXPECT_EQ(m_log.Count(-1), 1);

    setenv("XDG_CONFIG_HOME", m_dir.File("config").c_str(), 1);
    IpCamRegister older(path);
    ASSERT_TRUE(older.Load());
    EXPECT_EQ(older.Link(0), kLink);
    EXPECT_TRUE(older.IsChanged()) << "the next save moves the password";
    ASSERT_TRUE(older.Save());
    EXPECT_FALSE(FileHolds(path.toStdString(), kPassword));
    EXPECT_EQ(SecretFile::LookupLinkPassword(kStored.toStdString()), std::optional<std::string>(kPassword));
}
