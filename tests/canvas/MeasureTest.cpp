// Measuring elements: readings of known geometries, units, constraints and body round trips.
#include "AngleElements.h"
#include "AreaElements.h"
#include "CUnitExchange.h"
#include "LineElements.h"
#include "ZkReadings.h"
#include "ZkStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Checks measuring elements against geometries with known answers: lengths, areas and angles of
// right triangles, arcs, circles and crossing lines, and readings scaled by a unit exchange. It
// also checks that shapes keep their constraints when a handle moves, and that each kind
// round-trips through its body and a clone. SetValues feeds a list of numbers into an element's
// geometry slots in order, and Reading looks up a named number in the element's results.
void SetValues(CCurveCal& e, std::initializer_list<double> values)
{
    int i = 0;
    for (double v : values) {
        // The third argument is true only for the last value, marking the end of the list.
        e.SetGeometryAt(i, v, i + 1 == static_cast<int>(values.size()));
        ++i;
    }
}

void SetValues(CAreaCal& e, std::initializer_list<double> values)
{
    int i = 0;
    for (double v : values) {
        e.SetGeometryAt(i, v, i + 1 == static_cast<int>(values.size()));
        ++i;
    }
}

// A missing tag yields NaN, which fails every equality and NEAR check, so an absent reading cannot
// pass.
double Reading(CUCObj& e, const char* tag) { return e.GetResult()->Number(tag, NAN); }

}  // namespace

TEST(LineElements, ThreeFourFiveTriangle)
{
    CFreeLine line;
    // (10, 10) to (13, 14) is a run of 3 and a rise of 4, so the length is 5.
    SetValues(line, {10, 10, 13, 14});
    EXPECT_DOUBLE_EQ(Reading(line, "length"), 5.0);
    EXPECT_DOUBLE_EQ(Reading(line, "dx"), 3.0);

    CPolyLine poly;
    poly.SetSegmentCount(4);
    // The points (0, 0), (3, 0), (3, 4) and back to (0, 0) trace sides 3 + 4 + 5 = 12.
    SetValues(poly, {0, 0, 3, 0, 3, 4, 0, 0});
    EXPECT_DOUBLE_EQ(Reading(poly, "length"), 12.0);

    CTriangle triangle;
    __zk_point_ pts[] = {{0, 0}, {3, 0}, {3, 4}};
    triangle.SetAdaptVertex(pts, 3);
    EXPECT_DOUBLE_EQ(Reading(triangle, "area"), 6.0);
    EXPECT_DOUBLE_EQ(Reading(triangle, "perimeter"), 12.0);

    CPerpdLine perp;
    SetValues(perp, {0, 0, 10, 0, 3, 4});
    // The point (3, 4) lies 4 above the line through (0, 0) and (10, 0).
    EXPECT_DOUBLE_EQ(Reading(perp, "length"), 4.0);
}

TEST(LineElements, ArcsCirclesAndPoints)
{
    CArcLine arc;
    SetValues(arc, {50, 50, 10, 0, 90});
    // A 90° sweep of radius 10 gives length 10·π/2 = 5π and chord 10√2.
    EXPECT_NEAR(Reading(arc, "length"), 5 * M_PI, 1e-12);
    EXPECT_NEAR(Reading(arc, "chord"), 10 * std::sqrt(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(Reading(arc, "sweep"), 90.0);

    CCircle3P circle;
    circle.SetPoint(0, {10, 0});
    circle.SetPoint(1, {0, 10});
    circle.SetPoint(2, {-10, 0});
    EXPECT_NEAR(Reading(circle, "radius"), 10.0, 1e-9);
    EXPECT_NEAR(Reading(circle, "area"), 100 * M_PI, 1e-9);
    // (20, −10) lies on the line of slope −1 through (10, 0) and (0, 10), so no circle fits and
    // the previous radius stays.
    circle.SetPoint(2, {20, -10});  // collinear with the other two: the circle stays
    EXPECT_NEAR(Reading(circle, "radius"), 10.0, 1e-9);

    CCircleDist dist;
    SetValues(dist, {0, 0, 30, 40, 5, 10});
    EXPECT_DOUBLE_EQ(Reading(dist, "length"), 50.0);
    // The centres are 50 apart, and the gap takes away 5 and 10: 50 − 5 − 10 = 35.
    EXPECT_DOUBLE_EQ(Reading(dist, "gap"), 35.0);

    CHoriLine hori;
    // The second point's y comes from the first point, not from 99, so the length is the run 8.
    SetValues(hori, {0, 5, 8, 99});
    EXPECT_DOUBLE_EQ(hori.GetPointAt(1).y, 5.0) << "a horizontal line keeps its y";
    EXPECT_DOUBLE_EQ(Reading(hori, "length"), 8.0);
}

TEST(AngleElements, AnglesBetweenLines)
{
    CAngleAny any;
    SetValues(any, {10, 0, 0, 0, 0, 10});
    EXPECT_DOUBLE_EQ(any.GetAngleValue(), 90.0);
    // With the vertex at (0, 0), the arms towards (10, 10) and (−10, 0) differ by 135°.
    SetValues(any, {10, 10, 0, 0, -10, 0});
    EXPECT_NEAR(any.GetAngleValue(), 135.0, 1e-12);

    CAngle2E two;
    SetValues(two, {0, 0, 10, 0, 0, 0, 10, 10});
    EXPECT_NEAR(two.GetAngleValue(), 45.0, 1e-12);
    CAngle1E one;
    SetValues(one, {0, 0, 0, -5});
    EXPECT_DOUBLE_EQ(one.GetAngleValue(), 270.0);

    CCrossLine cross;
    SetValues(cross, {0, 0, 10, 10, 0, 10, 10, 0});
    const ZkReadings::Reading* at = cross.GetResult()->Find("cross");
    ASSERT_NE(at, nullptr);
    // The diagonals of the 10×10 square cross at (5, 5), at right angles.
    EXPECT_NEAR(at->numbers[0], 5.0, 1e-12);
    EXPECT_NEAR(Reading(cross, "angle"), 90.0, 1e-12);
    SetValues(cross, {0, 0, 10, 0, 0, 5, 10, 5});
    EXPECT_EQ(cross.GetResult()->Find("cross"), nullptr) << "parallel lines do not cross";
}

TEST(MeasureElements, ReadingsFollowTheUnitExchange)
{
    CUnitExchange ue;
    ue.SetUnit(1);
    ue.SetScaleEx(0.1, 0.1);
    CFreeLine line;
    line.SetUnitExchange(&ue);
    SetValues(line, {0, 0, 30, 40});
    // Scale 0.1 turns the 50-pixel length into 5.0, printed with three decimals and the unit.
    EXPECT_NEAR(Reading(line, "length"), 5.0, 1e-12);
    EXPECT_EQ(line.ToString(), "5.000 mm");

    CRectMv rect;
    rect.SetUnitExchange(&ue);
    SetValues(rect, {0, 0, 100, 50});
    // Area scales by 0.1 × 0.1, so 5000 square pixels reads as 50; after the switch to unit 0,
    // Calculate recomputes it as 5000.
    EXPECT_NEAR(Reading(rect, "area"), 50.0, 1e-9);
    ue.SetUnit(0);
    rect.Calculate();
    EXPECT_NEAR(Reading(rect, "area"), 5000.0, 1e-9);

    CAngleAny angle;
    angle.SetUnitExchange(&ue);
    ue.SetUnit(2);
    SetValues(angle, {10, 0, 0, 0, 0, 10});
    EXPECT_DOUBLE_EQ(angle.GetAngleValue(), 90.0) << "angles ignore the unit";
}

TEST(AreaElements, ConstrainedShapesStayTheirShape)
{
    CSquare square;
    // Area 100 means the side is the run 10, not the distance √116 to (10, 4).
    SetValues(square, {0, 0, 10, 4});
    EXPECT_DOUBLE_EQ(Reading(square, "area"), 100.0);

    CPolygon6E hexagon;
    // Handle 0 moves 20 to the right; afterwards each side must still equal the reported side, and
    // the area must match a regular hexagon's 3√3/2·s².
    hexagon.MoveHandle(0, {hexagon.GetHandlePos(0).x + 20, hexagon.GetHandlePos(0).y});
    const double side = Reading(hexagon, "side");
    for (int i = 0; i < 6; ++i) {
        const __zk_point_f64_ a = hexagon.GetHandlePos(i), b = hexagon.GetHandlePos((i + 1) % 6);
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), side, 1e-9);
    }
    EXPECT_NEAR(Reading(hexagon, "area"), 3 * std::sqrt(3.0) / 2 * side * side, 1e-6);

    CRectAny rect;
    SetValues(rect, {0, 0, 10, 0, 10, 5, 0, 5});
    // Dragging corner 2 from (10, 5) to (12, 7) keeps the width at 10 but gives height 7, so the
    // shape stays a rectangle instead of following the x move.
    rect.MoveHandle(2, {12, 7});
    EXPECT_NEAR(Reading(rect, "width"), 10.0, 1e-9);
    EXPECT_NEAR(Reading(rect, "height"), 7.0, 1e-9);
}

TEST(MeasureElements, EveryKindRoundTripsThroughItsBodyAndClone)
{
    const std::vector<std::function<CUCObj*()>> makers = {
        [] { return new CFreeLine; },  [] { return new CHoriLine; },   [] { return new CVertLine; },
        [] { return new CStarLine; },  [] { return new CRakeLine; },   [] { return new CPolyLine; },
        [] { return new CPerpdLine; }, [] { return new CCrossLine; },  [] { return new CCoCircle; },
        [] { return new CArcLine; },   [] { return new CCircleDist; }, [] { return new CPointAny; },
        [] { return new CAngleAny; },  [] { return new CAngle2E; },    [] { return new CAngle1E; },
        [] { return new CAngleArc; },  [] { return new CRectMv; },     [] { return new CSquare; },
        [] { return new CTriangleEq; }, [] { return new CTriangle; },  [] { return new CRectAny; },
        [] { return new CPolygon5E; }, [] { return new CPolygon6E; },  [] { return new CFreePolygon; },
        [] { return new CCircle; },    [] { return new CCircle3P; },   [] { return new CCircle2P; },
        [] { return new CSector; },    [] { return new CEllipse; },    [] { return new CAnnulus; },
        [] { return new CRing; },
    };
    for (const auto& make : makers) {
        std::unique_ptr<CUCObj> element(make());
        element->Create(nullptr, "e1", -1, -1);
        // Readings must exist straight after Create, before any geometry is set.
        EXPECT_GT(zrdGetCount(element->GetResult()), 0) << "readings from creation on: " << element->GetSubclassType();
        element->Move(7, 3);
        ZkMemoryStream s;
        ASSERT_TRUE(element->Serialize(&s, 0)) << element->GetSubclassType();
        std::unique_ptr<CUCObj> back(make());
        ASSERT_TRUE(back->Serialize(&s, 1)) << element->GetSubclassType();
        EXPECT_EQ(back->GetCurRect(), element->GetCurRect()) << element->GetSubclassType();
        EXPECT_EQ(back->GetName(), "e1");
        const ZkReadings* a = element->GetResult();
        const ZkReadings* b = back->GetResult();
        // Only the number of readings is compared, not their values.
        ASSERT_EQ(zrdGetCount(a), zrdGetCount(b)) << element->GetSubclassType();
        std::unique_ptr<CUCObj> copy(element->Clone(nullptr));
        EXPECT_EQ(copy->GetSubclassType(), element->GetSubclassType());
        EXPECT_EQ(copy->GetCurRect(), element->GetCurRect());
    }
}
