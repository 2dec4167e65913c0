// The camera profile list and parameter files.
#include "CameraProfile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {
const char* const kProfile =
    "# device;module;\r\n"
    "\r\n"
    " 3 ; Mockgrab ;path::x;\r\n"
    "4;Gigegrab\r\n"        // second field not ended by ";"
    ";Filtergrab;\r\n"      // empty first field
    "5;;\r\n"
    "7;Gigegrab;\r\n"
    "8;Gigegrab;\r\n"
    "  #9;Capgrab;\r\n";    // a comment only once trimmed
}  // namespace

TEST(CameraProfile, FindsTheFirstLineOfAModule)
{
    TestFolder folder;
    EXPECT_EQ(FindCameraModuleIndex("Mockgrab"), kNoCameraModule);  // no file
    folder.Write("cameras/profile.cam", kProfile);
    struct Case { const char* module; int index; };
    for (const Case& c : {Case{"Mockgrab", 3}, Case{"Gigegrab", 7}, Case{"gigegrab", kNoCameraModule},
                          Case{"Filtergrab", kNoCameraModule}, Case{"Capgrab", kNoCameraModule}})
        EXPECT_EQ(FindCameraModuleIndex(c.module), c.index) << c.module;
}

TEST(CameraProfile, ModuleOfADeviceIndex)
{
    TestFolder folder;
    folder.Write("cameras/profile.cam", kProfile);
    EXPECT_EQ(GetProfileCameraModule("", 3), QStringLiteral("Mockgrab"));
    EXPECT_EQ(GetProfileCameraModule("", 8), QStringLiteral("Gigegrab"));
    EXPECT_EQ(GetProfileCameraModule("", 4), QString());
    EXPECT_EQ(GetProfileCameraModule("", -1), QStringLiteral("Mockgrab"));
    // unlike the module search, a line is tested for "#" before it is trimmed
    EXPECT_EQ(GetProfileCameraModule("", 9), QString());
    folder.Write("other.cam", "  #9;Capgrab;\n");
    EXPECT_EQ(GetProfileCameraModule(folder.Path("other.cam"), -1), QStringLiteral("Capgrab"));
}

TEST(CameraProfile, ParameterKeysIgnoreCase)
{
    TestFolder folder;
    folder.Write("cameras/Gigegrab.param", "# keys\nExposure ; us\n;gain\nwidth\n");
    const QString path = CameraParamPath("Gigegrab");
    EXPECT_TRUE(IsParamFileKey(path, "exposure"));
    EXPECT_FALSE(IsParamFileKey(path, "gain"));   // no text before its ";"
    EXPECT_FALSE(IsParamFileKey(path, "width"));  // no ";"
    EXPECT_FALSE(IsParamFileKey(CameraParamPath("None"), "exposure"));
}
