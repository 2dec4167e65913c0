// Source texts, the start-up rows of profile.cam, and a camera's saved settings and set-up format.
#include "CameraSetup.h"
#include "CameraTestSupport.h"
#include "SightSource.h"
#include "StartupProfile.h"

#include "TextCodec.h"
#include "ZcbCameraPtr.h"

#include <gtest/gtest.h>

namespace {

// Each row gives the module, the source text and the expected outcome. A "module:n" text that
// parses opens device n-1, so "Gigegrab:3" gives index 2. A Netgrab row keeps its whole text as
// the source and uses index 0, even when that text holds colons and digits.
TEST(ParseDeviceSource, DeviceIndexRule)
{
    struct Case {
        const char* module;
        const char* source;
        bool ok;
        int device;
        bool hasSource;
    };
    const Case cases[] = {
        {"Gigegrab", "Gigegrab:1", true, 0, false},
        {"Gigegrab", "Gigegrab:3", true, 2, false},
        {"Capgrab", "a:b:12xyz", true, 11, false},  // the number after the last colon, read from its start
        {"Gigegrab", "Gigegrab:0", false, 0, false},  // would open device -1
        {"Gigegrab", "Gigegrab:-2", false, 0, false},
        {"Gigegrab", "Gigegrab:", false, 0, false},
        {"Gigegrab", "Gigegrab1", false, 0, false},  // no colon
        {"Netgrab", "rtsp://10.0.0.5:554/live:3", true, 0, true},  // the link is the source
        {"Netgrab", "", true, 0, true},
    };
    for (const Case& c : cases) {
        const auto target = ParseDeviceSource(QString::fromLatin1(c.module), QString::fromLatin1(c.source));
        // The ASSERT stops the test at the first row whose acceptance is wrong, so the field
        // checks below only run for rows that are meant to parse.
        ASSERT_EQ(target.has_value(), c.ok) << c.module << " " << c.source;
        if (!target)
            continue;
        EXPECT_EQ(target->module, QString::fromLatin1(c.module));
        EXPECT_EQ(target->deviceIndex, c.device) << c.source;
        EXPECT_EQ(target->hasSource, c.hasSource);
        // Only rows that expect a source text compare it; device rows leave the source unchecked.
        if (c.hasSource) {
            EXPECT_EQ(target->source, QString::fromLatin1(c.source));
        }
    }
}

TEST(NormalizeImageSource, FilesFoldersAndExtensions)
{
    // The four files cover an upper-case known extension, an unlisted extension, no extension at
    // all, and "c.ti", whose extension is only the start of a listed one.
    ProgramFolder folder;
    for (const char* name : {"a.BMP", "b.gif", "noext", "c.ti"})
        folder.Write(QString::fromLatin1(name), "x");
    struct Case {
        QString source;
        bool ok;
        bool isFile;
        QString result;
    };
    // A folder source comes back with the "path::" prefix whether or not it had one. A file source
    // comes back as the plain file path.
    const QString dir = folder.Path(QStringLiteral("resource"));
    const Case cases[] = {
        {QStringLiteral("path::") + dir, true, false, QStringLiteral("path::") + dir},
        {dir, true, false, QStringLiteral("path::") + dir},
        {folder.Path(QStringLiteral("a.BMP")), true, true, folder.Path(QStringLiteral("a.BMP"))},
        {QStringLiteral("path::") + folder.Path(QStringLiteral("a.BMP")), true, true, folder.Path(QStringLiteral("a.BMP"))},
        {folder.Path(QStringLiteral("c.ti")), true, true, folder.Path(QStringLiteral("c.ti"))},  // "ti" occurs in "tif"
        {folder.Path(QStringLiteral("b.gif")), false, false, QString()},
        {folder.Path(QStringLiteral("noext")), false, false, QString()},
    };
    for (const Case& c : cases) {
        QString source = c.source;
        // The flag starts as the opposite of the expected value, so the check below shows that the
        // call wrote it.
        bool isFile = !c.isFile;
        // The accepted extensions are one text separated by "|". "a.BMP" passes against "bmp", so
        // the match ignores case.
        ASSERT_EQ(NormalizeImageSource(QStringLiteral("bmp|jpg|tif|png"), &source, &isFile), c.ok) << qPrintable(c.source);
        if (!c.ok)
            continue;
        EXPECT_EQ(isFile, c.isFile) << qPrintable(c.source);
        EXPECT_EQ(source, c.result);
    }
    // A folder passes even with a video extension list, and a null file flag is accepted.
    QString source = dir;
    EXPECT_TRUE(NormalizeImageSource(QStringLiteral("avi|mp4|mov"), &source, nullptr));
}

TEST(StartupProfileRows, AcceptsOnlyRowsWithFiveFields)
{
    ProgramFolder folder;
    // The row starting with "#" and the blank rows are skipped. Rows 2 to 4 fail because field 2
    // or field 5 is empty, or field 5 lacks its closing ";". Row 5 has its spaces trimmed. The
    // "junk" row still passes.
    const std::string text = "#字段：序号;库名称;模块描述;型号;接口类型;分辨率;颜色;\r\n"
                             "\r\n"
                             "1;Gigegrab;巴斯勒相机;未知;未知;未知;未知;\r\n"
                             "2;Netgrab;网络;x;;y;\r\n"          // field 5 empty
                             "3;;empty module;x;1;\r\n"           // field 2 empty
                             "4;Capgrab;usb;x;1\r\n"              // field 5 not ended by ";"
                             "   \r\n"                            // blanks only: no fields
                             " 5 ; Filtergrab ; 直播 ; m ; 4 ;\r\n"
                             "junk;Mockgrab;sim;m;two;\r\n";
    // The text is stored as GBK bytes, so the reader must decode GBK back to the same Unicode
    // strings.
    folder.Write(QStringLiteral("cameras/profile.cam"), QByteArray::fromStdString(TextCodec::Utf8ToGbk(text)));
    const std::vector<StartupProfileRow> rows = ReadStartupProfileRows(folder.Path(QStringLiteral("cameras/profile.cam")));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[0].module, QStringLiteral("Gigegrab"));
    EXPECT_EQ(rows[0].description, QStringLiteral("巴斯勒相机"));
    EXPECT_EQ(rows[0].interfaceType, 0);  // "未知" reads as 0
    EXPECT_EQ(rows[1].index, 5);
    EXPECT_EQ(rows[1].module, QStringLiteral("Filtergrab"));
    EXPECT_EQ(rows[1].description, QStringLiteral("直播"));
    EXPECT_EQ(rows[1].interfaceType, 4);
    // A non-numeric index reads as 0 instead of refusing the row.
    EXPECT_EQ(rows[2].index, 0);
    EXPECT_EQ(rows[2].module, QStringLiteral("Mockgrab"));
    // A file that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ReadStartupProfileRows(folder.Path(QStringLiteral("cameras/missing.cam"))).empty());
}

// A Mockgrab camera on one 8 x 6 grey image, with plorin.ini and the module's parameter file.
class SavedSettings : public ::testing::Test {
protected:
    // Every test starts with an open Mockgrab camera on one 8 x 6 grey image of value 10. Saved
    // sizes are therefore measured against 8 x 6.
    void SetUp() override
    {
        WriteFilled(m_folder.Path(QStringLiteral("resource/defacam/1.bmp")), RIT_GRAY, 8, 6, 10);
        const QString source = QStringLiteral("path::") + m_folder.Path(QStringLiteral("resource/defacam"));
        m_camera = ZcbCreateCamera("cameras/Mockgrab", source.toUtf8().constData(), ZCB_CREATE_SIGHT);
        ASSERT_TRUE(m_camera);
        ASSERT_TRUE(zcbOpen(m_camera.get(), 0, nullptr));
    }
    // Both writers overwrite their file. LoadSavedCameraSettings picks up a rewrite on its next
    // call, as the size test below shows.
    void WriteIni(const char* text) { m_folder.Write(QStringLiteral("plorin.ini"), text); }
    void WriteParams(const char* text) { m_folder.Write(QStringLiteral("cameras/Mockgrab.param"), text); }

    ProgramFolder m_folder;
    ZcbCameraPtr m_camera;
};

TEST_F(SavedSettings, SectionOfTheFirstTwoDevicesOnly)
{
    WriteIni("[COMMON]\r\nsave_camera_params=1\r\n[CAMERA0]\r\nrot90=1\r\nwidth=9999\r\nheight=4\r\n"
             "[CAMERA2]\r\nrot90=1\r\nwidth=3\r\nheight=3\r\n");
    // "HEIGHT " still counts as the height key despite its upper case and trailing space, because
    // the saved height of 4 is applied.
    WriteParams("# keys\r\nwidth;w;N;;RW;\r\nHEIGHT ;h;N;;RW;\r\n");
    const SavedCameraSettings first = LoadSavedCameraSettings(m_camera.get(), QStringLiteral("Mockgrab"), 0);
    EXPECT_TRUE(first.applySavedSize);
    EXPECT_TRUE(first.rot90);
    EXPECT_EQ(first.width, 8) << "never above the camera's width";
    EXPECT_EQ(first.height, 4);
    // Device 2 ignores its own [CAMERA2] section and keeps the defaults: no rotation and the
    // camera's 8 x 6.
    const SavedCameraSettings third = LoadSavedCameraSettings(m_camera.get(), QStringLiteral("Mockgrab"), 2);
    EXPECT_FALSE(third.rot90);
    EXPECT_EQ(third.width, 8);
    EXPECT_EQ(third.height, 6);
}

TEST_F(SavedSettings, SizeNeedsBothKeysAndPositiveValues)
{
    WriteIni("[COMMON]\r\nsave_camera_params=1\r\n[CAMERA1]\r\nwidth=5\r\nheight=0\r\n");
    // The height line is commented out, so only a width key exists.
    WriteParams("width;w;N;;RW;\r\n#height;h;N;;RW;\r\n");
    SavedCameraSettings s = LoadSavedCameraSettings(m_camera.get(), QStringLiteral("Mockgrab"), 1);
    EXPECT_EQ(s.width, 8) << "a width key without a height key leaves the size";
    WriteParams("width;w;N;;RW;\r\nheight;h;N;;RW;\r\n");
    s = LoadSavedCameraSettings(m_camera.get(), QStringLiteral("Mockgrab"), 1);
    EXPECT_EQ(s.width, 5);
    // Width 5 is applied while height 0 falls back to 6, so each saved side is checked on its own.
    EXPECT_EQ(s.height, 6) << "a saved height of 0 is refused";
    // Without "save_camera_params=1" under [COMMON], nothing saved is applied, rotation included.
    WriteIni("[CAMERA1]\r\nwidth=5\r\nheight=4\r\nrot90=1\r\n");
    s = LoadSavedCameraSettings(m_camera.get(), QStringLiteral("Mockgrab"), 1);
    EXPECT_FALSE(s.applySavedSize);
    EXPECT_FALSE(s.rot90);
    EXPECT_EQ(s.width, 8);
}

TEST_F(SavedSettings, FormatOfTheSetUp)
{
    // Flip is zeroed first, so a later read of 2 proves that the call wrote it.
    zcbSetParam(m_camera.get(), "Flip", 0);
    // From width 8 and height 6 with the last argument true, the format comes back 6 wide and 8
    // high, so the sides are swapped.
    auto format = ConfigureCameraFormat(m_camera.get(), QStringLiteral("Mockgrab"), false, false, 0, 8, 6, true);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->type, RIT_GRAY);
    EXPECT_EQ(format->width, 6);
    EXPECT_EQ(format->height, 8);
    int flip = -5;
    zcbGetParam(m_camera.get(), "Flip", &flip);
    EXPECT_EQ(flip, 0) << "a Mockgrab camera never gets Flip";

    // With module "Gigegrab", the same call sets the camera's Flip to 2.
    format = ConfigureCameraFormat(m_camera.get(), QStringLiteral("Gigegrab"), false, false, 0, 8, 6, false);
    ASSERT_TRUE(format);
    zcbGetParam(m_camera.get(), "Flip", &flip);
    EXPECT_EQ(flip, 2);

    // A width of 0 or a negative height makes the call return no format.
    for (auto [w, h] : {std::pair{0, 6}, {8, -1}})
        EXPECT_FALSE(ConfigureCameraFormat(m_camera.get(), QStringLiteral("Mockgrab"), false, false, 0, w, h, false));
}

}  // namespace
