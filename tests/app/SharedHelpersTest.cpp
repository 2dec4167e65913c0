// Task names, colours, identifiers, sight names, element kinds, plot names and the program folder.
#include "CUCObj.h"
#include "CanvasObjectHelpers.h"
#include "NamedColors.h"
#include "ProgramFolder.h"
#include "SharedHelpers.h"
#include "SightNames.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <tuple>

// TaskTypeName maps codes 2, 4 and 5 to their own labels, while both 6 and -1 fall back to one
// shared unknown-type label.
TEST(SharedHelpers, TaskTypeNames)
{
    EXPECT_EQ(TaskTypeName(2), QStringLiteral("产品点数"));
    EXPECT_EQ(TaskTypeName(4), QStringLiteral("产品分类"));
    EXPECT_EQ(TaskTypeName(5), QStringLiteral("目标对位"));
    EXPECT_EQ(TaskTypeName(6), QStringLiteral("未知任务类型"));
    EXPECT_EQ(TaskTypeName(-1), QStringLiteral("未知任务类型"));
}

TEST(SharedHelpers, ColourValuesAndTheNamedTable)
{
    // With 0x112 only 0x12 survives, so red 0x12, green 0x34 and blue 0x56 pack into bits 0-7,
    // 8-15 and 16-23, giving 0x563412.
    EXPECT_EQ(MakeRgb(0x112, 0x34, 0x56), 0x563412u);  // low byte of each, red lowest
    EXPECT_EQ(NamedColorAt(12), MakeRgb(255, 255, 128));
    EXPECT_EQ(NamedColorAt(14), MakeRgb(255, 128, 255));
    EXPECT_EQ(NamedColorAt(0), MakeRgb(0, 0, 0));
    // NamedColorAt returns an optional: indices 0 to 14 hold colours, while index 15 and negative
    // indices give an empty result.
    EXPECT_FALSE(NamedColorAt(15).has_value());
    EXPECT_FALSE(NamedColorAt(-1).has_value());
    // Row 15 still exists in the table, but its name is null, so code walking the table can stop
    // there.
    EXPECT_EQ(NamedColorTable[15].name, nullptr);
}

TEST(SharedHelpers, IdentifiersAndSightNames)
{
    // The cases set the rule: an ASCII letter first, then ASCII letters, digits or underscores.
    // Empty names, a leading digit or underscore, hyphens, spaces and non-ASCII characters are all
    // rejected. That includes U+212A and U+0130, whose lower-case forms contain ASCII letters.
    struct Case { const char* name; bool valid; };
    for (const Case& c : {Case{"Tool_1", true}, Case{"a", true}, Case{"1tool", false}, Case{"my-tool", false},
                          Case{"", false}, Case{"a b", false}, Case{"工具", false}, Case{"_a", false},
                          Case{"\u212Abc1", false}, Case{"a\u0130", false}})
        EXPECT_EQ(IsValidIdentifier(QString::fromUtf8(c.name)), c.valid) << c.name;

    // MakeUniqueSightName returns the lowest free "sightN". With 1, 2 and 3 taken it gives sight4;
    // with 1 and 3 taken it fills the gap with sight2.
    EXPECT_EQ(MakeUniqueSightName({"sight1", "sight3", "sight2"}), QStringLiteral("sight4"));
    EXPECT_EQ(MakeUniqueSightName({"sight1", "sight3"}), QStringLiteral("sight2"));
    // Names compare case-sensitively, so "Sight1" does not occupy "sight1", and IsSightNameFree
    // agrees with MakeUniqueSightName.
    EXPECT_EQ(MakeUniqueSightName({"Sight1"}), QStringLiteral("sight1"));
    EXPECT_TRUE(IsSightNameFree({"Sight1"}, "sight1"));
    EXPECT_FALSE(IsSightNameFree({"sight1"}, "sight1"));
}

TEST(SharedHelpers, ElementKindsAndPlotNames)
{
    // Kinds are accepted value by value, not by a threshold. Neighbours of accepted codes are
    // rejected: 357 and 361 around 358 and 360, and 1383 and 1384 between 1382 and 1385. Negative
    // kinds and zero are rejected too.
    for (int kind : {358, 360, 614, 622, 870, 1126, 1382, 1385, 1389, 1801, 1894, 1929, 2305, 2433})
        EXPECT_TRUE(IsMeasuringElementKind(kind)) << kind;
    for (int kind : {357, 361, 871, 1383, 1384, 1930, 2304, 2434, -5, 0})
        EXPECT_FALSE(IsMeasuringElementKind(kind)) << kind;
    // The suffix comes from the second argument: 0x20001 gives "_raw", 0x10005 gives "_wproj", and
    // 0x10006 leaves the name bare.
    EXPECT_EQ(PlotWindowName("blob1", 0x20001), QStringLiteral("blob1_raw"));
    EXPECT_EQ(PlotWindowName("blob1", 0x10005), QStringLiteral("blob1_wproj"));
    EXPECT_EQ(PlotWindowName("blob1", 0x10006), QStringLiteral("blob1"));
    // Text converted from UTF-8 to GBK must come back unchanged through AnsiToWide, so AnsiToWide
    // reads these bytes as GBK.
    EXPECT_EQ(AnsiToWide(TextCodec::Utf8ToGbk("a黑体")), std::wstring(L"a黑体"));
}

// The executable's own folder is used only when its base name is "quelmark" or the given second
// name, compared case-insensitively, and a "zol" component appears in its path. Otherwise the
// current folder is used, with a trailing slash dropped except on the root "/".
TEST(ProgramFolder, FolderRule)
{
    struct Case { const char* exe; const char* cwd; const char* folder; };
    for (const Case& c : {Case{"/opt/zol/quelmark", "/home/u", "/opt/zol"},
                          Case{"/opt/zol/Velto", "/home/u", "/opt/zol"},
                          Case{"/opt/zol/QUELMARK", "/home/u", "/opt/zol"},
                          Case{"/opt/zol/quelmark2", "/home/u", "/home/u"},       // another name
                          Case{"/opt/vision/quelmark", "/home/u", "/home/u"},     // no "zol" in the folder
                          Case{"/opt/zol/bin/quelmark", "/home/u/", "/opt/zol/bin"},
                          Case{"/zol/quelmark", "/home/u", "/zol"},
                          Case{"/opt/vision/quelmark", "/", "/"},                 // the root stays "/"
                          Case{"/opt/vision/quelmark", "/srv/", "/srv"}})
        EXPECT_EQ(ComputeAppFolder(c.exe, "Velto", c.cwd), QString(c.folder)) << c.exe << " in " << c.cwd;
}

namespace {
// A minimal concrete CUCObj lets the test build objects from a kind code alone; Clone returns null
// because nothing here calls it.
struct PlainObject : CUCObj {
    using CUCObj::CUCObj;
    CUCObj* Clone(CDelegate*) const override { return nullptr; }
};
}  // namespace

TEST(SharedHelpers, CanvasObjectsByKindAndName)
{
    // The constructor argument is the element kind: 358 and 2305 are measuring kinds in the table
    // above, and -3 is not.
    PlainObject blob(358), mark(-3), line(2305);
    blob.SetName("Blob1");
    line.SetName("line1");
    EXPECT_TRUE(IsMeasuringElement(&blob));
    EXPECT_FALSE(IsMeasuringElement(&mark));
    EXPECT_FALSE(IsMeasuringElement(nullptr));
    EXPECT_TRUE(IsObjectNameUsed({&line, &blob}, "Blob1"));
    EXPECT_FALSE(IsObjectNameUsed({&blob}, "blob1"));  // case alone differs
    EXPECT_EQ(MakeZkPoint(3, -4), (__zk_point_{3, -4}));
    const __zk_rgba_ rgba = MakeZkRgba(1, 2, 3);
    // MakeZkRgba takes three channels and leaves alpha at 0.
    EXPECT_EQ((std::tuple{rgba.red, rgba.green, rgba.blue, rgba.alpha}), (std::tuple{1, 2, 3, 0}));
}
