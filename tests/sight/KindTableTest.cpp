// Kind tests and the vision-tool table over every kind.
#include "VisionToolKindTable.h"

#include <gtest/gtest.h>

#include <set>

// The table has 23 counted entries, each with a non-empty name and a distinct kind. One further
// entry follows as the end marker.
TEST(KindTable, HoldsTwentyThreeDistinctNamedKinds)
{
    EXPECT_EQ(GetVisionToolCount(), 23);
    std::set<int> kinds;
    for (int i = 0; i < GetVisionToolCount(); ++i) {
        QString name;
        EXPECT_FALSE(GetVisionToolName(name, VisionToolKindTable[i].kind).isEmpty());
        kinds.insert(VisionToolKindTable[i].kind);
    }
    EXPECT_EQ(kinds.size(), 23u);
    // Index 23 is one past the count and holds the end marker, kind -1 with a null name.
    EXPECT_EQ(VisionToolKindTable[23].kind, -1);
    EXPECT_EQ(VisionToolKindTable[23].name, nullptr);
}

TEST(KindTable, NamesOnlyTableKinds)
{
    // The name starts non-empty to show that a kind without an entry clears the out-parameter as
    // well as returning empty text.
    QString name = "stale";
    EXPECT_TRUE(GetVisionToolName(name, 1805).isEmpty());
    EXPECT_TRUE(name.isEmpty());
    // -4095 is a mark kind the element factory builds, yet it has no name in this table.
    EXPECT_TRUE(GetVisionToolName(name, -4095).isEmpty());
    EXPECT_EQ(GetVisionToolName(name, 1894), QString::fromUtf8("颜色识别"));
}

TEST(KindTable, CategoryAndFamilyOfKinds)
{
    struct Case {
        int kind;
        ELEM_CATEGORY category;
        MeasureFamily family;
        bool measureKind;
    };
    const Case cases[] = {
        {1894, EC_TOOL, MeasureFamily::None, true},  // colour recognition sits inside the area range
        {358, EC_TOOL, MeasureFamily::None, false},
        {622, EC_TOOL, MeasureFamily::None, false},
        {2305, EC_MEASURE, MeasureFamily::Line, true},
        {2384, EC_MEASURE, MeasureFamily::Line, true},
        {2385, EC_MEASURE, MeasureFamily::Angle, true},
        {2433, EC_MEASURE, MeasureFamily::Angle, true},
        {2434, EC_NONE, MeasureFamily::None, false},
        {1801, EC_MEASURE, MeasureFamily::Area, true},
        {1929, EC_MEASURE, MeasureFamily::Area, true},
        {1930, EC_NONE, MeasureFamily::None, false},
        {-1, EC_MARK, MeasureFamily::None, false},
        {-4096, EC_MARK, MeasureFamily::None, false},
        {-4097, EC_NONE, MeasureFamily::None, false},
        {0, EC_NONE, MeasureFamily::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ElementCategoryOf(c.kind), c.category);
        EXPECT_EQ(MeasureFamilyOf(c.kind), c.family);
        EXPECT_EQ(IsMeasureElementKind(c.kind), c.measureKind);
    }
    // The list bit follows the category: the tool 1894, the mark -4055, the area kind 1852, and 0
    // for the uncategorised 5000.
    EXPECT_EQ(ListBitOf(1894), SL_TOOL);
    EXPECT_EQ(ListBitOf(-4055), SL_MARK);
    EXPECT_EQ(ListBitOf(1852), SL_MEASURE);
    EXPECT_EQ(ListBitOf(5000), 0);
}
