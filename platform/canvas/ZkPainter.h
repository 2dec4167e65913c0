// The drawing interface canvas objects paint through; the view that shows them implements it.
#pragma once

#include "ZkImage.h"
#include "ZkTypes.h"

#include <string>
#include <vector>

/// Line types (`CUCObj::SetLineType`).
enum ZkLineType : int { ZLT_SOLID = 0, ZLT_DASH = 1, ZLT_DOT = 2, ZLT_DASHDOT = 3, ZLT_DASHDOTDOT = 4 };

/// Fill patterns for `ZkPainter::SetBrushPattern`.
enum ZkBrushPattern : int { ZBP_DOTS = 1, ZBP_DIAGONAL = 2, ZBP_CROSS = 3 };

/// Text anchors for `ZkPainter::DrawText`.
enum ZkTextAnchor : int { ZTA_TOPLEFT = 0, ZTA_CENTER = 1, ZTA_BOTTOMLEFT = 2 };

/// Paints in canvas (image) coordinates; the implementation maps them to the window through the
/// view transform. Colours follow `__zk_rgba_`: alpha 0 is opaque. Every call is valid on a
/// painter whose output is discarded. Thread: the painting thread only.
class ZkPainter {
public:
    virtual ~ZkPainter() = default;

    /// Outline for the following shapes: colour, width in screen pixels (below 1 counts as 1), `ZkLineType`.
    virtual void SetPen(__zk_rgba_ color, int width, int lineType) = 0;
    /// Fill for the following closed shapes; `enabled` false draws outlines only.
    virtual void SetBrush(__zk_rgba_ color, bool enabled) = 0;
    /// A patterned fill in the colour: `ZBP_DOTS`, `ZBP_DIAGONAL` or `ZBP_CROSS`. A painter without
    /// patterns draws the outline only.
    virtual void SetBrushPattern(__zk_rgba_ color, int pattern)
    {
        (void)pattern;
        SetBrush(color, false);
    }

    virtual void DrawLine(double x0, double y0, double x1, double y1) = 0;
    virtual void DrawPolyline(const std::vector<__zk_point_f64_>& points, bool closed) = 0;
    /// Axis-aligned rectangle with edges at the given canvas coordinates.
    virtual void DrawRect(double left, double top, double right, double bottom) = 0;
    /// Ellipse of radii (rx, ry) about (cx, cy), turned by `angleDeg` in the sense of `zkGetNormalAngle`.
    virtual void DrawEllipse(double cx, double cy, double rx, double ry, double angleDeg) = 0;
    /// Circular arc from `startDeg` sweeping `sweepDeg` (positive towards +y), in the sense of
    /// `zkGetNormalAngle`; `pie` closes it through the centre.
    virtual void DrawArc(double cx, double cy, double r, double startDeg, double sweepDeg, bool pie) = 0;
    /// Text in UTF-8, `pixelSize` in screen pixels, so labels stay readable at every zoom.
    virtual void DrawText(double x, double y, const std::string& text, __zk_rgba_ color, int pixelSize,
                          int anchor) = 0;
    /// An image stretched over the canvas rectangle (left, top, right + 1, bottom + 1).
    virtual void DrawImage(ZkImage image, const __zk_rect& target) = 0;
    /// A small square handle of fixed screen size centred on a canvas point.
    virtual void DrawHandle(double x, double y, __zk_rgba_ color) = 0;
    /// Canvas length of one screen pixel, for hit margins and marker sizes.
    virtual double PixelSize() const = 0;
};
