// Layout of the canvas in its window and the coordinate conversions built on it.
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace {

// Any scale that is NaN, infinite, zero or negative becomes 1, so the later divisions by the scale
// in zkvWindowToCanvas never divide by zero for layouts made here.
double SaneScale(double s) { return std::isfinite(s) && s > 0.0 ? s : 1.0; }

// Offset and scroll range along one axis for the scroll-capable modes.
void LayAxis(int mode, double scale, int canvas, int display, int scroll, double* origin, int* range)
{
    // Subtracting 1e-9 before the ceiling keeps rounding noise from making one pixel of scroll
    // range: a content of 800.0000000001 in an 800-pixel display gives overflow 0, not 1.
    const double content = canvas * scale;
    const int overflow = static_cast<int>(std::ceil(content - display - 1e-9));
    // The content fits, so there is no scrolling: centre mode puts the slack on both sides, for
    // example (800 - 600) / 2 = 100, and default mode keeps the canvas at the left or top edge.
    if (overflow <= 0) {
        *range = 0;
        *origin = mode == ZVM_CENTER ? (display - content) / 2.0 : 0.0;
        // Example: canvas 1000 at scale 1.5 gives content 1500, and in an 800-pixel display that
        // is overflow 700; a scroll of 900 is clamped to 700, giving origin -700.
        return;
    }
    *range = overflow;
    *origin = -static_cast<double>(std::clamp(scroll, 0, overflow));
}

}  // namespace

ZkViewLayout zkvComputeLayout(const ZkViewState& state)
{
    ZkViewLayout layout;
    // Any display or canvas side below 1 returns the default layout, which is the identity with
    // zero ranges.
    if (state.canvasWidth < 1 || state.canvasHeight < 1 || state.displayWidth < 1 || state.displayHeight < 1)
        return layout;
    const double cw = state.canvasWidth, ch = state.canvasHeight;
    const double dw = state.displayWidth, dh = state.displayHeight;
    switch (state.mode) {
    // The smaller of the two ratios fits both sides; for example canvas 400x300 in an 800x800
    // display gives s = min(2, 2.67) = 2 and origin (0, 100).
    case ZVM_FILL: {
        const double s = std::min(dw / cw, dh / ch);
        layout.scaleX = layout.scaleY = s;
        layout.originX = (dw - cw * s) / 2.0;
        layout.originY = (dh - ch * s) / 2.0;
        return layout;
    }
    // The origin stays at 0 and both ranges stay 0, because the stretched canvas exactly covers
    // the display.
    case ZVM_STRETCH:
        layout.scaleX = dw / cw;
        layout.scaleY = dh / ch;
        return layout;
    default:
        break;
    }
    // Any mode value that is not centre, stretch or fill is laid out by the default rule.
    const int mode = state.mode == ZVM_CENTER ? ZVM_CENTER : ZVM_DEFAULT;
    layout.scaleX = SaneScale(state.scaleX);
    layout.scaleY = SaneScale(state.scaleY);
    LayAxis(mode, layout.scaleX, state.canvasWidth, state.displayWidth, state.scrollX, &layout.originX,
            &layout.rangeX);
    LayAxis(mode, layout.scaleY, state.canvasHeight, state.displayHeight, state.scrollY, &layout.originY,
            &layout.rangeY);
    return layout;
}

__zk_point_f64_ zkvWindowToCanvas(const ZkViewLayout& layout, double x, double y)
{
    return {(x - layout.originX) / layout.scaleX, (y - layout.originY) / layout.scaleY};
}

__zk_point_f64_ zkvCanvasToWindow(const ZkViewLayout& layout, double x, double y)
{
    return {layout.originX + x * layout.scaleX, layout.originY + y * layout.scaleY};
}

__zk_point_ zkgGetViewPos(const ZkgContext* context)
{
    if (!context)
        return {0, 0};
    // The window's top-left corner is mapped back to the canvas. Then it is clamped to [0, size -
    // 1], so a centred canvas with a positive origin reports 0 rather than a negative position.
    const __zk_point_f64_ p = zkvWindowToCanvas(context->layout, 0.0, 0.0);
    const int x = std::clamp(static_cast<int>(std::floor(p.x)), 0, std::max(context->canvasWidth - 1, 0));
    const int y = std::clamp(static_cast<int>(std::floor(p.y)), 0, std::max(context->canvasHeight - 1, 0));
    return {x, y};
}

int zkgConvertXToCanvas(const ZkgContext* context, int x)
{
    // Rounds down, not toward zero: at scale 2 and origin 0, window x 5 gives 2.5 and becomes 2,
    // and window x -1 gives -0.5 and becomes -1.
    return context ? static_cast<int>(std::floor(zkvWindowToCanvas(context->layout, x, 0).x)) : x;
}

int zkgConvertYToCanvas(const ZkgContext* context, int y)
{
    return context ? static_cast<int>(std::floor(zkvWindowToCanvas(context->layout, 0, y).y)) : y;
}

int zkgConvertXToWindow(const ZkgContext* context, double x)
{
    // Also rounds down, so a canvas coordinate at a scale other than 1 lands on the window pixel
    // that contains it.
    return static_cast<int>(std::floor(context ? zkvCanvasToWindow(context->layout, x, 0).x : x));
}

int zkgConvertYToWindow(const ZkgContext* context, double y)
{
    return static_cast<int>(std::floor(context ? zkvCanvasToWindow(context->layout, 0, y).y : y));
}

__zk_point_ zkgConvertPointToCanvasEx(const ZkgContext* context, const __zk_point_& point)
{
    return {zkgConvertXToCanvas(context, point.x), zkgConvertYToCanvas(context, point.y)};
}

__zk_rect zkgConvertRectToCanvasEx(const ZkgContext* context, const __zk_rect& rect)
{
    // Every corner is converted on its own, and the result is normalised afterwards, so a
    // rectangle passed with swapped corners still comes back ordered.
    return zkgNormalizeRect({zkgConvertXToCanvas(context, rect.left), zkgConvertYToCanvas(context, rect.top),
                             zkgConvertXToCanvas(context, rect.right), zkgConvertYToCanvas(context, rect.bottom)});
}
