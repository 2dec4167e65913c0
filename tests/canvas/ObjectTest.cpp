// Canvas objects: alignment, body stream, clones, area shapes and readings records.
#include "CCurveCal.h"
#include "CDiskHelper.h"
#include "TestObjects.h"
#include "ZkReadings.h"
#include "ZkStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A concrete curve of kind 1001; Clone copies it through the protected copy constructor and passes
// that copy, with the delegate, to FinishClone.
class TestCurve : public CCurveCal {
public:
    explicit TestCurve(int type) : CCurveCal(1001, type) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new TestCurve(*this), delegate); }

protected:
    TestCurve(const TestCurve&) = default;
};

}  // namespace

TEST(CanvasObject, AlignmentNeverAccumulatesAndEndsWhereItBegan)
{
    TestBox box;
    box.SetClientRect(100, 100, 40, 20);
    // Each cycle gives the same rectangle, so every Offset applies to the unaligned shape and not
    // to the last result: 100 + 10.5 puts the left edge at 110.5 and the right at 150.5, bounded
    // by 110 and 151.
    for (int cycle = 0; cycle < 3; ++cycle) {
        box.BeginAlign();
        box.Offset(10.5, -5.0, 0);
        box.EndAlign(0);
        // the area keeps the exact offset; its bounding rectangle covers the half pixel
        EXPECT_EQ(box.GetCurRect(), (__zk_rect{110, 95, 151, 115})) << "cycle " << cycle;
    }
    box.BeginAlign();
    box.EndAlign(0);
    EXPECT_EQ(box.GetCurRect(), (__zk_rect{100, 100, 140, 120})) << "Begin then End returns to the unaligned shape";
    EXPECT_FALSE(box.IsAligned());

    // a quarter turn about the rectangle's own centre keeps the centre and marks the object turned
    box.BeginAlign();
    // The centre of 100..140 by 100..120 is 120, 110; turning the 40 x 20 rectangle by 90 degrees
    // there gives 20 x 40, that is 110..130 by 90..130.
    box.Unbias(120, 110, 90);
    box.EndAlign(0);
    EXPECT_TRUE(box.GetStyle() & ZOS_ROTATED);
    EXPECT_NEAR(box.GetAngle(), 90.0, 1e-9);
    EXPECT_EQ(box.GetCurRect(), (__zk_rect{110, 90, 130, 130}));
    box.BeginAlign();
    box.EndAlign(0);
    EXPECT_FALSE(box.GetStyle() & ZOS_ROTATED);
}

TEST(CanvasObject, TurningACurveMovesItsPointsAboutTheCentre)
{
    TestCurve line(ZCT_LINE);
    // The four values are read as the points 10, 0 and 20, 0; only the last call passes 1 as its
    // third argument.
    line.SetGeometryAt(0, 10, 0);
    line.SetGeometryAt(1, 0, 0);
    line.SetGeometryAt(2, 20, 0);
    line.SetGeometryAt(3, 0, 1);
    line.BeginAlign();
    // A positive 90 degrees about the origin carries 10, 0 to 0, 10 and 20, 0 to 0, 20, turning +x
    // toward +y.
    line.Unbias(0, 0, 90);
    line.EndAlign(0);
    EXPECT_NEAR(line.GetPointAt(0).x, 0.0, 1e-9);
    EXPECT_NEAR(line.GetPointAt(0).y, 10.0, 1e-9);
    EXPECT_NEAR(line.GetPointAt(1).y, 20.0, 1e-9);
}

TEST(CanvasObject, BodyRoundTripsAndCorruptBodiesFail)
{
    TestBox box;
    box.SetName("blob1");
    box.SetCaption("物体");
    box.SetShape(ZPK_ELLIPSE);
    box.SetGeometryAt(4, 30.0, 1);
    box.SetBodyColor(zkRgba(1, 2, 3, 4));
    box.SetLineWidth(3);
    ZkMemoryStream s;
    // Mode 0 writes the body; mode 1 reads it back.
    ASSERT_TRUE(box.Serialize(&s, 0));

    TestBox back;
    ASSERT_TRUE(back.Serialize(&s, 1));
    EXPECT_EQ(back.GetName(), "blob1");
    EXPECT_EQ(back.GetCaption(), "物体");
    EXPECT_EQ(back.GetShape(), ZPK_ELLIPSE);
    EXPECT_EQ(back.GetGeometryAt(4), 30.0);
    EXPECT_EQ(back.GetBodyColor(), zkRgba(1, 2, 3, 4));
    EXPECT_EQ(back.GetLineWidth(), 3);
    EXPECT_EQ(back.GetCurRect(), box.GetCurRect());

    // Kind 1002 does not match the tag 1000 that box wrote, so reading fails.
    TestBox otherKind(1002);
    s.Rewind();
    EXPECT_FALSE(otherKind.Serialize(&s, 1)) << "the object tag is the kind";
    const std::vector<std::uint8_t>& bytes = s.Bytes();
    // Every seventh prefix, up to one byte short of the whole body, is read, and each must fail.
    for (std::size_t n = 0; n + 1 < bytes.size(); n += 7) {
        ZkMemoryStream cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        TestBox partial;
        EXPECT_FALSE(partial.Serialize(&cut, 1)) << n;
    }
}

TEST(CanvasObject, CloneIsIndependentAndUnbound)
{
    RecordingView view;
    TestBox box;
    box.Create(&view, "a", -1, -1);
    box.SetSelectState(ZSS_SINGLE);
    // Cloned with no delegate, the copy is unbound, and moving it must leave the original at left
    // 0.
    std::unique_ptr<CUCObj> copy(box.Clone(nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSubclassType(), 1000);
    EXPECT_EQ(copy->GetName(), "a");
    EXPECT_EQ(copy->GetDelegate(), nullptr);
    copy->Move(5, 5);
    EXPECT_EQ(box.GetCurRect().left, 0);
}

TEST(AreaCal, AreasAndContainmentPerShape)
{
    struct Case {
        int shape;
        std::vector<double> geometry;
        double area;
        __zk_point_f64_ inside, outside;
    };
    // Worked numbers: the circle of radius 10 holds 7, 7 (about 9.9 out) but not 8, 8 (about
    // 11.3); the annulus 5..10 gives pi(100 - 25); the 10 x 5 ellipse turned 90 degrees stands
    // upright, so 0, 9 is inside and 9, 0 outside; the sector is a quarter and the 0..180 torus
    // half of its full shape.
    const Case cases[] = {
        {ZPK_RECT, {0, 0, 10, 20}, 200.0, {5, 5}, {11, 5}},
        {ZPK_CIRCLE, {0, 0, 10, 10}, M_PI * 100, {7, 7}, {8, 8}},
        {ZPK_ANNULUS, {0, 0, 5, 10}, M_PI * 75, {7, 0}, {2, 0}},
        {ZPK_ELLIPSE, {0, 0, 10, 5, 90}, M_PI * 50, {0, 9}, {9, 0}},
        {ZPK_SECTOR, {0, 0, 10, 0, 90}, M_PI * 25, {3, 3}, {-3, 3}},
        {ZPK_TORUS, {0, 0, 5, 10, 0, 180}, M_PI * 75 / 2, {0, 7}, {0, -7}},
    };
    for (const Case& c : cases) {
        TestBox area;
        area.SetShape(c.shape);
        for (std::size_t i = 0; i < c.geometry.size(); ++i)
            area.SetGeometryAt(static_cast<int>(i), c.geometry[i], i + 1 == c.geometry.size());
        EXPECT_NEAR(area.Area(), c.area, 1e-9) << c.shape;
        EXPECT_TRUE(area.Contains(c.inside)) << c.shape;
        EXPECT_FALSE(area.Contains(c.outside)) << c.shape;
        EXPECT_EQ(zpkGetType(area.GetHandle()), c.shape);
    }
    TestBox polygon;
    const __zk_point_ pts[] = {{0, 0}, {4, 0}, {4, 3}};
    // The 4 x 3 right triangle has area 6; its hypotenuse runs y = 0.75x, so 1, 2 lies above it
    // and 3, 1 below.
    polygon.SetAdaptVertex(pts, 3);
    EXPECT_EQ(polygon.GetShape(), ZPK_POLYGON);
    EXPECT_DOUBLE_EQ(polygon.Area(), 6.0);
    EXPECT_TRUE(polygon.Contains({3, 1}));
    EXPECT_FALSE(polygon.Contains({1, 2}));
    polygon.SetAdaptVertex(pts, 2);
    // Two points are refused, so the three earlier vertices stay as six geometry values.
    EXPECT_EQ(polygon.GetGeometryCount(), 6) << "fewer than three vertices are refused";
}

TEST(AreaCal, ShotCutsTheImageUnderTheAreaClippedToTheImage)
{
    ZkImage image = zkCreateImage(RIT_GRAY, 20, 10);
    zkiGetData(image)[5 * zkiGetWidthStep(image) + 18] = 77;
    TestBox area;
    // The area 15..45 by 3..33 is clipped to the 20 x 10 image, leaving 5 x 7 from 15, 3; the
    // marked pixel at 18, 5 lands at 3, 2 in the shot.
    area.SetClientRect(15, 3, 30, 30);
    area.Shot(image);
    ASSERT_NE(area.GetImage(), nullptr);
    EXPECT_EQ(zkiGetWidth(area.GetImage()), 5);
    EXPECT_EQ(zkiGetHeight(area.GetImage()), 7);
    EXPECT_EQ(zkiGetData(area.GetImage())[2 * zkiGetWidthStep(area.GetImage()) + 3], 77);
    area.SetClientRect(100, 100, 5, 5);
    area.Shot(image);
    EXPECT_EQ(area.GetImage(), nullptr);
    zkDestroyImage(image);
}

TEST(Readings, RecordAccessors)
{
    ZkReadings r;
    r.SetReal("length", 5.0);
    r.SetText("code", "AB12");
    r.SetPoints("cross", {1.0, 2.0, 3.0, 4.0});
    // Setting a tag again replaces its value in place: the count stays 3 and index 0 still reads
    // length, now 6.
    r.SetReal("length", 6.0);
    ASSERT_EQ(zrdGetCount(&r), 3);
    EXPECT_STREQ(zrdGetTag(&r, 0), "length");
    EXPECT_EQ(zrdGetType(&r, 2), ZRD_POINT);
    EXPECT_EQ(zrdGetElemCount(&r, 2), 2);
    double v = 0;
    EXPECT_EQ(zrdGetElemValue(&r, 0, 0, &v, sizeof v), static_cast<int>(sizeof v));
    EXPECT_EQ(v, 6.0);
    char text[3];
    // "AB12" does not fit in three bytes, so nothing is copied and 0 is returned.
    EXPECT_EQ(zrdGetElemValue(&r, 1, 0, text, sizeof text), 0) << "a short buffer gets nothing";
    EXPECT_EQ(zrdGetTag(&r, 3), nullptr);
    EXPECT_EQ(zrdGetCount(nullptr), 0);

    TestBox box;
    int error = 0;
    // Inspect on the plain box yields 0 with error -8, yet a result record still exists.
    EXPECT_EQ(box.Inspect(&error), 0) << "a caliber that cannot inspect never passes";
    EXPECT_EQ(error, -8);
    EXPECT_NE(box.GetResult(), nullptr);
}
