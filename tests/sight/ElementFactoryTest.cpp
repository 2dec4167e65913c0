// The line, angle, area and mark factories over their kind ranges, and measuring in the sight's unit.
#include "CLineGauge.h"
#include "CSightView.h"
#include "ElementFactory.h"
#include "VisionToolKindTable.h"
#include "ZkReadings.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

const std::set<int> kLineKinds = {2306, 2307, 2308, 2309, 2310, 2311, 2312, 2313, 2314, 2315, 2316, 2317,
                                  2386, 2387, 2388, 2389};
const std::set<int> kAreaKinds = {1802, 1803, 1804, 1807, 1808, 1809, 1810, 1812, 1852,
                                  1853, 1854, 1855, 1856, 1857, 1858};
const std::set<int> kMarkKinds = {-4095, -4094, -4093, -4085, -4084, -4083, -4073, -4055};

}  // namespace

// The scan from -4200 to 2500 reaches past every kind in the three sets on both sides. A factory
// that also builds a kind left out of its set therefore fails at that kind, and one that drops a
// listed kind fails the same way.
TEST(ElementFactory, BuildsExactlyTheKindsWithAClass)
{
    int lines = 0, areas = 0, marks = 0;
    for (int kind = -4200; kind <= 2500; ++kind) {
        // Each factory result goes into a unique_ptr, so every element made is deleted within its
        // own iteration.
        std::unique_ptr<CUCObj> line(CreateLineElement(kind));
        std::unique_ptr<CUCObj> area(CreateAreaElement(kind));
        std::unique_ptr<CUCObj> mark(CreateMarkElement(kind));
        EXPECT_EQ(line != nullptr, kLineKinds.count(kind) > 0) << kind;
        EXPECT_EQ(area != nullptr, kAreaKinds.count(kind) > 0) << kind;
        EXPECT_EQ(mark != nullptr, kMarkKinds.count(kind) > 0) << kind;
        // An element that was built must report the kind it was asked for as its subclass type,
        // whichever factory made it.
        for (CUCObj* made : {line.get(), area.get(), mark.get()}) {
            if (made) {
                EXPECT_EQ(made->GetSubclassType(), kind);
            }
        }
        // Adding a bool counts 1 for each element built. Every kind is visited once, so each total
        // must equal its set's size.
        lines += line != nullptr;
        areas += area != nullptr;
        marks += mark != nullptr;
    }
    EXPECT_EQ(lines, 16);
    EXPECT_EQ(areas, 15);
    EXPECT_EQ(marks, 8);
    // These kinds lie among or near the listed area kinds but are not area elements; 1894 and 1801
    // are measure-range kinds in the kind table, yet the area factory builds neither.
    for (int kind : {1805, 1806, 1811, 1813, 1894, 2305, 1801})
        EXPECT_EQ(std::unique_ptr<CUCObj>(CreateAreaElement(kind)), nullptr) << kind;
}

TEST(ElementFactory, MeasuresInTheSightUnitAndFollowsItsChanges)
{
    CSightView view;
    // Kind 2306 is in kLineKinds, and the cast relies on the line factory building a CLineGauge
    // for it.
    auto* line = static_cast<CLineGauge*>(CreateLineElement(2306));
    line->Create(&view, "", -1, -1);
    // The points (10, 20) and (13, 24) differ by 3 and 4, so the length is 5 pixels.
    const double geometry[] = {10, 20, 13, 24};  // a 3-4-5 triangle's hypotenuse
    // The flag is true only when the fourth coordinate is set.
    for (int i = 0; i < 4; ++i)
        line->SetGeometryAt(i, geometry[i], i == 3);
    // The scale is set before the element joins the view, and unit 0 still reports pixels.
    view.GetUE()->SetScaleEx(2.0, 2.0);  // 2 mm per pixel; pixels until the unit changes
    view.AddMeasureElement(line, "", false);
    // An element added with an empty name is named ml1.
    EXPECT_EQ(line->GetName(), "ml1");
    EXPECT_NEAR(line->GetResult()->Number("length"), 5.0, 1e-9);
    // In unit 1 the same 5 pixels read 5 × 2 = 10; going back to unit 0 gives 5 again, so the
    // result follows each unit change.
    view.SetUnit(1);
    EXPECT_NEAR(line->GetResult()->Number("length"), 10.0, 1e-9);
    view.SetUnit(0);
    EXPECT_NEAR(line->GetResult()->Number("length"), 5.0, 1e-9);
}
