// Tests of pen and brush state: dash patterns, widths, the brush constructor, hatch masks, fills.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "CurrentContextGuard.h"
#include "GraphObject.h"
#include "HatchMask.h"
#include "PenBrush.h"
#include "Stroke.h"
#include "Z3dContext.h"
#include "VorligTestSupport.h"

using namespace vorligtest;

// Only the low 16 bits of the style count in these cases: 0x70001 acts as 1, 0x10000 as 0 (no
// dash), 0x80000003 as 3; 4 and -1 give a solid line.
TEST(VorligPen, StyleLowBitsPickTheDashPattern)
{
    const std::vector<std::pair<int, uint16_t>> cases = {
        {0, 0}, {1, 0xCCCC}, {2, 0xF99F}, {3, 0xE667}, {4, 0xFFFF}, {-1, 0xFFFF},
        {0x70001, 0xCCCC}, {0x10000, 0}, {static_cast<int>(0x80000003u), 0xE667}};
    for (const auto& [style, pattern] : cases) EXPECT_EQ(PenStipplePattern(style), pattern) << std::hex << style;
}

// An even spacing rises to the next odd and the result is held to 3..65: 4 gives 5, 64 and 100
// give 65, 1 and -8 give 3.
TEST(VorligBrush, ConstructorMakesAnOddSpacingFrom3To65)
{
    const std::vector<std::pair<int, int>> cases = {{4, 5}, {100, 65}, {1, 3}, {-8, 3}, {9, 9}, {64, 65}, {3, 3}};
    for (const auto& [given, spacing] : cases) EXPECT_EQ(MakeBrush(given, 2, 0).spacing, spacing) << given;
}

TEST(VorligHatch, MasksSetTheirPatternCells)
{
    using Rule = bool (*)(int x, int y, int s);
    struct Case { int code; int spacing; Rule rule; };
    // Each code's expected rule for cell (x, y) at spacing s: 1 and 4 opposite diagonals, 3 both,
    // 5 rows, 6 columns, 2 a grid, 7 the grid's crossings, 0 and 8 nothing.
    const std::vector<Case> cases = {
        {1, 5, [](int x, int y, int s) { return (x - y + 31) % s == 0; }},
        {4, 5, [](int x, int y, int s) { return (x + y - 31 + 32) % s == 0; }},
        {3, 7, [](int x, int y, int s) { return (x - y + 31) % s == 0 || (x + y + 1) % s == 0; }},
        {5, 9, [](int, int y, int s) { return y % s == 0; }},
        {6, 9, [](int x, int, int s) { return x % s == 0; }},
        {2, 4, [](int x, int y, int s) { return x % s == 0 || y % s == 0; }},
        {7, 9, [](int x, int y, int s) { return x % s == 0 && y % s == 0; }},
        {0, 9, [](int, int, int) { return false; }},
        {8, 9, [](int, int, int) { return false; }},
    };
    for (const Case& c : cases) {
        HatchMask mask;
        // All cells start set, so with true as last argument a cell the rule leaves clear shows
        // the build cleared it.
        mask.fill(0xFF);
        BuildHatchMask(mask, c.code, c.spacing, true);
        int set = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                EXPECT_EQ(HatchCell(mask, x, y), c.rule(x, y, c.spacing)) << "code " << c.code << " at " << x << "," << y;
                set += HatchCell(mask, x, y);
            }
        }
        if (c.code == 7) {
            EXPECT_EQ(set, 16);  // x and y in {0, 9, 18, 27}
        }
    }
    // With false, set bits are kept: the preset (7, 5) survives beside the added column 31, and
    // its neighbour (6, 5) stays clear.
    HatchMask kept{};
    kept[5 * 4] = 0x80;  // cell (7, 5)
    BuildHatchMask(kept, 6, 31, false);
    EXPECT_TRUE(HatchCell(kept, 7, 5));
    EXPECT_TRUE(HatchCell(kept, 31, 3));
    EXPECT_FALSE(HatchCell(kept, 6, 5));
}

using VorligPenState = OffscreenTest;

TEST_F(VorligPenState, DashedPenOfWidthZeroUsesTheThinnestLineAndFactorOne)
{
    struct Case { Z3dPen pen; bool stipple; int pattern; int factor; };
    // Width 0 takes the smallest supported line width with factor 1, the width-4 pen expects
    // factor 4, and style 0 leaves stippling off.
    const std::vector<Case> cases = {
        {{0, 0, 1}, true, 0xCCCC, 1},
        {{4, 0, 0x50002}, true, 0xF99F, 4},
        {{2, 0, 0}, false, 0, 0},
    };
    // Makes the context's GL context current so its state can be queried directly.
    CurrentContextGuard guard(*m_ctx);
    ASSERT_TRUE(guard.Ok());
    GLfloat range[2];
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    for (const Case& c : cases) {
        const double xyz[6] = {0, 0, 0, 1, 1, 1};
        // Two points as one segment; the object's prepare display list sets the pen state read
        // back below.
        GraphObjectPtr object = BuildPoints(*m_ctx, c.pen, kShapeSegments, xyz, 2);
        ASSERT_TRUE(object);
        // Push and pop keep one case's pen state from carrying into the next.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glCallList(object->prepare);
        GLfloat width = 0;
        GLint pattern = 0;
        GLint factor = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
        glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
        EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE, c.stipple) << c.pen.style;
        EXPECT_EQ(glIsEnabled(GL_LINE_SMOOTH), GL_TRUE);
        EXPECT_EQ(width, c.pen.width == 0 ? range[0] : float(c.pen.width));
        if (c.stipple) {
            EXPECT_EQ(pattern, c.pattern);
            EXPECT_EQ(factor, c.factor);
        }
        glPopAttrib();
    }
}

// The shapes no export builds yet, drawn from a fixture of points onto the pixels they must cover.
TEST_F(VorligPenState, EveryShapeKindCoversItsPixels)
{
    struct Case { int shape; std::vector<std::array<int, 2>> points; std::vector<std::array<int, 2>> lit, dark; };
    // The closed polyline's (35, 35) lies on the closing edge while (50, 20) inside stays dark;
    // the strip's (50, 55) needs its second triangle.
    const std::vector<Case> cases = {
        {kShapePolyline, {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}, {60, 10}, {70, 10}, {80, 10}, {90, 10}, {90, 40}},
         {{15, 10}, {45, 10}, {75, 10}, {85, 10}, {90, 25}}, {{50, 25}}},
        {kShapeClosedPolyline, {{10, 10}, {60, 10}, {60, 60}}, {{35, 10}, {60, 35}, {35, 35}}, {{50, 20}}},
        {kShapePolygon, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}, {{35, 35}, {12, 58}}, {{70, 70}}},
        {kShapeRectangle, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}, {{35, 35}}, {{70, 35}}},
        {kShapeTriangleFan, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}, {{50, 20}, {20, 50}}, {{70, 70}}},
        {kShapeTriangleStrip, {{10, 10}, {60, 10}, {10, 60}, {60, 60}}, {{50, 20}, {20, 50}, {50, 55}}, {{70, 70}}},
        {kShapeTriangles, {{10, 10}, {60, 10}, {10, 60}}, {{20, 20}}, {{55, 55}}},
    };
    // Lines take this yellow pen, fills the cyan brush.
    Z3dPen pen{3, Rgb(255, 255, 0), 0};
    Z3dBrush brush = MakeBrush(9, 0, Rgb(0, 255, 255));
    z3dSelectBrush(m_ctx, &brush);
    for (const Case& c : cases) {
        std::vector<double> xyz;
        for (const auto& p : c.points) xyz.insert(xyz.end(), {WorldOf(p[0]), WorldOf(p[1]), 0});
        Z3dStroke* stroke = z3dDrawPoint(m_ctx, 0, 0, 0, nullptr);  // a stroke to hold the fixture
        ASSERT_NE(stroke, nullptr);
        {
            // Scoped so the GL context is released before FlushAndRead.
            CurrentContextGuard guard(*m_ctx);
            GraphObjectPtr object = BuildPoints(*m_ctx, pen, c.shape, xyz.data(), static_cast<int>(c.points.size()));
            ASSERT_TRUE(object);
            // StrokeReset leaves one object slot; release() keeps object from freeing the build,
            // which the stroke holds until the clear below.
            StrokeReset(*stroke, 1);
            stroke->pObjArray[0] = object.release();
        }
        const Frame frame = FlushAndRead();
        // Relies on every fill kind being numbered at or above kShapePolygon.
        const uint32_t colour = c.shape >= kShapePolygon ? brush.color : pen.color;  // fills take the brush
        for (const auto& p : c.lit)
            EXPECT_TRUE(ShowsColour(frame.At(p[0], p[1]), colour)) << "shape " << c.shape << " at " << p[0] << "," << p[1];
        for (const auto& p : c.dark)
            EXPECT_TRUE(ShowsColour(frame.At(p[0], p[1]), 0)) << "shape " << c.shape << " at " << p[0] << "," << p[1];
        // Each case starts again on an empty, black frame.
        EXPECT_NE(z3dClear(m_ctx, -1, 0), 0);
    }
}
