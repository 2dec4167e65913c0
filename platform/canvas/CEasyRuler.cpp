// The manual-measuring ruler: point collection, measures and drawing.
#include "CEasyRuler.h"
#include "CDelegate.h"
#include "CUnitExchange.h"
#include "ViewTransform.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Fixed points needed before a ruler type counts as complete; 0 means never complete by count.
int PointsNeeded(int type)
{
    switch (type) {
    case 0:
    case 3:
    case 6: return 2;
    case 2:
    case 4: return 3;
    case 7:
    case 8: return 1;
    default: return 0;  // polyline and polygon end only by End
    }
}

}  // namespace

CEasyRuler::CEasyRuler() : CCaliber(-3)
{
    m_borderColor = {255, 0, 0, 0};
    m_bodyColor = {255, 0, 0, 160};
    m_fontSize = 16;
}

CUCObj* CEasyRuler::Clone(CDelegate* delegate) const { return FinishClone(new CEasyRuler(*this), delegate); }

void CEasyRuler::SetRulerType(int type)
{
    m_rulerType = type;
    Clear();
}

void CEasyRuler::Clear()
{
    m_points.clear();
    m_floating = false;
    m_drawing = false;
}

// Begins a new measure with one fixed point, dropping any earlier points.
void CEasyRuler::Start(__zk_point_ point)
{
    m_points = {point};
    m_floating = false;
    m_drawing = true;
}

// Appends a floating point that follows the pointer; it is refused until the previous one has been
// accepted, and after 4096 points.
void CEasyRuler::Add(__zk_point_ point)
{
    if (!m_drawing || m_floating || m_points.size() >= 4096)
        return;
    m_points.push_back(point);
    m_floating = true;
}

// Moves the floating point, giving the rubber-band line while the pointer moves.
void CEasyRuler::Try(__zk_point_ point)
{
    if (m_drawing && m_floating)
        m_points.back() = point;
}

void CEasyRuler::Accept(__zk_point_ point)
{
    if (m_drawing && m_floating) {
        m_points.back() = point;
        m_floating = false;
    }
}

// Fixes the floating point at point, if there is one, and ends drawing; without a floating point,
// point is not used.
void CEasyRuler::End(__zk_point_ point, int /*flag*/)
{
    Accept(point);
    m_drawing = false;
}

// The floating point does not count: type 4 needs 3, and two fixed points plus a floating one
// still gives false.
bool CEasyRuler::IsEnough() const
{
    const int need = PointsNeeded(m_rulerType);
    const int fixed = static_cast<int>(m_points.size()) - (m_floating ? 1 : 0);
    return need > 0 && fixed >= need;
}

__zk_point_ CEasyRuler::GetVertextAt(int index) const
{
    return index >= 0 && index < GetVertextCount() ? m_points[static_cast<std::size_t>(index)] : __zk_point_{};
}

// Only the first two points span the rectangle; with one point it is empty at that point.
__zk_rect CEasyRuler::GetRect() const
{
    if (m_points.empty())
        return {};
    const __zk_point_ a = m_points.front(), b = m_points.size() > 1 ? m_points[1] : a;
    return zkgNormalizeRect({a.x, a.y, b.x, b.y});
}

// Stored points are converted through the delegate's drawing context into canvas coordinates,
// whole pixels as the element built from the drawing gets them.
std::vector<__zk_point_f64_> CEasyRuler::CanvasPoints() const
{
    // whole canvas pixels, as the element made from the drawing gets them
    std::vector<__zk_point_f64_> out;
    const ZkgContext* ctx = m_delegate ? m_delegate->GetDC() : nullptr;
    for (const __zk_point_ p : m_points)
        out.push_back({double(zkgConvertXToCanvas(ctx, p.x)), double(zkgConvertYToCanvas(ctx, p.y))});
    return out;
}

// The first two points are the ends of a diameter: (0,0) and (10,5) give radius 5.59, truncated to
// 5, and centre (5, 2.5), truncated to (5, 2).
bool CEasyRuler::CircleOf(const std::vector<__zk_point_f64_>& p, double* cx, double* cy, double* r)
{
    if (p.size() < 2)
        return false;
    // centre and radius truncated toward zero, as the circle element takes them
    *r = std::trunc(std::hypot(p[0].x - p[1].x, p[0].y - p[1].y) / 2.0);
    *cx = std::trunc((p[0].x + p[1].x) / 2.0);
    *cy = std::trunc((p[0].y + p[1].y) / 2.0);
    return true;
}

// Fits a circle through three points, then orders the angles so the arc runs from a0 up to a2
// through the middle point.
bool CEasyRuler::ArcOf(const std::vector<__zk_point_f64_>& p, double* cx, double* cy, double* r, double* a0,
                       double* a2)
{
    if (p.size() < 3 || !zkCalcArcCenter64(p[0], p[1], p[2], cx, cy, r))
        return false;
    *a0 = zkGetNormalAngle(p[0].y - *cy, p[0].x - *cx, 1);
    *a2 = zkGetNormalAngle(p[2].y - *cy, p[2].x - *cx, 1);
    if (*a0 > *a2)
        *a2 += 360.0;
    double a1 = zkGetNormalAngle(p[1].y - *cy, p[1].x - *cx, 1);
    if (a1 < *a0)
        a1 += 360.0;
    // With start 10, end 100 and middle 200, the middle lies outside 10 to 100, so the arc becomes
    // 100 to 370.
    if (a1 > *a2) {
        // drawn the other way round: the arc through the middle point runs from the end to the start
        const double start = *a2, end = *a0 + 360.0;
        *a0 = start >= 360.0 ? start - 360.0 : start;
        *a2 = start >= 360.0 ? end - 360.0 : end;
    }
    return true;
}

double CEasyRuler::GetDistance(int pixels, int /*flag*/) const
{
    const std::vector<__zk_point_f64_> p = CanvasPoints();
    const bool real = !pixels && m_exchange;
    // The angle at the middle point between its two rays, folded to at most 180: rays at 350 and
    // 10 degrees give 20.
    if (m_rulerType == 2 && p.size() >= 3) {
        const double a = zkGetNormalAngle(p[0].y - p[1].y, p[0].x - p[1].x, 1);
        const double b = zkGetNormalAngle(p[2].y - p[1].y, p[2].x - p[1].x, 1);
        const double d = std::fabs(a - b);
        return std::min(d, 360.0 - d);  // angles need no unit
    }
    double cx = 0, cy = 0, r = 0, a0 = 0, a2 = 0;
    double length = 0.0;
    if (m_rulerType == 3 && CircleOf(p, &cx, &cy, &r)) {
        length = 2.0 * M_PI * r;
    } else if (m_rulerType == 4 && p.size() == 3 && ArcOf(p, &cx, &cy, &r, &a0, &a2)) {
        length = r * (a2 - a0) * M_PI / 180.0;
    } else {
        // segment by segment, as line elements measure with unequal x and y scales
        for (std::size_t i = 1; i < p.size(); ++i) {
            const double dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y;
            length += real ? m_exchange->GetRealLength(dx, dy) : std::hypot(dx, dy);
        }
        return length;
    }
    // Circle and arc lengths are converted as one length; segment sums were converted segment by
    // segment.
    return real ? m_exchange->GetRealVal(length, 1, 0) : length;
}

double CEasyRuler::GetArea(int pixels) const
{
    const std::vector<__zk_point_f64_> p = CanvasPoints();
    double area = 0.0, cx = 0, cy = 0, r = 0;
    if (m_rulerType == 3 && CircleOf(p, &cx, &cy, &r)) {
        area = M_PI * r * r;
    } else if (m_rulerType == 6 && p.size() >= 2) {
        // Type 6 measures the rectangle spanned by the first two points.
        area = std::fabs((p[1].x - p[0].x) * (p[1].y - p[0].y));
    } else if (p.size() >= 3) {
        double twice = 0.0;
        // Shoelace sum over every edge, including the closing one from the last point to the
        // first; (0,0), (4,0), (0,3) give twice 12 and an area of 6.
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            twice += p[j].x * p[i].y - p[i].x * p[j].y;
        area = std::fabs(twice) / 2.0;
    }
    // Area converts with the second argument 2, lengths with 1.
    return pixels || !m_exchange ? area : m_exchange->GetRealVal(area, 2, 0);
}

// Binds the unit exchange only when use is non-zero; otherwise measures stay in pixels.
void CEasyRuler::BindUE(CUnitExchange* exchange, int use) { m_exchange = use ? exchange : nullptr; }

void CEasyRuler::Draw(ZkPainter& painter) const
{
    const std::vector<__zk_point_f64_> p = CanvasPoints();
    if (p.empty())
        return;
    // Types 3, 5 and 6 are filled and labelled with their area; the others are labelled with their
    // length or angle.
    const bool closed = m_rulerType == 3 || m_rulerType == 5 || m_rulerType == 6;
    // a closed figure is tinted at most a quarter opaque: what it measures stays in sight
    __zk_rgba_ fill = FillColor();
    fill.alpha = std::max<std::uint8_t>(fill.alpha, 192);
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    painter.SetBrush(fill, closed);
    double cx = 0, cy = 0, r = 0, a0 = 0, a2 = 0;
    if (m_rulerType == 3 && CircleOf(p, &cx, &cy, &r)) {
        painter.DrawEllipse(cx, cy, r, r, 0.0);
    } else if (m_rulerType == 6 && p.size() >= 2) {
        painter.DrawRect(std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                         std::max(p[0].y, p[1].y));
    } else if (m_rulerType == 4 && p.size() == 3 && ArcOf(p, &cx, &cy, &r, &a0, &a2)) {
        painter.DrawArc(cx, cy, r, a0, a2 - a0, false);
    } else {
        // The polygon closes its outline only once drawing has ended.
        painter.DrawPolyline(p, m_rulerType == 5 && !m_drawing);
    }
    for (const __zk_point_f64_& q : p)
        painter.DrawHandle(q.x, q.y, m_borderColor);
    char text[64];
    // The label shows three decimals in real units when a unit exchange is bound, at the last
    // point.
    std::snprintf(text, sizeof text, "%.3f", closed ? GetArea(0) : GetDistance(0, 0));
    painter.DrawText(p.back().x, p.back().y, text, m_textColor, m_fontSize, ZTA_BOTTOMLEFT);
}
