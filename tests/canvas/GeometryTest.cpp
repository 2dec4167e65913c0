// Rectangle, angle and circle helpers of the canvas value types.
#include "ZkTypes.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the free geometry helpers against hand-worked values: direction angles, the circle
// through three points, rectangle size, containment, centre and ordering, proportional fitting,
// point-in-polygon and box corners.
TEST(Geometry, NormalAngleCoversEveryQuadrantInDegreesAndRadians)
{
    struct Case { double dy, dx, degrees; };
    // Each case is rise, run and expected degrees, measured from +x towards +y into 0 to 360, so
    // (-1, 1) gives 315 and (0, 0) gives 0.
    const Case cases[] = {{0, 1, 0}, {1, 1, 45}, {1, 0, 90}, {0, -1, 180}, {-1, 0, 270}, {-1, 1, 315}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(zkGetNormalAngle(c.dy, c.dx, 1), c.degrees, 1e-9) << c.dy << "," << c.dx;
        EXPECT_NEAR(zkGetNormalAngle(c.dy, c.dx, 0), c.degrees * M_PI / 180.0, 1e-9);
    }
    // a tiny negative angle must not round up to 360
    EXPECT_LT(zkGetNormalAngle(-1e-18, 1.0, 1), 360.0);
}

TEST(Geometry, ArcCentreThroughThreePointsAndCollinearRefusal)
{
    double cx = 0, cy = 0, r = 0;
    ASSERT_EQ(zkCalcArcCenter64({10, 0}, {0, 10}, {-10, 0}, &cx, &cy, &r), 1);
    EXPECT_NEAR(cx, 0.0, 1e-12);
    EXPECT_NEAR(cy, 0.0, 1e-12);
    EXPECT_NEAR(r, 10.0, 1e-12);
    // Collinear points and a repeated point have no unique circle, and both return 0.
    EXPECT_EQ(zkCalcArcCenter64({0, 0}, {1, 1}, {2, 2}, &cx, &cy, &r), 0);
    EXPECT_EQ(zkCalcArcCenter64({5, 5}, {5, 5}, {9, 1}, &cx, &cy, &r), 0);
}

TEST(Geometry, RectangleHelpers)
{
    const __zk_rect r{10, 20, 110, 70};
    EXPECT_EQ(zkGetRectSize(r, 0).width, 100);
    // Flag 1 counts both edge columns: 110 − 10 + 1 = 101.
    EXPECT_EQ(zkGetRectSize(r, 1).width, 101);
    EXPECT_EQ(zkgGetRectWidth(r), 101);
    EXPECT_TRUE(zkgIsSubRect({0, 0, 719, 575}, r));
    EXPECT_FALSE(zkgIsSubRect({0, 0, 100, 575}, r));
    EXPECT_EQ(zkgGetCenterPoint(r), (__zk_point_{60, 45}));
    // (−3 + 0) / 2 = −1.5 comes out as −2, so the centre rounds down, not toward zero.
    EXPECT_EQ(zkgGetCenterPoint({-3, -3, 0, 0}), (__zk_point_{-2, -2}));
    EXPECT_EQ(zkgNormalizeRect({5, 9, 1, 2}), (__zk_rect{1, 2, 5, 9}));
}

TEST(Geometry, FitRectKeepsProportionsAndPointInPolygon)
{
    double scale = 0;
    EXPECT_EQ(zkgFitRect(640, 480, {0, 0, 160, 120}, 0, &scale), (__zk_rect{0, 0, 160, 120}));
    EXPECT_DOUBLE_EQ(scale, 0.25);
    // Mode 0 scales 100×50 by 7.2 to 720×360 and centres it vertically: top (576 − 360) / 2 = 108,
    // bottom 468.
    EXPECT_EQ(zkgFitRect(100, 50, {0, 0, 720, 576}, 0, &scale), (__zk_rect{0, 108, 720, 468}));
    EXPECT_EQ(zkgFitRect(100, 50, {0, 0, 720, 576}, 1, &scale), (__zk_rect{310, 263, 410, 313}));
    EXPECT_DOUBLE_EQ(scale, 1.0) << "mode 1 never enlarges";
    EXPECT_EQ(zkgFitRect(0, 50, {0, 0, 10, 10}, 0, &scale), (__zk_rect{0, 0, 10, 10}));

    const __zk_point_f64_ square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(zkIsPointInPolygon({5, 5}, square, 4));
    EXPECT_FALSE(zkIsPointInPolygon({15, 5}, square, 4));
    // Two vertices enclose nothing.
    EXPECT_FALSE(zkIsPointInPolygon({5, 5}, square, 2));

    __zk_point_f64_ corners[4];
    zkBoxVertex({10, 10, 4, 2, 90}, corners);
    EXPECT_NEAR(corners[0].x, 12.0, 1e-9);
    EXPECT_NEAR(corners[0].y, 6.0, 1e-9);
}
