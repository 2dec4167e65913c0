// The curve caliber: geometry, hit-testing, drawing and the body stream of one cutting curve.
#include "CCurveCal.h"
#include "BodyReadRules.h"
#include "CDiskHelper.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

namespace {

// Projects p onto segment ab with t clamped to 0..1, so past either end the distance is measured
// to that endpoint; a zero-length segment measures to a. For a (0,0), b (10,0) and p (15,3), t is
// 1.5, clamped to 1, giving hypot(5, 3), about 5.83.
double SegmentDistance(__zk_point_f64_ p, __zk_point_f64_ a, __zk_point_f64_ b)
{
    const double lx = b.x - a.x, ly = b.y - a.y, len2 = lx * lx + ly * ly;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * lx + (p.y - a.y) * ly) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * lx - p.x, a.y + t * ly - p.y);
}

// 72 points a turn; a sweep is at most one turn, whatever the values say.
void Circle(std::vector<__zk_point_f64_>* out, double cx, double cy, double r, double a0, double sweep)
{
    // A non-finite sweep becomes 0, which still yields three points, all at the start angle.
    sweep = std::isfinite(sweep) ? std::clamp(sweep, -360.0, 360.0) : 0.0;
    a0 = BodyReadRules::NormalizedDegrees(a0);
    // About one segment per 5 degrees, never fewer than 2: a 90 degree sweep gives 18 segments
    // and, with both ends included, 19 points.
    const int n = std::max(2, static_cast<int>(72 * std::fabs(sweep) / 360.0));
    for (int i = 0; i <= n; ++i) {
        const double a = (a0 + sweep * i / n) * M_PI / 180.0;
        out->push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

}  // namespace

// m_classCurveType is fixed here and is what SerializeBody accepts; the layout is set before
// SetClientRect fills in default values for a 100 by 80 box.
CCurveCal::CCurveCal(int subclassType, int curveType)
    : CCaliber(subclassType), m_curveType(curveType), m_classCurveType(curveType)
{
    SetLayout(curveType);
    SetClientRect(0, 0, 100, 80);
}

// Records, for each curve type, the number of point pairs and which value slots hold angles (arc 3
// and 4, ellipse 4); a type not listed gets -1 point pairs.
void CCurveCal::SetLayout(int curveType)
{
    m_curveType = curveType;
    m_geom.angleIndexes.clear();
    switch (curveType) {
    case ZCT_ARC: m_geom.pointPairs = 1, m_geom.angleIndexes = {3, 4}; break;
    case ZCT_CIRCLE:
    case ZCT_COCIRCLE:
    case ZCT_SPOKE: m_geom.pointPairs = 1; break;
    case ZCT_ELLIPSE: m_geom.pointPairs = 1, m_geom.angleIndexes = {4}; break;
    case ZCT_RAKE: m_geom.pointPairs = 2; break;
    default: m_geom.pointPairs = -1; break;
    }
}

void CCurveCal::SetClientRect(int x, int y, int width, int height)
{
    // Width and height are at least 1. The box (0, 0, 100, 80) gives centre (50, 40) and radius
    // 40, the shorter half side; the arc then runs from 180 to 360 degrees, the spoke gets 8
    // spokes and the rake 5 teeth.
    const double w = std::max(width, 1), h = std::max(height, 1);
    const double cx = x + w / 2.0, cy = y + h / 2.0, r = std::min(w, h) / 2.0;
    switch (m_curveType) {
    case ZCT_POINT: m_geom.values = {cx, cy}; break;
    case ZCT_ARC: m_geom.values = {cx, cy, r, 180.0, 360.0}; break;
    case ZCT_CIRCLE: m_geom.values = {cx, cy, r}; break;
    case ZCT_COCIRCLE: m_geom.values = {cx, cy, r / 2.0, r}; break;
    case ZCT_SPOKE: m_geom.values = {cx, cy, r / 2.0, r, 8}; break;
    case ZCT_RAKE: m_geom.values = {double(x), cy, x + w, cy, 5}; break;
    case ZCT_ELLIPSE: m_geom.values = {cx, cy, w / 2.0, h / 2.0, 0.0}; break;
    case ZCT_ANYTWO: m_geom.values = {double(x), double(y), x + w, double(y), double(x), y + h, x + w, y + h}; break;
    case ZCT_POLYLINE:
    // The default polyline is a triangle: bottom left, top centre, bottom right.
    case ZCT_CLOSED_POLYLINE: m_geom.values = {double(x), y + h, cx, double(y), x + w, y + h}; break;
    default: m_geom.values = {double(x), double(y), x + w, y + h}; break;
    }
    SyncFromGeometry();
    OnGeometryChanged();  // a shape with rules (a square, a horizontal line) keeps them
}

void CCurveCal::SetGeometryAt(int index, double value, int update)
{
    // a fixed-size curve keeps its count; a polyline may grow, a whole point at a time
    const bool polyline = m_curveType == ZCT_POLYLINE || m_curveType == ZCT_CLOSED_POLYLINE;
    const auto at = static_cast<std::size_t>(index);
    // A polyline rounds up to a whole point: index 4 or 5 gives 6 values; any other type needs
    // exactly index plus 1.
    const std::size_t grown = polyline ? (at + 2) / 2 * 2 : at + 1;
    if (index < 0 || (at >= m_geom.values.size() && !BodyReadRules::CurveValueCountFits(m_curveType, grown)) ||
        !m_geom.Set(at, value))
        return;
    if (m_geom.values.size() < grown)
        m_geom.values.resize(grown, 0.0);
    // With update 0 the bounds and OnGeometryChanged wait for a later updating call, so several
    // values can be set before one recalculation.
    if (update) {
        SyncFromGeometry();
        OnGeometryChanged();
    }
}

// Sets the value count to twice points; added points start at (0, 0). The bounds are not
// recomputed and OnGeometryChanged is not called here.
void CCurveCal::SetSegmentCount(int points)
{
    if (points < 1 || points > 2048)
        return;
    m_geom.values.resize(static_cast<std::size_t>(points) * 2, 0.0);
}

// Clamps the values, then derives m_rect from them, passing the largest absolute radius slot for
// round types; a cocircle with radii 20 and 40 passes 40.
void CCurveCal::SyncFromGeometry()
{
    m_geom.ClampCoordinates();
    double radius = 0.0;
    switch (m_curveType) {
    case ZCT_ARC:
    case ZCT_CIRCLE: radius = std::fabs(m_geom.At(2)); break;
    case ZCT_COCIRCLE:
    case ZCT_SPOKE:
    case ZCT_ELLIPSE: radius = std::max(std::fabs(m_geom.At(2)), std::fabs(m_geom.At(3))); break;
    default: break;
    }
    m_rect = m_geom.Bounds(radius);
}

std::vector<__zk_point_f64_> CCurveCal::Path() const
{
    const auto& v = m_geom;
    std::vector<__zk_point_f64_> pts;
    switch (m_curveType) {
    // The sweep is end minus start, which MoveHandle keeps positive by lifting the end angle above
    // the start.
    case ZCT_ARC: Circle(&pts, v.At(0), v.At(1), v.At(2), v.At(3), v.At(4) - v.At(3)); break;
    case ZCT_CIRCLE:
    case ZCT_COCIRCLE:
    // A cocircle or spoke draws only the circle of its second radius, slot 3.
    case ZCT_SPOKE: Circle(&pts, v.At(0), v.At(1), v.At(m_curveType == ZCT_CIRCLE ? 2 : 3), 0.0, 360.0); break;
    case ZCT_ELLIPSE: {
        // 73 points round the ellipse, each rotated by the angle in slot 4 about the centre; the
        // last point equals the first.
        const double a = v.At(4) * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
        for (int i = 0; i <= 72; ++i) {
            const double t = 2.0 * M_PI * i / 72;
            const double x = v.At(2) * std::cos(t), y = v.At(3) * std::sin(t);
            pts.push_back({v.At(0) + x * c - y * s, v.At(1) + x * s + y * c});
        }
        break;
    }
    default:
        for (std::size_t k = 0; k < v.PointCount(); ++k)
            pts.push_back(v.Point(k));
        // A closed polyline repeats its first point so the drawn line returns to the start.
        if (m_curveType == ZCT_CLOSED_POLYLINE && !pts.empty())
            pts.push_back(pts.front());
        break;
    }
    return pts;
}

void CCurveCal::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    painter.SetBrush(m_bodyColor, false);
    if (m_curveType == ZCT_POINT) {
        // The point is a cross whose arms reach 6 times the painter's pixel size to each side of
        // the point.
        const double s = 6.0 * painter.PixelSize();
        painter.DrawLine(m_geom.At(0) - s, m_geom.At(1), m_geom.At(0) + s, m_geom.At(1));
        painter.DrawLine(m_geom.At(0), m_geom.At(1) - s, m_geom.At(0), m_geom.At(1) + s);
    } else if (m_curveType == ZCT_ANYTWO) {
        painter.DrawLine(m_geom.At(0), m_geom.At(1), m_geom.At(2), m_geom.At(3));
        // The two segments of an any-two curve are drawn separately and never joined.
        painter.DrawLine(m_geom.At(4), m_geom.At(5), m_geom.At(6), m_geom.At(7));
    } else {
        painter.DrawPolyline(Path(), false);
    }
    const __zk_rect r = GetCurRect();
    DrawCaption(painter, r.left, r.top - 2);
}

// Returns handle index plus 1 when a handle lies within margin in both x and y, 0 when the curve
// itself is within margin, and -1 otherwise; handles are tested first, so they win over the curve.
int CCurveCal::HitTest(__zk_point_f64_ point, double margin) const
{
    for (int i = 0; i < GetHandleCount(); ++i) {
        const __zk_point_f64_ h = GetHandlePos(i);
        if (std::fabs(h.x - point.x) <= margin && std::fabs(h.y - point.y) <= margin)
            return i + 1;
    }
    std::vector<__zk_point_f64_> path = Path();
    if (m_curveType == ZCT_ANYTWO) {
        // The path is replaced by the first segment, and the second is tested on its own, so the
        // gap between the two does not count as a hit.
        path = {m_geom.Point(0), m_geom.Point(1)};
        if (SegmentDistance(point, m_geom.Point(2), m_geom.Point(3)) <= margin)
            return 0;
    }
    // A one-point path comes from a point curve, which has no handles, so it is hit by distance
    // alone.
    if (path.size() == 1)
        return std::hypot(path[0].x - point.x, path[0].y - point.y) <= margin ? 0 : -1;
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (SegmentDistance(point, path[i - 1], path[i]) <= margin)
            return 0;
    }
    return -1;
}

int CCurveCal::GetHandleCount() const
{
    switch (m_curveType) {
    case ZCT_ARC: return 2;
    case ZCT_CIRCLE: return 1;
    case ZCT_COCIRCLE:
    case ZCT_SPOKE:
    case ZCT_ELLIPSE: return 2;
    // A point curve has no handles; dragging it moves the whole object.
    case ZCT_POINT: return 0;
    default: return static_cast<int>(m_geom.PointCount());
    }
}

__zk_point_f64_ CCurveCal::GetHandlePos(int index) const
{
    const auto& v = m_geom;
    const auto onCircle = [&](double r, double deg) {
        return __zk_point_f64_{v.At(0) + r * std::cos(deg * M_PI / 180.0), v.At(1) + r * std::sin(deg * M_PI / 180.0)};
    };
    switch (m_curveType) {
    // Handles sit on the circle: the arc at its start and end angles, circles at angle 0 on each
    // radius, the ellipse at its angle on rx and 90 degrees further on ry.
    case ZCT_ARC: return onCircle(v.At(2), index == 0 ? v.At(3) : v.At(4));
    case ZCT_CIRCLE: return onCircle(v.At(2), 0.0);
    case ZCT_COCIRCLE:
    case ZCT_SPOKE: return onCircle(index == 0 ? v.At(2) : v.At(3), 0.0);
    case ZCT_ELLIPSE: return index == 0 ? onCircle(v.At(2), v.At(4)) : onCircle(v.At(3), v.At(4) + 90.0);
    // Negative indexes are clamped to point 0.
    default: return v.Point(static_cast<std::size_t>(std::max(index, 0)));
    }
}

void CCurveCal::MoveHandle(int index, __zk_point_f64_ p)
{
    if (!BodyReadRules::CurveValueCountFits(m_curveType, m_geom.values.size()) || !BodyReadRules::IsCoordinate(p.x) ||
        !BodyReadRules::IsCoordinate(p.y))
        return;  // every write below stays inside the values of the type; SyncFromGeometry clamps them
    auto& v = m_geom.values;
    // The new radius is the distance from the centre, at least 1 so a radius can never collapse to
    // 0.
    const double d = std::max(std::hypot(p.x - m_geom.At(0), p.y - m_geom.At(1)), 1.0);
    const double dir = zkGetNormalAngle(p.y - m_geom.At(1), p.x - m_geom.At(0), 1);
    switch (m_curveType) {
    case ZCT_ARC:
        v[2] = d;
        v[index == 0 ? 3 : 4] = dir;
        // Keeps the end above the start: a start of 300 and a new end of 30 become an end of 390.
        if (v[4] < v[3])
            v[4] += 360.0;
        break;
    case ZCT_CIRCLE: v[2] = d; break;
    case ZCT_COCIRCLE:
    case ZCT_SPOKE:
    // The ellipse handles change only rx or ry; its rotation angle is not changed by dragging.
    case ZCT_ELLIPSE: v[index == 0 ? 2 : 3] = d; break;
    default:
        if (index >= 0 && static_cast<std::size_t>(index) < m_geom.PointCount()) {
            v[2 * static_cast<std::size_t>(index)] = p.x;
            v[2 * static_cast<std::size_t>(index) + 1] = p.y;
        }
        break;
    }
    SyncFromGeometry();
    OnGeometryChanged();
}

void CCurveCal::SaveGeometry(std::vector<double>* out) const
{
    // Geometry goes out after the base's values, and RestoreGeometry reads it back in the same
    // order; if TakeFrom fails, bounds and OnGeometryChanged are left as they were.
    CCaliber::SaveGeometry(out);
    m_geom.AppendTo(out);
}

void CCurveCal::RestoreGeometry(const std::vector<double>& in, std::size_t* pos)
{
    CCaliber::RestoreGeometry(in, pos);
    if (!m_geom.TakeFrom(in, pos))
        return;
    SyncFromGeometry();
    OnGeometryChanged();
}

void CCurveCal::TranslateGeometry(double dx, double dy)
{
    m_geom.Translate(dx, dy);
    SyncFromGeometry();
    OnGeometryChanged();
}

void CCurveCal::RotateGeometry(double cx, double cy, double angleDeg)
{
    m_geom.Rotate(cx, cy, angleDeg);
    SyncFromGeometry();
    OnGeometryChanged();
}

int CCurveCal::SerializeBody(ZkStream* stream, int read)
{
    if (!CCaliber::SerializeBody(stream, read))
        return 0;
    // Written as type, count, then each value; reading expects the same order.
    int type = m_curveType, count = static_cast<int>(m_geom.values.size());
    if (!read) {
        if (!CDiskHelper::Write(stream, type) || !CDiskHelper::Write(stream, count))
            return 0;
        for (double v : m_geom.values) {
            if (!CDiskHelper::Write(stream, v))
                return 0;
        }
        return 1;
    }
    // the type is the class's own, the count the type's, every value a coordinate
    if (!CDiskHelper::Read(stream, &type) || type != m_classCurveType ||
        !BodyReadRules::ReadCount(stream, &count, 0, 2 * BodyReadRules::kMaxShapePoints) ||
        !BodyReadRules::CurveValueCountFits(type, static_cast<std::size_t>(count)))
        return 0;
    // Values go into a local vector first, so a failed read leaves the curve's own geometry
    // unchanged.
    std::vector<double> values(static_cast<std::size_t>(count));
    for (double& v : values) {
        if (!BodyReadRules::ReadCoordinate(stream, &v))
            return 0;
    }
    // The layout is reset from the checked type before the values are taken over, then bounds and
    // dependants are updated.
    SetLayout(type);
    m_geom.values = std::move(values);
    SyncFromGeometry();
    OnGeometryChanged();
    return 1;
}

// Each of these accessors accepts null and then returns its fallback value.
int zctGetType(const CCurveCal* handle) { return handle ? handle->GetCurveType() : -1; }
int zctGetGeometryCount(const CCurveCal* handle) { return handle ? handle->GetGeometryCount() : 0; }
double zctGetGeometry(const CCurveCal* handle, int index) { return handle ? handle->GetGeometryAt(index) : 0.0; }
