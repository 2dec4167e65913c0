// Tests of drawing, stroke order, replacement, clearing and hiding, checked on the read-back pixels.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Stroke.h"
#include "Z3dContext.h"
#include "VorligTestSupport.h"

using namespace vorligtest;

namespace {

// Packed by Rgb from the test support; ShowsColour matches read-back pixels against these, with 0
// for the unlit black background.
constexpr uint32_t kRed = Rgb(255, 0, 0);
constexpr uint32_t kGreen = Rgb(0, 255, 0);
constexpr uint32_t kBlue = Rgb(0, 0, 255);

using Centres = std::vector<std::array<int, 2>>;

// Pixel centres (x, y) for x from fromX to toX inclusive, empty if fromX > toX; Row(20, 10, 40)
// gives the 31 pixels of a segment from x 10 to 40.
Centres Row(int y, int fromX, int toX)
{
    Centres centres;
    for (int x = fromX; x <= toX; ++x) centres.push_back({x, y});
    return centres;
}

}  // namespace

class VorligDraw : public OffscreenTest {
protected:
    // Walks the stroke list from First to End and collects each stroke's layer, so tests can check
    // the order strokes are kept in.
    std::vector<int> Layers()
    {
        std::vector<int> layers;
        for (auto item = m_ctx->strokes.First(); item != m_ctx->strokes.End(); ++item) layers.push_back((*item)->layer);
        return layers;
    }
    // Selects the pen and draws at the world position of pixel centre (px, py), z 0; the null last
    // argument asks for a new stroke, which is returned, or null on refusal.
    Z3dStroke* Point(int px, int py, Z3dPen& pen)
    {
        z3dSelectPen(m_ctx, &pen);
        return z3dDrawPoint(m_ctx, WorldOf(px), WorldOf(py), 0, nullptr);
    }
};

TEST_F(VorligDraw, PointSegmentAndCloudShowInThePenColourOnBlack)
{
    Z3dPen dot{5, kRed, 0};
    Z3dPen line{3, kGreen, 0};
    Z3dPen cloud{5, kBlue, 0};
    ASSERT_NE(Point(50, 50, dot), nullptr);
    z3dSelectPen(m_ctx, &line);
    // The endpoints differ in z, 7 to -7, yet the segment must be lit at x 14, 25 and 36.
    ASSERT_NE(z3dDrawLine(m_ctx, WorldOf(10), WorldOf(20), 7, WorldOf(40), WorldOf(20), -7, nullptr), nullptr);
    z3dSelectPen(m_ctx, &cloud);
    const double xyz[9] = {WorldOf(70), WorldOf(80), 0, WorldOf(80), WorldOf(80), 1, WorldOf(90), WorldOf(80), 2};
    ASSERT_NE(z3dDrawCloud(m_ctx, xyz, 3, nullptr), nullptr);

    const Frame frame = FlushAndRead();
    EXPECT_TRUE(ShowsColour(frame.At(50, 50), kRed));
    for (int x : {14, 25, 36}) EXPECT_TRUE(ShowsColour(frame.At(x, 20), kGreen)) << x;
    for (int x : {70, 80, 90}) EXPECT_TRUE(ShowsColour(frame.At(x, 80), kBlue)) << x;
    EXPECT_TRUE(ShowsColour(frame.At(75, 80), 0));  // cloud points are not joined
    // Every pixel of the segment plus the dot and cloud centres; beyond 3 pixels of them, enough
    // for the 5- and 3-pixel pens, all must be black.
    Centres lit = Row(20, 10, 40);
    lit.insert(lit.end(), {{50, 50}, {70, 80}, {80, 80}, {90, 80}});
    EXPECT_TRUE(frame.BlackOutside(lit, 3));
}

TEST_F(VorligDraw, EveryLineAndCloudVariantDraws)
{
    Z3dPen pen{3, kGreen, 0};
    z3dSelectPen(m_ctx, &pen);
    auto y = [](int row) { return WorldOf(row); };
    auto i = [](int pixel) { return static_cast<int>(WorldOf(pixel)); };  // pixel centres are whole here
    // Each variant draws a segment or two-point cloud from x 10 to 30 on the given row, E2 and the
    // float cloud in floats, E3 and the int cloud in ints.
    const std::vector<std::function<Z3dStroke*(int)>> variants = {
        [&](int r) { return z3dDrawLine(m_ctx, y(10), y(r), 0, y(30), y(r), 0, nullptr); },
        [&](int r) { return z3dDrawLineE1(m_ctx, y(10), y(r), 0, y(30), y(r), 0, nullptr); },
        [&](int r) {
            return z3dDrawLineE2(m_ctx, float(y(10)), float(y(r)), 0.f, float(y(30)), float(y(r)), 0.f, nullptr);
        },
        [&](int r) { return z3dDrawLineE3(m_ctx, i(10), i(r), 0, i(30), i(r), 0, nullptr); },
        [&](int r) {
            const double xyz[6] = {y(10), y(r), 0, y(30), y(r), 0};
            return z3dDrawCloud(m_ctx, xyz, 2, nullptr);
        },
        [&](int r) {
            const float xyz[6] = {float(y(10)), float(y(r)), 0, float(y(30)), float(y(r)), 0};
            return z3dDrawCloudE1(m_ctx, xyz, 2, nullptr);
        },
        [&](int r) {
            const int xyz[6] = {i(10), i(r), 0, i(30), i(r), 0};
            return z3dDrawCloudE2(m_ctx, xyz, 2, nullptr);
        },
    };
    // Variant v goes on row 10 + 10v, rows 10 to 70, and the streamed v names any refused one.
    for (size_t v = 0; v < variants.size(); ++v) ASSERT_NE(variants[v](10 + 10 * static_cast<int>(v)), nullptr) << v;

    const Frame frame = FlushAndRead();
    for (size_t v = 0; v < variants.size(); ++v) {
        const int row = 10 + 10 * static_cast<int>(v);
        // Variants 0 to 3 are segments and 4 to 6 clouds; the cloud on row 50 must be green at x
        // 10 and 30 and black at 20.
        const bool segment = v < 4;
        const int inset = segment ? 2 : 0;  // a smooth segment's end pixel is only half covered
        EXPECT_TRUE(ShowsColour(frame.At(10 + inset, row), kGreen)) << v;
        EXPECT_TRUE(ShowsColour(frame.At(30 - inset, row), kGreen)) << v;
        EXPECT_EQ(ShowsColour(frame.At(20, row), kGreen), segment) << v;  // segments join, clouds do not
    }
}

TEST_F(VorligDraw, LaterStrokesPaintOverAndAReturnedStrokeIsRedrawnInPlace)
{
    Z3dPen red{3, kRed, 0};
    Z3dPen blue{3, kBlue, 0};
    z3dSelectPen(m_ctx, &red);
    // The red row-50 line and the blue column-50 line cross at (50, 50), where the later blue
    // stroke must show.
    Z3dStroke* first = z3dDrawLine(m_ctx, WorldOf(10), WorldOf(50), 0, WorldOf(90), WorldOf(50), 0, nullptr);
    z3dSelectPen(m_ctx, &blue);
    Z3dStroke* second = z3dDrawLine(m_ctx, WorldOf(50), WorldOf(10), 0, WorldOf(50), WorldOf(90), 0, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(ShowsColour(FlushAndRead().At(50, 50), kBlue));

    z3dSelectPen(m_ctx, &red);
    // An existing stroke as last argument is redrawn: the same handle returns, the count stays 2
    // and it keeps its place before the blue one, so the crossing stays blue.
    EXPECT_EQ(z3dDrawLine(m_ctx, WorldOf(10), WorldOf(80), 0, WorldOf(90), WorldOf(80), 0, first), first);
    ASSERT_EQ(m_ctx->strokes.Count(), 2u);
    EXPECT_EQ(*m_ctx->strokes.First(), first);
    EXPECT_EQ(*m_ctx->strokes.Last(), second);
    const Frame frame = FlushAndRead();
    EXPECT_TRUE(ShowsColour(frame.At(20, 80), kRed));
    EXPECT_TRUE(ShowsColour(frame.At(20, 50), 0));  // the old segment is gone
    EXPECT_TRUE(ShowsColour(frame.At(50, 50), kBlue));
}

TEST_F(VorligDraw, StrokesOfAnotherExportOrContextOrAlreadyClearedAreRefused)
{
    Z3dPen pen{5, kRed, 0};
    Z3dStroke* dot = Point(50, 50, pen);
    ASSERT_NE(dot, nullptr);
    // A point stroke handed to the line or cloud export is refused with null and left drawn as it
    // was.
    EXPECT_EQ(z3dDrawLine(m_ctx, 0, 0, 0, 100, 100, 0, dot), nullptr);
    const double xyz[3] = {0, 0, 0};
    EXPECT_EQ(z3dDrawCloud(m_ctx, xyz, 1, dot), nullptr);

    // A second context must refuse a stroke of m_ctx and gain none; destroying it returns nonzero.
    Z3dOffscreen otherSurface{8, 8};
    Z3dContext* other = z3dCreateContext(WindowOf(otherSurface), 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(z3dDrawPoint(other, 0, 0, 0, dot), nullptr);
    EXPECT_EQ(other->strokes.Count(), 0u);
    EXPECT_NE(z3dDestroyContext(other), 0);

    EXPECT_EQ(m_ctx->strokes.Count(), 1u);
    const Frame frame = FlushAndRead();
    EXPECT_TRUE(ShowsColour(frame.At(50, 50), kRed));  // untouched by the refused calls
    EXPECT_TRUE(frame.BlackOutside({{50, 50}}, 3));

    // the clear freed the stroke: its handle is looked up, never read (ASan would see a read)
    EXPECT_NE(z3dClear(m_ctx, -1, 0), 0);
    // Layer -1 cleared every stroke; the stale handle is refused by both exports and nothing is
    // added.
    EXPECT_EQ(z3dDrawPoint(m_ctx, 0, 0, 0, dot), nullptr);
    EXPECT_EQ(z3dDrawLine(m_ctx, 0, 0, 0, 1, 1, 0, dot), nullptr);
    EXPECT_EQ(m_ctx->strokes.Count(), 0u);
}

TEST_F(VorligDraw, EmptyCloudReturnsTheGivenStrokeAndAddsNothing)
{
    EXPECT_EQ(z3dDrawCloud(m_ctx, nullptr, 0, nullptr), nullptr);
    Z3dStroke* dot = z3dDrawPoint(m_ctx, 0, 0, 0, nullptr);
    // A negative count is empty too, so the given point stroke comes back; none of the three cloud
    // calls adds a stroke.
    EXPECT_EQ(z3dDrawCloudE1(m_ctx, nullptr, -4, dot), dot);
    EXPECT_EQ(z3dDrawCloudE2(m_ctx, nullptr, 3, nullptr), nullptr);  // points missing: refused
    EXPECT_EQ(m_ctx->strokes.Count(), 1u);
}

TEST_F(VorligDraw, ClearingALayerRemovesExactlyItsStrokes)
{
    Z3dPen red{5, kRed, 0};
    Z3dPen green{5, kGreen, 0};
    Z3dPen blue{5, kBlue, 0};
    // Drawn on layers 2, 0, 1, 1 but kept in layer order, each new stroke after the last one of
    // its layer or below.
    ContextSetLayer(*m_ctx, 2);
    Point(70, 70, green);
    ContextSetLayer(*m_ctx, 0);
    Point(30, 30, red);
    ContextSetLayer(*m_ctx, 1);
    Point(50, 50, blue);
    Point(50, 60, blue);
    ASSERT_EQ(Layers(), (std::vector<int>{0, 1, 1, 2}));

    // Clearing layer 1 removes both its strokes and nothing else.
    EXPECT_NE(z3dClear(m_ctx, 1, 0), 0);
    EXPECT_EQ(Layers(), (std::vector<int>{0, 2}));
    Frame frame = FlushAndRead();
    EXPECT_TRUE(ShowsColour(frame.At(30, 30), kRed));
    EXPECT_TRUE(ShowsColour(frame.At(70, 70), kGreen));
    EXPECT_TRUE(frame.BlackOutside({{30, 30}, {70, 70}}, 3));

    EXPECT_NE(z3dClear(m_ctx, 5, 0), 0);  // no stroke of layer 5: nothing changes
    EXPECT_EQ(Layers(), (std::vector<int>{0, 2}));

    Point(40, 40, blue);  // current layer 1: after the layer-0 stroke
    EXPECT_EQ(Layers(), (std::vector<int>{0, 1, 2}));
    ContextSetLayer(*m_ctx, 0);
    EXPECT_NE(z3dClear(m_ctx, 0, 0), 0);
    Z3dStroke* front = Point(20, 20, red);  // nothing left at or below layer 0: goes first
    EXPECT_EQ(*m_ctx->strokes.First(), front);
    EXPECT_EQ(Layers(), (std::vector<int>{0, 1, 2}));

    // Layer -1 removes every stroke; the whole frame must then be black, with no centres and no
    // margin.
    EXPECT_NE(z3dClear(m_ctx, -1, 1), 0);
    EXPECT_EQ(m_ctx->strokes.Count(), 0u);
    EXPECT_TRUE(FlushAndRead().BlackOutside({}, 0));
}

TEST_F(VorligDraw, HiddenStrokeStaysButIsNotDrawn)
{
    Z3dPen red{5, kRed, 0};
    Z3dPen green{5, kGreen, 0};
    // Hidden through the field itself: the stroke stays in the list but is not painted.
    Z3dStroke* hidden = Point(30, 30, red);
    Point(70, 70, green);
    hidden->hidden = 1;
    const Frame frame = FlushAndRead();
    EXPECT_TRUE(ShowsColour(frame.At(70, 70), kGreen));
    EXPECT_TRUE(frame.BlackOutside({{70, 70}}, 3));
    EXPECT_EQ(m_ctx->strokes.Count(), 2u);
}
