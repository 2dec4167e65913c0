// The view transform between window and canvas coordinates, as pure functions.
#pragma once

#include "ZkTypes.h"

/// Display modes (`CWindowDelegate::SetViewMode`).
enum ZkViewMode : int {
    ZVM_DEFAULT = 0,  ///< canvas at the top-left, view scale, scroll bars when larger than the window
    ZVM_CENTER = 1,   ///< as default, but centred in each direction in which the canvas is smaller
    ZVM_STRETCH = 2,  ///< stretched to the window in both directions (aspect not kept)
    ZVM_FILL = 3,     ///< largest uniform scale that shows the whole canvas, centred; no scrolling
};

/// What the transform depends on.
struct ZkViewState {
    int mode = ZVM_DEFAULT;
    double scaleX = 1.0;  ///< view scale, window pixels per canvas pixel (modes 0, 1)
    double scaleY = 1.0;
    int scrollX = 0;      ///< scroll position in window pixels, clamped to the range
    int scrollY = 0;
    int displayWidth = 0;
    int displayHeight = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
};

/// The transform: window = origin + canvas * scale.
struct ZkViewLayout {
    double originX = 0.0;
    double originY = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    int rangeX = 0;  ///< horizontal scroll range (0: the canvas fits)
    int rangeY = 0;
};

/// Lays the canvas out in the window. Scales that are not finite or not positive count as 1;
/// an empty display or canvas gives the identity with no scrolling.
ZkViewLayout zkvComputeLayout(const ZkViewState& state);
__zk_point_f64_ zkvWindowToCanvas(const ZkViewLayout& layout, double x, double y);
__zk_point_f64_ zkvCanvasToWindow(const ZkViewLayout& layout, double x, double y);

/// The canvas drawing context a delegate hands out (`CDelegate::GetDC`): the current layout.
struct ZkgContext {
    ZkViewLayout layout;
    int canvasWidth = 0;
    int canvasHeight = 0;
};

/// Canvas point shown at the window's top-left, clamped into the canvas.
__zk_point_ zkgGetViewPos(const ZkgContext* context);
/// Window coordinate to integer canvas coordinate (rounded down); identity for a null context.
int zkgConvertXToCanvas(const ZkgContext* context, int x);
int zkgConvertYToCanvas(const ZkgContext* context, int y);
int zkgConvertXToWindow(const ZkgContext* context, double x);
int zkgConvertYToWindow(const ZkgContext* context, double y);
/// A window point in integer canvas coordinates.
__zk_point_ zkgConvertPointToCanvasEx(const ZkgContext* context, const __zk_point_& point);
/// A window rectangle in canvas coordinates, normalised.
__zk_rect zkgConvertRectToCanvasEx(const ZkgContext* context, const __zk_rect& rect);
