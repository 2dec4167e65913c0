// The figure the operator draws for a scale reference: a polyline or a polygon in canvas pixels.
#pragma once

#include "ZkTypes.h"

#include <vector>

/// Points are canvas pixels taken at the click, so scrolling or zooming mid-figure moves nothing.
/// A drawing: `Start` fixes the first point and `Add` a floating one that `Try` moves, `Accept`
/// fixes it, `End` fixes the floating point where released and finishes. Thread: UI.
class ScaleFigure {
public:
    enum Type { Polyline = 1, Polygon = 5 };
    explicit ScaleFigure(Type type) : m_type(type) {}

    Type GetType() const { return m_type; }
    void Start(__zk_point_f64_ point);
    void Add(__zk_point_f64_ point);
    void Try(__zk_point_f64_ point);
    void Accept(__zk_point_f64_ point);
    void End(__zk_point_f64_ point);
    /// The figure ends only by `End`: neither type completes on a click.
    bool IsEnough() const { return false; }
    bool IsDrawing() const { return m_drawing; }
    const std::vector<__zk_point_f64_>& Points() const { return m_points; }

    /// Length of the path in canvas pixels (a polygon's closing edge included).
    double PixelLength() const;
    /// Area enclosed by the points in square canvas pixels (0 below three points).
    double PixelArea() const;
    /// Length for a polyline, area for a polygon.
    double PixelValue() const { return m_type == Polygon ? PixelArea() : PixelLength(); }

private:
    Type m_type;
    std::vector<__zk_point_f64_> m_points;
    bool m_floating = false;
    bool m_drawing = false;
};
