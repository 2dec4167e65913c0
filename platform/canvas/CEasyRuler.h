// The manual-measuring ruler of a camera view: a figure the operator draws point by point.
#pragma once

#include "CCaliber.h"

#include <vector>

class CUnitExchange;

/// Ruler types (`SetRulerType`) and the points each completes with (`IsEnough`):
/// 0 line (2), 1 polyline (ended by `End`), 2 angle (3, apex second), 3 circle (2, ends of a
/// diameter), 4 arc (3), 5 polygon (ended by `End`), 6 rectangle (2 corners), 7 magic wand
/// (1), 8 point (1).
///
/// Points are window coordinates, as the mouse gives them; measures convert them to canvas
/// pixels through the bound view's context. A drawing: `Start` fixes the first point, `Add`
/// appends a floating point that `Try` moves with the mouse, `Accept` fixes it, `End` fixes a
/// floating point where it is released and finishes. Thread: UI.
class CEasyRuler : public CCaliber {
public:
    CEasyRuler();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;

    void SetRulerType(int type);
    int GetRulerType() const { return m_rulerType; }
    void Start(__zk_point_ point);
    void Add(__zk_point_ point);
    void Try(__zk_point_ point);
    void Accept(__zk_point_ point);
    void End(__zk_point_ point, int flag);
    /// Whether the figure has the fixed points its type needs.
    bool IsEnough() const;
    bool IsDrawing() const { return m_drawing; }
    int GetVertextCount() const { return static_cast<int>(m_points.size()); }
    __zk_point_ GetVertextAt(int index) const;
    /// Window rectangle spanned by the first two points.
    __zk_rect GetRect() const;
    /// Length of the drawn path (circle: circumference, arc: the arc's length, angle: the angle in
    /// degrees): `pixels` 0 in the bound unit, 1 in canvas pixels. Every measure works on the
    /// points in whole canvas pixels, as the element made from the drawing does.
    double GetDistance(int pixels, int flag) const;
    /// Area of a closed figure (polygon, rectangle, circle): 0 in the bound unit, 1 in square pixels.
    double GetArea(int pixels) const;
    void BindUE(CUnitExchange* exchange, int use);
    void Clear();

    /// The circle of a two-point drawing (ends of a diameter): centre and radius truncated toward
    /// zero. False with fewer points.
    static bool CircleOf(const std::vector<__zk_point_f64_>& points, double* cx, double* cy, double* r);
    /// The arc through three points from the first to the last by way of the middle one: centre,
    /// radius and angles a0 <= a2 in the sense of `zkGetNormalAngle`, a0 below 360 and the sweep
    /// a2 - a0 below 360. False for points in a line.
    static bool ArcOf(const std::vector<__zk_point_f64_>& points, double* cx, double* cy, double* r, double* a0,
                      double* a2);

private:
    CEasyRuler(const CEasyRuler&) = default;
    std::vector<__zk_point_f64_> CanvasPoints() const;
    int m_rulerType = 0;
    std::vector<__zk_point_> m_points;
    bool m_floating = false;
    bool m_drawing = false;
    CUnitExchange* m_exchange = nullptr;
};
