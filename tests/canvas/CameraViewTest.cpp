// The camera view: the manual ruler, pick boxes, auto-refresh flag and overlays.
#include "TestObjects.h"
#include "ZkImagePainter.h"
#include "ZkInputEvent.h"

#include <gtest/gtest.h>

namespace {

// Builds an input event with the left button unless another is given.
ZkInputEvent Mouse(ZkInputType type, int x, int y, int button = ZBTN_LEFT)
{
    ZkInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}

struct RulerFixture : ::testing::Test {
    // The canvas is 720 x 576, shown in a 360 x 288 window at scale 0.5. notified counts completed
    // ruler figures.
    void SetUp() override
    {
        view.Create(nullptr, nullptr, "t", 720, 576, {0, 0, 360, 288});
        view.SetViewScale(0.5, 0.5);  // window pixels are two canvas pixels
        view.SetViewType(-2, 0);
        view.SetRulerNotify([this] { ++notified; });
    }
    void Click(int x, int y) { view.MsgProc(Mouse(ZkInputType::MousePress, x, y), nullptr); }
    RecordingView view;
    int notified = 0;
};

}  // namespace

// Type 0 is a two-point line: a move does not finish it, the second click does. Window delta (15,
// 20) doubles to canvas (30, 40), giving a distance of 50.
TEST_F(RulerFixture, SingleLineEndsAtItsSecondPointInCanvasPixels)
{
    view.GetRuler()->SetRulerType(0);
    Click(10, 10);
    view.MsgProc(Mouse(ZkInputType::MouseMove, 20, 20), nullptr);
    EXPECT_EQ(notified, 0);
    Click(25, 30);
    EXPECT_EQ(notified, 1);
    CEasyRuler* ruler = view.GetRuler();
    ASSERT_EQ(ruler->GetVertextCount(), 2);
    EXPECT_EQ(ruler->GetVertextAt(1), (__zk_point_{25, 30})) << "points stay in window coordinates";
    EXPECT_NEAR(ruler->GetDistance(1, 0), 50.0, 1e-9) << "measured in canvas pixels (15, 20 window -> 30, 40)";
    EXPECT_TRUE(ruler->GetStyle() & ZOS_FIGURE_VALID);
    EXPECT_TRUE(view.events.empty()) << "ruler drawing never edits the display list";
}

// A polyline takes left clicks until a right release, which adds its own point (0, 40) as the
// fourth vertex. Its window length is 30 + 40 + 30 = 100, or 200 in canvas pixels.
TEST_F(RulerFixture, PolylineEndsWithTheRightButtonAndTinyFiguresAreMarkedInvalid)
{
    view.GetRuler()->SetRulerType(1);
    Click(0, 0);
    Click(30, 0);
    Click(30, 40);
    EXPECT_EQ(notified, 0);
    view.MsgProc(Mouse(ZkInputType::MouseRelease, 0, 40, ZBTN_RIGHT), nullptr);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(view.GetRuler()->GetVertextCount(), 4);
    EXPECT_NEAR(view.GetRuler()->GetDistance(1, 0), 2 * (30 + 40 + 30), 1e-9);

    view.GetRuler()->SetRulerType(0);
    // A line from (5, 5) to (6, 6) still completes and notifies, but it is flagged invalid; it
    // counts as the second notification before the single point.
    Click(5, 5);
    Click(6, 6);
    EXPECT_FALSE(view.GetRuler()->GetStyle() & ZOS_FIGURE_VALID);

    view.GetRuler()->SetRulerType(8);
    Click(7, 9);
    EXPECT_EQ(notified, 3) << "a single point completes with one click";
}

// A release within 3 pixels of the press adds no point. The release at (3, 0) after a press at (0,
// 0) does add one, so exactly 3 pixels counts as a drag.
TEST_F(RulerFixture, PressDragReleaseDrawsAsTwoClicksAndAShortReleaseIsNoPoint)
{
    view.GetRuler()->SetRulerType(0);
    Click(10, 10);
    view.MsgProc(Mouse(ZkInputType::MouseMove, 11, 11), nullptr);
    view.MsgProc(Mouse(ZkInputType::MouseRelease, 11, 11), nullptr);  // under 3 pixels: the press stays the only point
    EXPECT_EQ(notified, 0);
    view.MsgProc(Mouse(ZkInputType::MouseMove, 40, 10), nullptr);
    view.MsgProc(Mouse(ZkInputType::MouseRelease, 40, 10), nullptr);
    ASSERT_EQ(notified, 1);
    EXPECT_EQ(view.GetRuler()->GetVertextAt(1), (__zk_point_{40, 10}));

    view.GetRuler()->SetRulerType(2);  // an angle: press-drag for two points, a click for the third
    Click(0, 0);
    view.MsgProc(Mouse(ZkInputType::MouseRelease, 3, 0), nullptr);
    Click(3, 20);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(view.GetRuler()->GetVertextCount(), 3);
}

// Window (0, 0) to (10, 20) spans 20 x 40 = 800 canvas pixels. GetArea(1) gives 800, and
// GetArea(0) applies the sight's 0.5 x 0.5 scale: 800 * 0.25 = 200.
TEST_F(RulerFixture, UnitOfTheRulerFollowsTheSight)
{
    view.GetRuler()->SetRulerType(6);
    Click(0, 0);
    Click(10, 20);
    view.GetUE()->SetUnit(1);
    view.GetUE()->SetScaleEx(0.5, 0.5);
    EXPECT_NEAR(view.GetRuler()->GetArea(1), 20.0 * 40.0, 1e-9);
    EXPECT_NEAR(view.GetRuler()->GetArea(0), 20.0 * 40.0 * 0.25, 1e-9);
}

TEST_F(RulerFixture, ClosedFiguresTintWhatTheyMeasureEvenWithAnOpaqueBody)
{
    CEasyRuler* ruler = view.GetRuler();
    ruler->SetBodyColor(zkRgba(0, 0, 0));  // the appearance's fill row: opaque black
    struct Case {
        int type;
        std::vector<__zk_point_> clicks;
        bool rightEnd;
    };
    // Window 50..150 maps to canvas 100..300 at scale 0.5, so canvas pixel (200, 200) lies inside
    // all three closed figures.
    const Case cases[] = {{3, {{50, 50}, {150, 150}}, false},
                          {6, {{50, 50}, {150, 150}}, false},
                          {5, {{50, 50}, {150, 50}, {150, 150}, {50, 150}}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ruler->SetRulerType(c.type);
        for (const __zk_point_& p : c.clicks)
            Click(p.x, p.y);
        if (c.rightEnd)
            view.MsgProc(Mouse(ZkInputType::MouseRelease, c.clicks.back().x, c.clicks.back().y, ZBTN_RIGHT), nullptr);
        // The canvas starts white, so any tint shows as a blue byte below 255.
        ZkImage canvas = zkCreateImage(RIT_RGB, 720, 576);
        std::fill(zkiGetData(canvas), zkiGetData(canvas) + zkiGetSize(canvas), std::uint8_t(255));
        ZkImagePainter painter(canvas);
        ruler->Show(&painter, 0);
        // Row 200, column 200 at 3 bytes per pixel. centre[0] is the first byte of that pixel.
        const std::uint8_t* centre = zkiGetData(canvas) + 200 * zkiGetWidthStep(canvas) + 200 * 3;
        EXPECT_GE(centre[0], 180) << "the frame inside stays in sight";
        EXPECT_LT(centre[0], 255) << "but the figure shows";
        zkDestroyImage(canvas);
    }
}

// With no scale, window and canvas coordinates match. View type -3 shows pick box 1 only. The
// press at (100, 100) lands in box 1, the 10-pixel drag moves its left edge by 10, and the notify
// fires only on release.
TEST(CameraView, PickBoxesShowInTheirModesAndDrag)
{
    RecordingView view;
    view.Create(nullptr, nullptr, "t", 720, 576, {0, 0, 720, 576});
    view.SetViewType(-3, 0);
    EXPECT_TRUE(view.GetPickBox(1)->IsVisible());
    EXPECT_FALSE(view.GetPickBox(0)->IsVisible());
    const __zk_rect before = view.GetPickBox(1)->GetCurRect();
    CPickBox* released = nullptr;
    view.SetPickBoxNotify([&](CPickBox* box) { released = box; });
    view.MsgProc(Mouse(ZkInputType::MousePress, 100, 100), nullptr);
    view.MsgProc(Mouse(ZkInputType::MouseMove, 110, 105), nullptr);
    EXPECT_EQ(released, nullptr);
    view.MsgProc(Mouse(ZkInputType::MouseRelease, 110, 105), nullptr);
    EXPECT_EQ(view.GetPickBox(1)->GetCurRect().left, before.left + 10);
    EXPECT_EQ(released, view.GetPickBox(1));

    ZkImage frame = zkCreateImage(RIT_GRAY, 720, 576);
    view.FeedFrame(frame, 0);
    // The cut taken from the fed frame is as wide as the selected rect, and the caller destroys
    // it.
    ZkImage cut = view.GetPickBox(1)->GetImage();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(zkiGetWidth(cut), zkgGetRectWidth(view.GetPickBox(1)->GetSeledRect()));
    zkDestroyImage(cut);
    zkDestroyImage(frame);
    view.SetViewType(-5, 0);
    EXPECT_FALSE(view.GetPickBox(1)->IsVisible());
}

// Works on a view that has never been created. The first TakeDirty clears whatever state is left
// from setup, and each later call returns and clears the flag that FeedFrame sets.
TEST(CameraView, FramesMarkTheViewChangedForTheRefreshTimer)
{
    CCameraView view;
    view.EnableAutoRefresh(1, 25);
    EXPECT_TRUE(view.IsAutoRefreshOn());
    EXPECT_EQ(view.GetAutoRefreshInterval(), 25);
    view.TakeDirty();
    EXPECT_FALSE(view.TakeDirty());
    ZkImage frame = zkCreateImage(RIT_GRAY, 8, 8);
    view.FeedFrame(frame, 0);
    EXPECT_TRUE(view.TakeDirty());
    EXPECT_FALSE(view.TakeDirty());
    zkDestroyImage(frame);
}

TEST(CameraView, CrossHairAndMagnifierFollowTheMouse)
{
    CCameraView view;
    view.Create(nullptr, nullptr, "t", 64, 48, {0, 0, 64, 48});
    ZkImage frame = zkCreateImage(RIT_RGB, 64, 48);
    view.FeedFrame(frame, 0);
    view.SetUserCursorColor(zkRgba(255, 255, 255), 0);
    // Checks byte 0 of a three-byte pixel. The fed frame is black, so only cursor drawing can pass
    // 200.
    const auto whiteAt = [](ZkImage print, int x, int y) { return zkiGetData(print)[y * zkiGetWidthStep(print) + x * 3] > 200; };

    // View type 3 draws a cross hair through the mouse at (20, 30): both (5, 30) and (20, 5) lie
    // on it, and (5, 5) lies on neither line.
    view.SetViewType(3, 0);
    view.MsgProc(Mouse(ZkInputType::MouseMove, 20, 30), nullptr);
    ZkImage print = view.GetWindowPrint();
    EXPECT_TRUE(whiteAt(print, 5, 30)) << "horizontal line through the mouse";
    EXPECT_TRUE(whiteAt(print, 20, 5)) << "vertical line through the mouse";
    EXPECT_FALSE(whiteAt(print, 5, 5));
    zkDestroyImage(print);

    // a bright dot at (40, 20) shows four times larger in the magnifier over it
    std::uint8_t* dot = zkiGetData(frame) + 20 * zkiGetWidthStep(frame) + 40 * 3;
    dot[0] = dot[1] = dot[2] = 255;
    view.FeedFrame(frame, 0);
    // View type 7 with a 32-pixel magnifier at factor 4. Centred on the dot, it spreads the one
    // bright pixel to (41, 21) and (42, 22).
    view.SetViewType(7, 0);
    view.SetMagnifySize(32, 4.0f);
    view.MsgProc(Mouse(ZkInputType::MouseMove, 40, 20), nullptr);
    print = view.GetWindowPrint();
    EXPECT_TRUE(whiteAt(print, 41, 21));
    EXPECT_TRUE(whiteAt(print, 42, 22)) << "the dot covers several pixels once magnified";
    zkDestroyImage(print);
    zkDestroyImage(frame);
}

TEST(CameraView, CursorNotifyReportsThePixelUnderTheMouse)
{
    CCameraView view;
    // A 40 x 30 canvas in a 20 x 15 window at scale 0.5, so window (10, 5) is canvas (20, 10).
    view.Create(nullptr, nullptr, "t", 40, 30, {0, 0, 20, 15});
    view.SetViewScale(0.5, 0.5);
    ZkImage frame = zkCreateImage(RIT_RGB, 40, 30);
    std::uint8_t* p = zkiGetData(frame) + 10 * zkiGetWidthStep(frame) + 20 * 3;
    // Bytes are stored B, G, R, and the notify packs R into the low byte: 0x10, 0x20, 0x30 becomes
    // 0x102030.
    p[0] = 0x30, p[1] = 0x20, p[2] = 0x10;
    view.FeedFrame(frame, 0);
    int x = -1, y = -1;
    unsigned rgb = 0;
    view.SetCursorNotify([&](int cx, int cy, unsigned c) { x = cx, y = cy, rgb = c; });
    view.MsgProc(Mouse(ZkInputType::MouseMove, 10, 5), nullptr);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(rgb, 0x102030u);
    x = -1;
    // Window x 25 maps to canvas x 50, past the 40-pixel width.
    view.MsgProc(Mouse(ZkInputType::MouseMove, 25, 5), nullptr);
    EXPECT_EQ(x, -1) << "outside the canvas nothing is reported";
    zkDestroyImage(frame);
}
