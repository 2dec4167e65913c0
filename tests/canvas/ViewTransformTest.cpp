// The view transform: layouts per display mode and window/canvas round trips.
#include "ViewTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a state with the 720 x 576 canvas, one scale for both axes and a 400 x 300 display unless
// given.
ZkViewState State(int mode, double scale, int scrollX, int scrollY, int dw = 400, int dh = 300)
{
    ZkViewState s;
    s.mode = mode;
    s.scaleX = s.scaleY = scale;
    s.scrollX = scrollX;
    s.scrollY = scrollY;
    s.displayWidth = dw;
    s.displayHeight = dh;
    s.canvasWidth = 720;
    s.canvasHeight = 576;
    return s;
}

}  // namespace

TEST(ViewTransform, WindowAndCanvasRoundTripOverModesScalesAndScrolls)
{
    for (int mode : {ZVM_DEFAULT, ZVM_CENTER, ZVM_STRETCH, ZVM_FILL}) {
        for (double scale : {0.05, 0.3, 1.0, 2.0, 4.0}) {
            // 100000 lies past every scroll range, so the round trip also covers clamped scrolls.
            for (int scroll : {0, 17, 100000}) {
                const ZkViewLayout l = zkvComputeLayout(State(mode, scale, scroll, scroll / 2));
                for (const __zk_point_f64_ p : {__zk_point_f64_{0, 0}, {719, 575}, {333.25, 12.5}}) {
                    const __zk_point_f64_ w = zkvCanvasToWindow(l, p.x, p.y);
                    const __zk_point_f64_ back = zkvWindowToCanvas(l, w.x, w.y);
                    EXPECT_NEAR(back.x, p.x, 1e-9) << mode << " " << scale << " " << scroll;
                    EXPECT_NEAR(back.y, p.y, 1e-9);
                }
            }
        }
    }
}

TEST(ViewTransform, ScrollRangesAndClamping)
{
    // At scale 2 the canvas is 1440 x 1152, so the ranges are 1040 and 852; the scroll of 5000
    // clamps to 1040 while 30 stays as it is.
    ZkViewLayout l = zkvComputeLayout(State(ZVM_DEFAULT, 2.0, 5000, 30));
    EXPECT_EQ(l.rangeX, 1440 - 400);
    EXPECT_EQ(l.rangeY, 1152 - 300);
    EXPECT_EQ(l.originX, -1040.0) << "scroll clamps to the range";
    EXPECT_EQ(l.originY, -30.0);

    l = zkvComputeLayout(State(ZVM_DEFAULT, 0.5, 50, 50));
    EXPECT_EQ(l.rangeX, 0);
    EXPECT_EQ(l.originX, 0.0) << "a canvas that fits does not scroll";
}

TEST(ViewTransform, CentreAndFillPlaceTheCanvas)
{
    // At 0.5 the 360 x 288 canvas sits centred in 400 x 300, at 20, 6.
    ZkViewLayout l = zkvComputeLayout(State(ZVM_CENTER, 0.5, 0, 0));
    EXPECT_EQ(l.originX, (400 - 360) / 2.0);
    EXPECT_EQ(l.originY, (300 - 288) / 2.0);

    // Fill ignores the asked scale and scroll: the smaller of 360 / 720 and 400 / 576 is 0.5, the
    // width fills and the height is centred at (400 - 288) / 2 = 56.
    l = zkvComputeLayout(State(ZVM_FILL, 4.0, 99, 99, 360, 400));
    EXPECT_DOUBLE_EQ(l.scaleX, 0.5);
    EXPECT_DOUBLE_EQ(l.scaleY, 0.5);
    EXPECT_EQ(l.originX, 0.0);
    EXPECT_EQ(l.originY, (400 - 288) / 2.0);
    EXPECT_EQ(l.rangeX + l.rangeY, 0);

    l = zkvComputeLayout(State(ZVM_STRETCH, 1.0, 0, 0, 360, 576));
    // Stretch scales each axis on its own: 360 / 720 and 576 / 576.
    EXPECT_DOUBLE_EQ(l.scaleX, 0.5);
    EXPECT_DOUBLE_EQ(l.scaleY, 1.0);
}

TEST(ViewTransform, ContextConversionsAndDegenerateInput)
{
    ZkgContext ctx;
    ctx.layout = zkvComputeLayout(State(ZVM_DEFAULT, 2.0, 100, 40));
    ctx.canvasWidth = 720;
    ctx.canvasHeight = 576;
    EXPECT_EQ(zkgGetViewPos(&ctx), (__zk_point_{50, 20}));
    // Scale 2 with scroll 100, 40 puts canvas 50, 20 at the window origin; window pixel 1 is
    // canvas 50.5, which rounds down to 50, and canvas 51 is window (51 - 50) x 2 = 2.
    EXPECT_EQ(zkgConvertXToCanvas(&ctx, 1), 50) << "window pixel 1 still lies in canvas pixel 50";
    EXPECT_EQ(zkgConvertYToCanvas(&ctx, 3), 21);
    EXPECT_EQ(zkgConvertXToWindow(&ctx, 51), 2);
    EXPECT_EQ(zkgConvertRectToCanvasEx(&ctx, {10, 10, 0, 0}), (__zk_rect{50, 20, 55, 25}));
    // Without a context the value comes back unchanged.
    EXPECT_EQ(zkgConvertXToCanvas(nullptr, 7), 7);

    // an empty window or canvas, or a broken scale, gives a usable identity layout
    ZkViewState empty = State(ZVM_DEFAULT, 1.0, 0, 0, 0, 0);
    EXPECT_EQ(zkvComputeLayout(empty).scaleX, 1.0);
    ZkViewState nan = State(ZVM_DEFAULT, std::nan(""), 0, 0);
    EXPECT_EQ(zkvComputeLayout(nan).scaleX, 1.0);
}
