// The line measuring elements: shape constraints, readings and the drawing each adds.
#include "LineElements.h"
#include "CUnitExchange.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Degrees from a0 up to a1, wrapped into 0..360: a0 350 and a1 10 give -340, then 20; a difference
// above 360 is capped at 360.
double Sweep(double a0, double a1)
{
    double s = a1 - a0;
    while (s < 0.0)
        s += 360.0;
    return std::min(s, 360.0);
}

// Projects p onto the line through a and b; t is p's position along a to b, 0 at a and 1 at b, and
// a zero-length line falls back to a.
__zk_point_f64_ Foot(__zk_point_f64_ a, __zk_point_f64_ b, __zk_point_f64_ p)
{
    const double lx = b.x - a.x, ly = b.y - a.y, len2 = lx * lx + ly * ly;
    const double t = len2 > 0 ? ((p.x - a.x) * lx + (p.y - a.y) * ly) / len2 : 0.0;
    return {a.x + t * lx, a.y + t * ly};
}

// Direction of a to b in degrees from zkGetNormalAngle, which takes dy before dx.
double LineAngle(__zk_point_f64_ a, __zk_point_f64_ b) { return zkGetNormalAngle(b.y - a.y, b.x - a.x, 1); }

}  // namespace

// --- CFreeLine ---
CFreeLine::CFreeLine() : CLineGauge(2306, ZCT_LINE) {}
CUCObj* CFreeLine::Clone(CDelegate* d) const { return FinishClone(new CFreeLine(*this), d); }
void CFreeLine::OnGeometryChanged() { Calculate(); }
void CFreeLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CFreeLine::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    const double length = LengthXY(b.x - a.x, b.y - a.y);
    m_result.Clear();
    m_result.SetReal("length", length);
    // Each axis extent is measured alone by zeroing the other delta.
    m_result.SetReal("dx", LengthXY(b.x - a.x, 0.0));
    m_result.SetReal("dy", LengthXY(0.0, b.y - a.y));
    m_result.SetReal("angle", LineAngle(a, b));
    SetValueText(length, true);
}

// --- CHoriLine ---
CHoriLine::CHoriLine() : CLineGauge(2307, ZCT_LINE) { OnGeometryChanged(); }
CUCObj* CHoriLine::Clone(CDelegate* d) const { return FinishClone(new CHoriLine(*this), d); }
void CHoriLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CHoriLine::OnGeometryChanged()
{
    // Values are (x0, y0, x1, y1); y1 takes y0, then the points resync so Calculate measures a
    // level segment.
    m_geom.Set(3, m_geom.At(1));
    SyncFromGeometry();
    Calculate();
}

void CHoriLine::Calculate()
{
    // Only the x delta counts, since the points already share y.
    const double length = LengthXY(GetPointAt(1).x - GetPointAt(0).x, 0.0);
    m_result.Clear();
    m_result.SetReal("length", length);
    SetValueText(length, true);
}

// --- CVertLine ---
CVertLine::CVertLine() : CLineGauge(2308, ZCT_LINE) { OnGeometryChanged(); }
CUCObj* CVertLine::Clone(CDelegate* d) const { return FinishClone(new CVertLine(*this), d); }
void CVertLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CVertLine::OnGeometryChanged()
{
    // x1 takes x0, keeping the segment upright before the points resync.
    m_geom.Set(2, m_geom.At(0));
    SyncFromGeometry();
    Calculate();
}

void CVertLine::Calculate()
{
    const double length = LengthXY(0.0, GetPointAt(1).y - GetPointAt(0).y);
    m_result.Clear();
    m_result.SetReal("length", length);
    SetValueText(length, true);
}

// --- CStarLine ---
CStarLine::CStarLine() : CLineGauge(2309, ZCT_POLYLINE) {}
CUCObj* CStarLine::Clone(CDelegate* d) const { return FinishClone(new CStarLine(*this), d); }
void CStarLine::OnGeometryChanged() { Calculate(); }

void CStarLine::Calculate()
{
    std::vector<double> rays;
    double sum = 0.0;
    // Point 0 is the centre; n points give n - 1 rays, and their sum is the main reading.
    const __zk_point_f64_ c = GetPointAt(0);
    for (int i = 1; i < GetPointCount(); ++i) {
        const __zk_point_f64_ p = GetPointAt(i);
        rays.push_back(LengthXY(p.x - c.x, p.y - c.y));
        sum += rays.back();
    }
    m_result.Clear();
    m_result.SetReals("length", rays);
    m_result.SetReal("sum", sum);
    SetValueText(sum, true);
}

void CStarLine::Draw(ZkPainter& painter) const
{
    // Draws each ray itself rather than calling the base drawing, so no dimension line appears.
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    const __zk_point_f64_ c = GetPointAt(0);
    for (int i = 1; i < GetPointCount(); ++i)
        painter.DrawLine(c.x, c.y, GetPointAt(i).x, GetPointAt(i).y);
    const __zk_rect r = GetCurRect();
    DrawCaption(painter, r.left, r.top - 2);
    // The reading sits 4 pixels past the bounding box's bottom-right corner; without
    // ZGS_SHOW_VALUE nothing is written.
    if ((m_appearance & ZGS_SHOW_VALUE) && !m_text.empty())
        painter.DrawText(r.right + 4 * painter.PixelSize(), r.bottom, m_text, m_textColor, m_fontSize, ZTA_BOTTOMLEFT);
}

// --- CRakeLine ---
CRakeLine::CRakeLine() : CLineGauge(2310, ZCT_RAKE) {}
CUCObj* CRakeLine::Clone(CDelegate* d) const { return FinishClone(new CRakeLine(*this), d); }

void CRakeLine::OnGeometryChanged()
{
    // Value 4 is the tooth count, rounded and held to 2..100: 7.4 gives 7, 250 gives 100.
    m_geom.Set(4, std::clamp(std::round(m_geom.At(4)), 2.0, 100.0));
    Calculate();
}

void CRakeLine::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    const double length = LengthXY(b.x - a.x, b.y - a.y);
    // Floored at 2 so teeth - 1 is never zero; length 30 with 4 teeth gives pitch 10.
    const double teeth = std::max(m_geom.At(4), 2.0);
    m_result.Clear();
    m_result.SetReal("length", length);
    m_result.SetReal("pitch", length / (teeth - 1.0));
    SetValueText(length, true);
}

void CRakeLine::Draw(ZkPainter& painter) const
{
    CLineGauge::Draw(painter);
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // A zero-length segment gives no normal direction, so only the base drawing remains.
    if (len <= 0.0)
        return;
    const int teeth = static_cast<int>(std::max(m_geom.At(4), 2.0));
    // Normal of the segment scaled to 6 screen pixels; teeth reach that far on each side.
    const double nx = -(b.y - a.y) / len * 6.0 * painter.PixelSize(), ny = (b.x - a.x) / len * 6.0 * painter.PixelSize();
    for (int i = 0; i < teeth; ++i) {
        // Teeth are spaced evenly, t = 0 on point 0 and t = 1 on point 1.
        const double t = static_cast<double>(i) / (teeth - 1);
        const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
        painter.DrawLine(x - nx, y - ny, x + nx, y + ny);
    }
}

// --- CPolyLine ---
CPolyLine::CPolyLine() : CLineGauge(2311, ZCT_POLYLINE) {}
CUCObj* CPolyLine::Clone(CDelegate* d) const { return FinishClone(new CPolyLine(*this), d); }
void CPolyLine::OnGeometryChanged() { Calculate(); }
void CPolyLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CPolyLine::Calculate()
{
    std::vector<double> segments;
    double total = 0.0;
    // One segment per consecutive pair of points; fewer than two points leave the list empty and
    // the total 0.
    for (int i = 1; i < GetPointCount(); ++i) {
        const __zk_point_f64_ a = GetPointAt(i - 1), b = GetPointAt(i);
        segments.push_back(LengthXY(b.x - a.x, b.y - a.y));
        total += segments.back();
    }
    m_result.Clear();
    m_result.SetReal("length", total);
    m_result.SetReals("segments", segments);
    SetValueText(total, true);
}

// --- CPerpdLine ---
CPerpdLine::CPerpdLine() : CLineGauge(2312, ZCT_POLYLINE) {}
CUCObj* CPerpdLine::Clone(CDelegate* d) const { return FinishClone(new CPerpdLine(*this), d); }
void CPerpdLine::OnGeometryChanged() { Calculate(); }

void CPerpdLine::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1), p = GetPointAt(2);
    // The foot is on the whole line, not limited to the segment, so "length" is the perpendicular
    // distance from p to that line.
    const __zk_point_f64_ f = Foot(a, b, p);
    const double length = LengthXY(p.x - f.x, p.y - f.y);
    m_result.Clear();
    m_result.SetReal("length", length);
    // The foot is stored in raw coordinates as one (x, y) pair.
    m_result.SetPoints("foot", {f.x, f.y});
    SetValueText(length, true);
}

void CPerpdLine::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1), p = GetPointAt(2);
    const __zk_point_f64_ f = Foot(a, b, p);
    painter.DrawLine(a.x, a.y, b.x, b.y);
    painter.SetPen(m_borderColor, m_lineWidth, ZLT_DASH);
    // A dashed pen marks the perpendicular from p to its foot.
    painter.DrawLine(p.x, p.y, f.x, f.y);
    const __zk_rect r = GetCurRect();
    DrawCaption(painter, r.left, r.top - 2);
    // The reading is placed 4 pixels right of p, the measured point.
    if ((m_appearance & ZGS_SHOW_VALUE) && !m_text.empty())
        painter.DrawText(p.x + 4 * painter.PixelSize(), p.y, m_text, m_textColor, m_fontSize, ZTA_BOTTOMLEFT);
}

// --- CCrossLine ---
CCrossLine::CCrossLine() : CLineGauge(2313, ZCT_ANYTWO) {}
CUCObj* CCrossLine::Clone(CDelegate* d) const { return FinishClone(new CCrossLine(*this), d); }
void CCrossLine::OnGeometryChanged() { Calculate(); }
void CCrossLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CCrossLine::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1), c = GetPointAt(2), d = GetPointAt(3);
    // r1 and r2 are the direction vectors of lines a to b and c to d; den is their cross product,
    // zero when the lines are parallel.
    const double r1x = b.x - a.x, r1y = b.y - a.y, r2x = d.x - c.x, r2y = d.y - c.y;
    const double den = r1x * r2y - r1y * r2x;
    double angle = std::fabs(LineAngle(a, b) - LineAngle(c, d));
    // Folds the difference into 0..90: 170 stays 170 then becomes 10, 270 becomes 90, so the
    // reading is the acute angle between the lines.
    angle = std::fmod(angle, 180.0);
    if (angle > 90.0)
        angle = 180.0 - angle;
    m_result.Clear();
    m_result.SetReal("angle", angle);
    // Lines with |den| at or under 1e-12 count as parallel and get no "cross" entry.
    if (std::fabs(den) > 1e-12) {
        // t places the crossing at a + t * r1: a(0,0), b(2,0), c(1,-1), d(1,1) give r1 (2,0), r2
        // (0,2), den 4, t 0.5, so cross (1,0).
        const double t = ((c.x - a.x) * r2y - (c.y - a.y) * r2x) / den;
        m_result.SetPoints("cross", {a.x + t * r1x, a.y + t * r1y});
    }
    char buf[48];
    // Written straight to m_text with a degree sign, so no length unit follows.
    std::snprintf(buf, sizeof buf, "%.3f°", angle);
    m_text = buf;
}

// --- CCoCircle ---
CCoCircle::CCoCircle() : CLineGauge(2314, ZCT_COCIRCLE) {}
CUCObj* CCoCircle::Clone(CDelegate* d) const { return FinishClone(new CCoCircle(*this), d); }
void CCoCircle::OnGeometryChanged() { Calculate(); }

void CCoCircle::Calculate()
{
    // Values 2 and 3 are the two radii; their signs are dropped before measuring.
    const double r1 = std::fabs(m_geom.At(2)), r2 = std::fabs(m_geom.At(3));
    // "length" is the radial width between the circles, e.g. radii 10 and 25 give Length(15); "d1"
    // and "d2" are the diameters.
    const double width = Length(std::fabs(r2 - r1));
    m_result.Clear();
    m_result.SetReal("length", width);
    m_result.SetReal("d1", Length(2.0 * r1));
    m_result.SetReal("d2", Length(2.0 * r2));
    SetValueText(width, true);
}

void CCoCircle::Draw(ZkPainter& painter) const
{
    CLineGauge::Draw(painter);
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    // After the base drawing, adds a circle around the centre (values 0 and 1) with the first
    // radius.
    painter.DrawEllipse(m_geom.At(0), m_geom.At(1), m_geom.At(2), m_geom.At(2), 0.0);
}

// --- CArcLine ---
CArcLine::CArcLine() : CLineGauge(2315, ZCT_ARC) {}
CUCObj* CArcLine::Clone(CDelegate* d) const { return FinishClone(new CArcLine(*this), d); }
void CArcLine::OnGeometryChanged() { Calculate(); }
void CArcLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CArcLine::Calculate()
{
    // Values are (cx, cy, r, start, end), with the angles in degrees.
    const double r = std::fabs(m_geom.At(2));
    const double sweep = Sweep(m_geom.At(3), m_geom.At(4));
    // Arc length is r times the sweep in radians: r 10 and sweep 90 give 15.708 before Length
    // converts it.
    const double arc = Length(r * sweep * M_PI / 180.0);
    m_result.Clear();
    m_result.SetReal("length", arc);
    m_result.SetReal("radius", Length(r));
    // Chord is 2r sin(sweep/2): r 10 and sweep 90 give 14.142; a full 360 sweep gives a chord of
    // 0.
    m_result.SetReal("chord", Length(2.0 * r * std::sin(sweep * M_PI / 360.0)));
    m_result.SetReal("sweep", sweep);
    SetValueText(arc, true);
}

// --- CCircleDist ---
CCircleDist::CCircleDist() : CLineGauge(2316, ZCT_POLYLINE)
{
    // Default shape: centres (20, 40) and (80, 40), then radii 15 and 15.
    m_geom.values = {20.0, 40.0, 80.0, 40.0, 15.0, 15.0};
    // Only the first two value pairs are points; the two radii after them are not.
    m_geom.pointPairs = 2;
    SyncFromGeometry();
}

CUCObj* CCircleDist::Clone(CDelegate* d) const { return FinishClone(new CCircleDist(*this), d); }

void CCircleDist::OnGeometryChanged()
{
    m_geom.pointPairs = 2;  // serialised bodies restore the circle layout; keep both centres as points
    m_rect = m_geom.Bounds(std::max(std::fabs(m_geom.At(4)), std::fabs(m_geom.At(5))));
    Calculate();
}

void CCircleDist::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    // The raw centre distance d feeds "gap", where raw radii are subtracted before one Length
    // conversion; "length" converts the deltas through LengthXY.
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    const double distance = LengthXY(b.x - a.x, b.y - a.y);
    m_result.Clear();
    m_result.SetReal("length", distance);
    // Gap between the circles' edges: centres 60 apart with radii 15 give Length(30); overlapping
    // circles give a negative gap.
    m_result.SetReal("gap", Length(d - std::fabs(m_geom.At(4)) - std::fabs(m_geom.At(5))));
    SetValueText(distance, true);
}

void CCircleDist::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    // Each circle is drawn with its own radius; the line between the centres is dashed.
    painter.DrawEllipse(a.x, a.y, m_geom.At(4), m_geom.At(4), 0.0);
    painter.DrawEllipse(b.x, b.y, m_geom.At(5), m_geom.At(5), 0.0);
    painter.SetPen(m_borderColor, m_lineWidth, ZLT_DASH);
    painter.DrawLine(a.x, a.y, b.x, b.y);
    const __zk_rect r = GetCurRect();
    DrawCaption(painter, r.left, r.top - 2);
    // The reading is written at the midpoint between the two centres.
    if ((m_appearance & ZGS_SHOW_VALUE) && !m_text.empty())
        painter.DrawText((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, m_text, m_textColor, m_fontSize, ZTA_BOTTOMLEFT);
}

// --- CPointAny ---
CPointAny::CPointAny() : CLineGauge(2317, ZCT_POINT) {}
CUCObj* CPointAny::Clone(CDelegate* d) const { return FinishClone(new CPointAny(*this), d); }
void CPointAny::OnGeometryChanged() { Calculate(); }
void CPointAny::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CPointAny::Calculate()
{
    const __zk_point_f64_ p = GetPointAt(0);
    // Each axis goes through the exchange object with its own axis argument; without one the raw
    // coordinate is kept.
    const double x = m_exchange ? m_exchange->GetRealVal(p.x, 1, 1) : p.x;
    const double y = m_exchange ? m_exchange->GetRealVal(p.y, 1, 2) : p.y;
    m_result.Clear();
    m_result.SetReal("x", x);
    m_result.SetReal("y", y);
    char buf[80];
    // No unit is appended: the text is "(x, y)", e.g. "(1.250, 3.000)".
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f)", x, y);
    m_text = buf;
}
