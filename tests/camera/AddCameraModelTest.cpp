// The add-camera dialog's headless parts: device strings, the module list and its vendor rewrite,
// the IP-camera register file and the masked form of a link.
#include "CameraTestSupport.h"

#include "AddCameraModel.h"
#include "IpCamRegister.h"
#include "LinkText.h"
#include "TextCodec.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FormatDeviceString, KeepsTheValuesOfEachItem)
{
    const struct {
        const char* description;
        const char* shown;
    } cases[] = {
        {"model=acA1300,serial=2207", "acA1300, 2207"},
        {"model=acA1300,", "acA1300, "},
        {"plain", "plain"},
        {"=lead,a=b", "=lead, b"},
        {",x=1", "1"},  // a comma at the first character cuts nothing
        {" id = 7 ,ip=127.0.0.1", " 7, 127.0.0.1"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDeviceString(QString::fromUtf8(c.description)), QString::fromUtf8(c.shown)) << c.description;
}

TEST(VendorProfile, WritesTheHeaderAndTheFixedRowsByteForByte)
{
    ProgramFolder folder;
    const QString path = folder.Path(QStringLiteral("cameras/profile.cam"));
    ASSERT_TRUE(WriteVendorProfile(path, {QStringLiteral("Netgrab"), QStringLiteral("Gigegrab")}));
    const std::string expected =
        "#字段：序号;库名称;模块描述;型号;接口类型;分辨率;颜色;\r\n# \r\n"
        "#接口类型: GigE-0; Usb- 1;1394- 2, CamLink- 3，采集卡-4; 未分类- 5; \r\n#\r\n"
        "#序号，库名称(不需要在后面添加.dll)，模块名均不可重复\r\n# \r\n"
        "#******************************************************* \r\n"
        "1;Netgrab;网络IP摄像头;未知;0;未知;未知;\r\n"
        "2;Gigegrab;Basler相机;未知;未知;未知;未知;\r\n";
    EXPECT_EQ(ReadAll(path).toStdString(), TextCodec::Utf8ToGbk(expected));

    const std::vector<ModuleListRow> rows = ReadModuleList(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[0].text, QStringLiteral("网络IP摄像头"));
    EXPECT_EQ(rows[1].text, QStringLiteral("Basler相机"));

    ASSERT_TRUE(WriteVendorProfile(path, {}));
    EXPECT_TRUE(ReadModuleList(path).empty()) << "no module ticked: the header alone";
    EXPECT_TRUE(ReadModuleList(folder.Path(QStringLiteral("missing.cam"))).empty());
}

TEST(VendorProfile, ModuleListSkipsShortAndCommentLines)
{
    ProgramFolder folder;
    folder.Write(QStringLiteral("p.cam"), "#1;A;x;\r\n  \r\n 3 ; Gigegrab ; GigE ;\r\n4;;y;\r\n5;Z;\r\n6;Q;z\r\n");
    const std::vector<ModuleListRow> rows = ReadModuleList(folder.Path(QStringLiteral("p.cam")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].index, 3);
    EXPECT_EQ(rows[0].text, QStringLiteral("GigE"));
}

// A link's password goes to the user's secret store: a configuration folder of the test's own,
// and no session bus.
class IpCamRegisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_oldConfig = config ? config : "";
        setenv("XDG_CONFIG_HOME", m_folder.Path(QStringLiteral("config")).toUtf8().constData(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override
    {
        if (m_oldConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    }
    QString Path() const { return m_folder.Path(QStringLiteral("cameras/ipcam.regdb")); }
    ProgramFolder m_folder;
    std::string m_oldConfig;
};

TEST_F(IpCamRegisterTest, RoundTripsRecordsPrivatelyAndKeepsReservedBytes)
{
    IpCamRegister reg(Path());
    ASSERT_TRUE(reg.Load());
    EXPECT_EQ(reg.Count(), 0);
    ASSERT_TRUE(reg.Add(QStringLiteral("门口"), QStringLiteral("rtsp://u:p@10.0.0.1/a")));
    ASSERT_TRUE(reg.Add(QStringLiteral("b"), QStringLiteral("rtsp://10.0.0.2/b")));
    ASSERT_TRUE(reg.Save());
    struct stat st {};
    ASSERT_EQ(::stat(Path().toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // reserved bytes a later version wrote come back unchanged
    QByteArray bytes = ReadAll(Path());
    const int block = bytes.indexOf(QByteArray("rtsp://u:@"));  // the password is kept elsewhere
    ASSERT_GT(block, 0);
    bytes[block - 128 + 384 + 5] = char(0x5A);
    m_folder.Write(QStringLiteral("cameras/ipcam.regdb"), bytes);

    IpCamRegister again(Path());
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Description(0), QStringLiteral("门口"));
    EXPECT_EQ(again.Link(0), QStringLiteral("rtsp://u:p@10.0.0.1/a"));
    EXPECT_EQ(again.Link(1), QStringLiteral("rtsp://10.0.0.2/b"));
    EXPECT_EQ(again.Record(0).reserved[5], 0x5A);
    ASSERT_TRUE(again.Save()) << "unchanged: nothing written";
    EXPECT_EQ(ReadAll(Path()), bytes);
    again.Remove(1);
    ASSERT_TRUE(again.Save());
    IpCamRegister third(Path());
    ASSERT_TRUE(third.Load());
    ASSERT_EQ(third.Count(), 1);
    EXPECT_EQ(third.Record(0).reserved[5], 0x5A);
}

TEST_F(IpCamRegisterTest, DamagedFilesOpenEmptyAndStayAsTheyAre)
{
    IpCamRegister reg(Path());
    ASSERT_TRUE(reg.Add(QStringLiteral("a"), QStringLiteral("rtsp://h/a")));
    ASSERT_TRUE(reg.Save());
    const QByteArray good = ReadAll(Path());

    QByteArray tooMany = good;
    const int count = 1 + 4 + 1;  // 'O' tag, then 'I' and the count
    tooMany[count] = char(0x01);
    tooMany[count + 1] = char(0x02);  // 513
    QByteArray wrongTag = good;
    wrongTag[1] = char(wrongTag[1] + 1);
    const QByteArray damaged[] = {good.left(good.size() - 3), tooMany, wrongTag, QByteArray("x")};
    for (const QByteArray& bytes : damaged) {
        m_folder.Write(QStringLiteral("cameras/ipcam.regdb"), bytes);
        IpCamRegister opened(Path());
        EXPECT_FALSE(opened.Load());
        EXPECT_EQ(opened.Count(), 0);
        EXPECT_TRUE(opened.Save());
        EXPECT_EQ(ReadAll(Path()), bytes) << "left byte-identical";
    }
}

TEST_F(IpCamRegisterTest, CutsTextsOnACharacterBoundaryAndStopsAt512)
{
    IpCamRegister reg(Path());
    const QString longText = QString(200, QChar(0x4E2D));  // 3 bytes each
    ASSERT_TRUE(reg.Add(longText, QStringLiteral("rtsp://h/") + QString(300, QLatin1Char('x'))));
    EXPECT_EQ(reg.Description(0), QString(42, QChar(0x4E2D)));  // 126 bytes
    EXPECT_EQ(reg.Link(0).toUtf8().size(), 254);
    for (int i = 1; i < IpCamRegister::kMaxRecords; ++i)
        ASSERT_TRUE(reg.Add(QStringLiteral("c"), QStringLiteral("rtsp://h/c")));
    EXPECT_FALSE(reg.Add(QStringLiteral("one more"), QStringLiteral("rtsp://h/d")));
    ASSERT_TRUE(reg.Save());
    IpCamRegister again(Path());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Count(), IpCamRegister::kMaxRecords);
}

TEST(LinkText, MasksOnlyThePasswordOfTheUserPart)
{
    const struct {
        const char* link;
        const char* shown;
    } cases[] = {
        {"rtsp://user:pw@host/live", "rtsp://user:***@host/live"},
        {"http://user:p%40ss@127.0.0.1:8080/v.mjpg", "http://user:***@127.0.0.1:8080/v.mjpg"},
        {"rtsp://user:p@ss@host/x", "rtsp://user:***@host/x"},
        {"rtsp://host/path@x/y", "rtsp://host/path@x/y"},
        {"rtsp://user:pw@host?at=@x", "rtsp://user:***@host?at=@x"},
        {"rtsp://user@host/a", "rtsp://user@host/a"},
        {"rtsp://host:554/AV0-0", "rtsp://host:554/AV0-0"},
        {"not a link", "not a link"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskLinkCredentials(c.link), c.shown) << c.link;
    EXPECT_TRUE(IsNetgrabLink("rtsp://h/a"));
    EXPECT_FALSE(IsNetgrabLink("file:///etc/passwd"));
}

}  // namespace
