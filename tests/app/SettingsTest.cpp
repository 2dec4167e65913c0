// The settings layer over fixture files: defaults, GBK texts, locale-independent numbers, the key
// table's divergent defaults, the run getters and the start-up globals.
#include "AppGlobals.h"
#include "ProfileKeys.h"
#include "RunSettings.h"
#include "Settings.h"
#include "StartupSettings.h"
#include "TestFolder.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

using namespace ProfileKeys;

namespace {
// Fixture files hold GBK bytes, so UTF-8 literals are converted before being written or compared
// as bytes.
QByteArray Gbk(const char* utf8) { return QByteArray::fromStdString(TextCodec::Utf8ToGbk(utf8)); }
}  // namespace

TEST(Settings, ReadsTheFixtureByTheProfileRules)
{
    TestFolder folder;
    // "12abc" must read as 12 from its leading digits, log_image_path is present but empty, and
    // version is left out so its default applies.
    folder.Write("plorin.ini", "[COMMON]\r\nmax_image_count=12abc\r\nlog_image_path=\r\nappname=" + Gbk("视觉检测")
                                   + "\r\nmax_image_size=2.5\r\n[APPEARANCE]\r\ninspcect_display_font_name="
                                   + Gbk("微软雅黑体字") + "\r\n");
    EXPECT_EQ(ReadProfileInt(kMaxImageCount), 12);
    EXPECT_EQ(ReadProfileText(kLogImagePath), QString());  // present but empty
    EXPECT_EQ(ReadProfileText(kAppName), QStringLiteral("视觉检测"));
    EXPECT_EQ(ReadProfileText(kVersion), QStringLiteral("1.0"));  // missing
    EXPECT_DOUBLE_EQ(ReadProfileReal(kMaxImageSize), 2.5);
    // 12 GBK bytes cut to the 10 that fit a buffer of 11, on a character boundary
    EXPECT_EQ(ProfileReadText(kAppearance, "inspcect_display_font_name", "", 11), QStringLiteral("微软雅黑体"));
}

TEST(Settings, GbkValueRoundTripsByteExact)
{
    TestFolder folder;
    // Two sections separated by a blank line, to show where a new key is inserted.
    const QByteArray before = "[APPEARANCE]\r\nx=1\r\n\r\n[SIGHT]\r\ny=2\r\n";
    folder.Write("plorin.ini", before);
    ASSERT_TRUE(WriteProfileText(kInspectDisplayFontName, QStringLiteral("黑体")));
    QByteArray expected = before;
    // indexOf finds the blank line; +2 lands just after "x=1\r\n", so the new key is expected as
    // the last line of APPEARANCE, before the blank line.
    expected.insert(before.indexOf("\r\n\r\n") + 2, "inspcect_display_font_name=" + Gbk("黑体") + "\r\n");
    EXPECT_EQ(folder.Read("plorin.ini"), expected);
    EXPECT_EQ(ReadProfileText(kInspectDisplayFontName), QStringLiteral("黑体"));
}

TEST(Settings, RealsAreWrittenAndReadInCFormatUnderACommaLocale)
{
    TestFolder folder;
    // The locale is restored before any assertion, so a failing check cannot leave de_DE in force
    // for later tests.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/setup to generate de_DE.UTF-8";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 10.5);
    EXPECT_STREQ(probe, "10,5");  // the locale is really in force

    const bool written = WriteProfileReal(kMaxImageSize, 10.5);
    const double read = ReadProfileReal(kMaxImageSize);
    std::setlocale(LC_ALL, previous.c_str());

    ASSERT_TRUE(written);
    // Written with six decimals and a dot, as printf's %f gives under the C locale, into a COMMON
    // section created for it.
    EXPECT_EQ(folder.Read("plorin.ini"), QByteArray("[COMMON]\r\nmax_image_size=10.500000\r\n"));
    EXPECT_DOUBLE_EQ(read, 10.5);
}

TEST(Settings, RunTimeAndPageDefaultsDiverge)
{
    TestFolder folder;  // no plorin.ini
    // `reader` is the ReadProfileInt default, `page` the ReadPageInt one, and `restore` what
    // RestoreInt gives; kMagnifierTimes, for example, reads 3, shows 68 on its page and restores
    // 0.
    struct Case { const ProfileKey& key; int reader, page, restore; };
    for (const Case& c : {Case{kMaxImageCount, -1, 27, 27}, Case{kSaveImageWhenInspect, 1, 0, 0},
                          Case{kRedMagicForce, 15, 22, 22}, Case{kMagnifierTimes, 3, 68, 0},
                          Case{kElem2TextSize, 16, 22, 16}, Case{kLogImageFormat, 2, 2, 0},
                          Case{kDynamicCreateAnalyzeWin, 0, 0, 1}, Case{kNotifyDuration, 100, 301, 0},
                          Case{kInspectDisplayTextColor, 0, 0, 16711680}})
        EXPECT_EQ((std::tuple{ReadProfileInt(c.key), ReadPageInt(c.key), RestoreInt(c.key)}),
                  (std::tuple{c.reader, c.page, c.restore}))
            << c.key.name;
    EXPECT_EQ(ReadProfileInt(kNotifyDurationResultOutput), 300);
    EXPECT_EQ(ReadProfileInt(kVideoFileDurationThirdReader), 1);
    EXPECT_EQ(RestoreText(kInspectDisplayFontName), QStringLiteral("黑体"));
    EXPECT_EQ(kMagnifierTimes.restoreValue, nullptr);  // restore leaves the key as it is
}

TEST(Settings, CameraKeysLiveInTheDevicesSection)
{
    TestFolder folder;
    // Camera index 2 writes into a CAMERA2 section; index 3 has no section, so its read returns
    // the given default.
    ASSERT_TRUE(WriteCameraInt(kCamExposure, 2, 1500));
    EXPECT_EQ(ReadCameraInt(kCamExposure, 2, 0), 1500);
    EXPECT_EQ(ReadCameraInt(kCamExposure, 3, 0), 0);
    EXPECT_EQ(ReadCameraInt(kCamWidth, 2, 1280), 1280);  // the camera's own size when absent
    EXPECT_EQ(folder.Read("plorin.ini"), QByteArray("[CAMERA2]\r\nexposure=1500\r\n"));
}

TEST(Settings, KeyTableNamesEveryKeyOnceInAKnownSection)
{
    // Every section a key may name; any key outside them, or a section-and-name pair seen twice,
    // fails.
    const std::set<std::string> sections{kCommon, kSight, kAppearance, kMvop, kIoModule,
                                         kSlaveComm, kToolWin, kShowMenu, kCameraFormat, kUpdate};
    std::set<std::pair<std::string, std::string>> seen;
    for (const ProfileKey* key : AllProfileKeys()) {
        EXPECT_TRUE(sections.count(key->section)) << key->name;
        EXPECT_TRUE(seen.insert({key->section, key->name}).second) << "twice: " << key->name;
        // Real keys count as textual with Text ones, so both need a buffer size and no integer key
        // may have one.
        const bool textual = key->kind == ProfileValueKind::Text || key->kind == ProfileValueKind::Real;
        EXPECT_EQ(textual, key->bufferSize > 0) << key->name;
    }
}

TEST(Settings, RunGettersUseTheirOwnDefaults)
{
    TestFolder folder;
    // With no settings file, each getter returns its own default.
    EXPECT_EQ(GetSingleSightRun(), 1);
    EXPECT_EQ(GetMaxImageCount(), -1);
    EXPECT_DOUBLE_EQ(GetMaxImageSize(), 10.0);
    EXPECT_EQ(GetSaveImageWhenInspect(), 1);
    EXPECT_EQ(GetCommonProfileInt("show_current_frame_only", 0), 0);
    // Lines ending in LF alone must parse as well as CRLF.
    folder.Write("plorin.ini", "[COMMON]\nsave_defect_image_only=7\nmax_image_count=50\n[SIGHT]\nshow_frame_info=2\n");
    EXPECT_EQ(GetSaveDefectImageOnly(), 1);  // any non-zero value reads as 1
    EXPECT_EQ(GetMaxImageCount(), 50);
    EXPECT_EQ(GetShowFrameInfo(), 2);
}

TEST(Settings, StartupGlobalsFollowTheFile)
{
    struct Case { const char* file; bool notice; const char* devicePath; };
    // Cases: an empty file keeps the notice on and no device path; a relative device_path is
    // joined to the folder, "grab" giving folder + "/grab"; present-but-empty values change
    // nothing; "yes" turns the notice off while "1" keeps it on.
    for (const Case& c : {Case{"", true, ""},
                          Case{"[COMMON]\nshow_douknow=0\ndevice_path=grab\n", false, "/grab"},
                          Case{"[COMMON]\nshow_douknow=\ndevice_path=\n", true, ""},   // present-empty leaves both
                          Case{"[COMMON]\nshow_douknow=yes\n", false, ""},
                          Case{"[COMMON]\nshow_douknow=1\n", true, ""}}) {
        TestFolder folder;
        folder.Write("plorin.ini", c.file);
        // The globals are reset before each load, since keys that are missing or present-but-empty
        // leave them as they were.
        ShowStartupNotice = true;
        DevicePath.clear();
        LoadRunSettings();
        EXPECT_EQ(ShowStartupNotice, c.notice) << c.file;
        EXPECT_EQ(DevicePath, c.devicePath[0] ? folder.Path() + c.devicePath : QString()) << c.file;
        // AppName and AutoTriggerFrequency are the same in every case, whatever the file holds.
        EXPECT_EQ(AppName, QStringLiteral("Velto"));
        EXPECT_EQ(AutoTriggerFrequency.load(), 60);
    }
}
