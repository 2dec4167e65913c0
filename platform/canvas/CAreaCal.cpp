// The area caliber: geometry, measures, hit-testing, drawing and the image cut of one area shape.
#include "CAreaCal.h"
#include "BodyReadRules.h"
#include "CDiskHelper.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds one picking shape as its type m_pickType and a flat list of doubles in m_geom.values.
// Circles, annuli, tori, ellipses and sectors store a centre, radii and angles; rectangles store
// two corners, and polygons store x, y pairs. Every shape edit except a deferred SetGeometryAt
// ends with SyncFromGeometry, which clamps the values and rebuilds the integer bounds m_rect, and
// then OnGeometryChanged. Outline turns each shape into a closed point list, which the area and
// perimeter fallbacks, the polygon hit test and the outline drawing all use. Shot keeps a copy of
// the image pixels under the current rectangle in m_areaImage, which each object owns and frees
// itself.
constexpr int kArcSegments = 72;

// Rotates p about c by `deg` degrees with the usual rotation matrix: (1, 0) about the origin by 90
// gives (0, 1).
__zk_point_f64_ Turn(__zk_point_f64_ p, __zk_point_f64_ c, double deg)
{
    const double a = deg * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
    return {c.x + (p.x - c.x) * cs - (p.y - c.y) * sn, c.y + (p.x - c.x) * sn + (p.y - c.y) * cs};
}

double Sweep(double a0, double a1) { return BodyReadRules::SweepDegrees(a0, a1); }

// Measures angle's offset from a0 within [0, 360) and accepts it when it is no larger than the
// sweep. For a0 = 350, a1 = 10 and angle 5: the offset is 15 and the sweep 20, so it is inside.
// The 1e-9 tolerance keeps the end angle itself inside.
bool AngleWithin(double angle, double a0, double a1)
{
    double rel = std::fmod(angle - a0, 360.0);
    if (rel < 0.0)
        rel += 360.0;
    return rel <= Sweep(a0, a1) + 1e-9;
}

// Even-odd ray casting: each edge that crosses the horizontal line through p to the right of p
// flips `inside`. `poly` must not be empty, because j starts at size() - 1.
bool PolygonContains(const std::vector<__zk_point_f64_>& poly, __zk_point_f64_ p)
{
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const __zk_point_f64_ a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

void ArcPoints(std::vector<__zk_point_f64_>* out, double cx, double cy, double r, double a0, double sweep)
{
    // Segments scale with the sweep, at least 2: a full turn gives 72 segments and 73 points, the
    // last repeating the first; 90 degrees gives 18 segments and 19 points.
    const int n = std::max(2, static_cast<int>(kArcSegments * sweep / 360.0));
    for (int i = 0; i <= n; ++i) {
        const double a = (a0 + sweep * i / n) * M_PI / 180.0;
        out->push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

}  // namespace

CAreaCal::CAreaCal(int subclassType, int pickType) : CCaliber(subclassType), m_pickType(pickType)
{
    SetShape(pickType);
}

// The cut image is cloned, so each copy owns and frees its own.
CAreaCal::CAreaCal(const CAreaCal& other)
    : CCaliber(other), m_pickType(other.m_pickType), m_geom(other.m_geom), m_displayStyle(other.m_displayStyle),
      m_areaImage(zkCloneImage(other.m_areaImage))
{
}

CAreaCal::~CAreaCal() { zkDestroyImage(m_areaImage); }

void CAreaCal::Destroy(int flags)
{
    // Freed and nulled here, so that the destructor does not destroy the same image a second time.
    zkDestroyImage(m_areaImage);
    m_areaImage = nullptr;
    CCaliber::Destroy(flags);
}

void CAreaCal::SetShape(int pickType)
{
    // The shape's geometry description is reset for the new type, then the values are rebuilt from
    // the current m_rect through SetClientRect.
    m_pickType = pickType;
    m_geom.angleIndexes.clear();
    switch (pickType) {
    case ZPK_CIRCLE:
    case ZPK_ANNULUS: m_geom.pointPairs = 1; break;
    case ZPK_TORUS: m_geom.pointPairs = 1, m_geom.angleIndexes = {4, 5}; break;
    case ZPK_ELLIPSE: m_geom.pointPairs = 1, m_geom.angleIndexes = {4}; break;
    case ZPK_SECTOR: m_geom.pointPairs = 1, m_geom.angleIndexes = {3, 4}; break;
    default: m_geom.pointPairs = -1; break;
    }
    const __zk_rect r = m_rect;
    SetClientRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CAreaCal::SetClientRect(int x, int y, int width, int height)
{
    // Width and height are at least 1. For x = 10, y = 20, 100 x 60: the centre is (60, 50) and r
    // = 30, so an annulus gets radii 15 and 30 and a sector gets radius 30 from 0 to 90 degrees.
    const double w = std::max(width, 1), h = std::max(height, 1);
    const double cx = x + w / 2.0, cy = y + h / 2.0, r = std::min(w, h) / 2.0;
    switch (m_pickType) {
    case ZPK_CIRCLE: m_geom.values = {cx, cy, r, r}; break;
    case ZPK_ANNULUS: m_geom.values = {cx, cy, r / 2.0, r}; break;
    case ZPK_TORUS: m_geom.values = {cx, cy, r / 2.0, r, 0.0, 180.0}; break;
    case ZPK_ELLIPSE: m_geom.values = {cx, cy, w / 2.0, h / 2.0, 0.0}; break;
    case ZPK_SECTOR: m_geom.values = {cx, cy, r, 0.0, 90.0}; break;
    case ZPK_POLYGON:
    // The four corners of the rectangle in order, as x, y pairs.
    case ZPK_CUSTOM: m_geom.values = {double(x), double(y), x + w, double(y), x + w, y + h, double(x), y + h}; break;
    default: m_geom.values = {double(x), double(y), x + w, y + h}; break;
    }
    SyncFromGeometry();
    OnGeometryChanged();  // a shape with rules (a square, a horizontal line) keeps them
}

void CAreaCal::SetGeometryAt(int index, double value, int update)
{
    // a fixed-size shape keeps its count; a polygon may grow, a whole point at a time
    const bool polygon = m_pickType == ZPK_POLYGON || m_pickType == ZPK_CUSTOM;
    const auto at = static_cast<std::size_t>(index);
    // The value count the write needs. A polygon rounds it up to a whole point: index 7 gives 8
    // and index 8 gives 10. A fixed shape gets index + 1, which fails PickValueCountFits past the
    // type's count, so the write is refused.
    const std::size_t grown = polygon ? (at + 2) / 2 * 2 : at + 1;
    if (index < 0 || (at >= m_geom.values.size() && !BodyReadRules::PickValueCountFits(m_pickType, grown)) ||
        !m_geom.Set(at, value))
        return;
    if (m_geom.values.size() < grown)
        m_geom.values.resize(grown, 0.0);
    // With update 0 the values change but m_rect and the listeners wait for a later sync.
    if (update) {
        SyncFromGeometry();
        OnGeometryChanged();
    }
}

void CAreaCal::SetAdaptVertex(const __zk_point_* points, int count)
{
    // Every point is checked before anything changes, so one bad point leaves the shape as it was.
    if (!points || count < 3 || count > BodyReadRules::kMaxShapePoints)
        return;
    for (int i = 0; i < count; ++i) {
        if (!BodyReadRules::IsCoordinate(points[i].x) || !BodyReadRules::IsCoordinate(points[i].y))
            return;
    }
    if (m_pickType != ZPK_POLYGON && m_pickType != ZPK_CUSTOM)
        SetShape(ZPK_POLYGON);
    m_geom.values.clear();
    for (int i = 0; i < count; ++i) {
        m_geom.values.push_back(points[i].x);
        m_geom.values.push_back(points[i].y);
    }
    SyncFromGeometry();
    OnGeometryChanged();
}

void CAreaCal::SyncFromGeometry()
{
    // Values are clamped into coordinate range first, so the bounds below are computed from values
    // a read would accept.
    m_geom.ClampCoordinates();
    const auto& v = m_geom;
    switch (m_pickType) {
    case ZPK_RECT: {
        // Corners are floored and ceiled, so the integer rectangle covers fractional corners
        // entirely.
        m_rect = zkgNormalizeRect({BodyReadRules::FloorToCanvasInt(v.At(0)), BodyReadRules::FloorToCanvasInt(v.At(1)),
                                   BodyReadRules::CeilToCanvasInt(v.At(2)), BodyReadRules::CeilToCanvasInt(v.At(3))});
        return;
    }
    case ZPK_ELLIPSE:
        // Ellipse, annulus and torus pass their larger radius, circle and sector their radius, and
        // point lists 0.
        m_rect = v.Bounds(std::max(std::fabs(v.At(2)), std::fabs(v.At(3))));
        return;
    case ZPK_CIRCLE:
    case ZPK_SECTOR:
        m_rect = v.Bounds(std::fabs(v.At(2)));
        return;
    case ZPK_ANNULUS:
    case ZPK_TORUS:
        m_rect = v.Bounds(std::max(std::fabs(v.At(2)), std::fabs(v.At(3))));
        return;
    default:
        m_rect = v.Bounds(0.0);
        return;
    }
}

std::vector<__zk_point_f64_> CAreaCal::Outline() const
{
    const auto& v = m_geom;
    std::vector<__zk_point_f64_> pts;
    switch (m_pickType) {
    case ZPK_RECT: {
        const __zk_point_f64_ c{(v.At(0) + v.At(2)) / 2.0, (v.At(1) + v.At(3)) / 2.0};
        // The corners turn about the rectangle's centre only when it is marked rotated.
        const double angle = (m_style & ZOS_ROTATED) ? m_angle : 0.0;
        for (const __zk_point_f64_ p : {__zk_point_f64_{v.At(0), v.At(1)}, {v.At(2), v.At(1)}, {v.At(2), v.At(3)},
                                        {v.At(0), v.At(3)}})
            pts.push_back(Turn(p, c, angle));
        break;
    }
    case ZPK_CIRCLE:
    case ZPK_ANNULUS:
        ArcPoints(&pts, v.At(0), v.At(1), m_pickType == ZPK_CIRCLE ? v.At(2) : v.At(3), 0.0, 360.0);
        // Drops the closing point that repeats the first, since the outline is treated as closed.
        pts.pop_back();
        break;
    case ZPK_TORUS:
        ArcPoints(&pts, v.At(0), v.At(1), v.At(3), v.At(4), Sweep(v.At(4), v.At(5)));
        {
            std::vector<__zk_point_f64_> inner;
            ArcPoints(&inner, v.At(0), v.At(1), v.At(2), v.At(4), Sweep(v.At(4), v.At(5)));
            // The outer arc runs forward and the inner arc is appended in reverse, so the two arcs
            // form one closed ring sector.
            pts.insert(pts.end(), inner.rbegin(), inner.rend());
        }
        break;
    case ZPK_ELLIPSE:
        for (int i = 0; i < kArcSegments; ++i) {
            const double a = 2.0 * M_PI * i / kArcSegments;
            pts.push_back(Turn({v.At(0) + v.At(2) * std::cos(a), v.At(1) + v.At(3) * std::sin(a)},
                               {v.At(0), v.At(1)}, v.At(4)));
        }
        break;
    case ZPK_SECTOR:
        // The centre comes first, so the closing edge and the first edge are the two radii of the
        // sector.
        pts.push_back({v.At(0), v.At(1)});
        ArcPoints(&pts, v.At(0), v.At(1), v.At(2), v.At(3), Sweep(v.At(3), v.At(4)));
        break;
    default:
        for (std::size_t k = 0; k < v.PointCount(); ++k)
            pts.push_back(v.Point(k));
        break;
    }
    return pts;
}

double CAreaCal::Area() const
{
    const auto& v = m_geom;
    switch (m_pickType) {
    case ZPK_RECT: return std::fabs((v.At(2) - v.At(0)) * (v.At(3) - v.At(1)));
    case ZPK_CIRCLE: return M_PI * v.At(2) * v.At(2);
    case ZPK_ANNULUS: return M_PI * std::fabs(v.At(3) * v.At(3) - v.At(2) * v.At(2));
    case ZPK_TORUS:
        return M_PI * std::fabs(v.At(3) * v.At(3) - v.At(2) * v.At(2)) * Sweep(v.At(4), v.At(5)) / 360.0;
    case ZPK_ELLIPSE: return M_PI * std::fabs(v.At(2) * v.At(3));
    case ZPK_SECTOR: return M_PI * v.At(2) * v.At(2) * Sweep(v.At(3), v.At(4)) / 360.0;
    default: {
        const std::vector<__zk_point_f64_> p = Outline();
        double twice = 0.0;
        // Shoelace formula over the closed outline. For the square (0, 0), (2, 0), (2, 2), (0, 2),
        // `twice` comes to 8, giving an area of 4.
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            twice += p[j].x * p[i].y - p[i].x * p[j].y;
        return std::fabs(twice) / 2.0;
    }
    }
}

double CAreaCal::Perimeter() const
{
    const auto& v = m_geom;
    switch (m_pickType) {
    // Rectangles, tori and polygons fall to the default branch and sum the outline's edges, which
    // includes a rotated rectangle's turned corners.
    case ZPK_CIRCLE: return 2.0 * M_PI * std::fabs(v.At(2));
    // Both the inner and the outer circle count toward the length of the border.
    case ZPK_ANNULUS: return 2.0 * M_PI * (std::fabs(v.At(2)) + std::fabs(v.At(3)));
    case ZPK_ELLIPSE: {
        const double a = std::fabs(v.At(2)), b = std::fabs(v.At(3));
        // For a = b = r, this gives pi * (6r - sqrt(16r^2)) = 2 * pi * r, the circle's perimeter.
        return M_PI * (3.0 * (a + b) - std::sqrt((3.0 * a + b) * (a + 3.0 * b)));  // Ramanujan
    }
    // Two radii plus the arc, with the sweep converted from degrees to radians.
    case ZPK_SECTOR: return 2.0 * std::fabs(v.At(2)) + std::fabs(v.At(2)) * Sweep(v.At(3), v.At(4)) * M_PI / 180.0;
    default: {
        const std::vector<__zk_point_f64_> p = Outline();
        double sum = 0.0;
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            sum += std::hypot(p[i].x - p[j].x, p[i].y - p[j].y);
        return p.size() < 2 ? 0.0 : sum;
    }
    }
}

bool CAreaCal::Contains(__zk_point_f64_ p) const
{
    const auto& v = m_geom;
    // Distance and direction from the stored centre, used by the round shapes below.
    const double d = std::hypot(p.x - v.At(0), p.y - v.At(1));
    const double dir = zkGetNormalAngle(p.y - v.At(1), p.x - v.At(0), 1);
    switch (m_pickType) {
    case ZPK_CIRCLE: return d <= std::fabs(v.At(2));
    case ZPK_ANNULUS: return d >= std::fabs(v.At(2)) && d <= std::fabs(v.At(3));
    case ZPK_TORUS: return d >= std::fabs(v.At(2)) && d <= std::fabs(v.At(3)) && AngleWithin(dir, v.At(4), v.At(5));
    case ZPK_SECTOR: return d <= std::fabs(v.At(2)) && AngleWithin(dir, v.At(3), v.At(4));
    case ZPK_ELLIPSE: {
        // Turns the point back by the ellipse's angle into the ellipse's own axes. Radii are
        // floored at 1e-9 to avoid dividing by zero.
        const __zk_point_f64_ q = Turn(p, {v.At(0), v.At(1)}, -v.At(4));
        const double rx = std::max(std::fabs(v.At(2)), 1e-9), ry = std::max(std::fabs(v.At(3)), 1e-9);
        const double nx = (q.x - v.At(0)) / rx, ny = (q.y - v.At(1)) / ry;
        return nx * nx + ny * ny <= 1.0;
    }
    default: {
        const std::vector<__zk_point_f64_> poly = Outline();
        return poly.size() >= 3 && PolygonContains(poly, p);
    }
    }
}

void CAreaCal::Shot(ZkImage image)
{
    CCaliber::Shot(image);
    zkDestroyImage(m_areaImage);
    m_areaImage = nullptr;
    if (!image)
        return;
    const __zk_rect full{0, 0, zkiGetWidth(image) - 1, zkiGetHeight(image) - 1};
    const __zk_rect r = GetCurRect();
    // The current rectangle intersected with the image, whose inclusive bounds end at width - 1
    // and height - 1.
    const __zk_rect cut{std::max(r.left, full.left), std::max(r.top, full.top), std::min(r.right, full.right),
                        std::min(r.bottom, full.bottom)};
    if (cut.right < cut.left || cut.bottom < cut.top)
        return;
    m_areaImage = zkCreateImage(zkiGetImageType(image), zkgGetRectWidth(cut), zkgGetRectHeight(cut));
    if (m_areaImage)
        zkCopyPixels(image, cut.left, cut.top, zkgGetRectWidth(cut), zkgGetRectHeight(cut), m_areaImage, 0, 0);
}

void CAreaCal::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    // 1 solid, 2 dots, 4 diagonals, 8 a cross hatch; 9 and anything else no fill
    switch (m_displayStyle) {
    case 1: painter.SetBrush(SolidFillColor(), true); break;
    case 2: painter.SetBrushPattern(FillColor(), ZBP_DOTS); break;
    case 4: painter.SetBrushPattern(FillColor(), ZBP_DIAGONAL); break;
    case 8: painter.SetBrushPattern(FillColor(), ZBP_CROSS); break;
    default: painter.SetBrush(FillColor(), false); break;
    }
    const auto& v = m_geom;
    // Circles, ellipses and annuli are drawn as true ellipses, and every other type as its closed
    // outline.
    switch (m_pickType) {
    case ZPK_CIRCLE: painter.DrawEllipse(v.At(0), v.At(1), v.At(2), v.At(2), 0.0); break;
    case ZPK_ELLIPSE: painter.DrawEllipse(v.At(0), v.At(1), v.At(2), v.At(3), v.At(4)); break;
    case ZPK_ANNULUS:
        painter.DrawEllipse(v.At(0), v.At(1), v.At(3), v.At(3), 0.0);
        painter.DrawEllipse(v.At(0), v.At(1), v.At(2), v.At(2), 0.0);
        break;
    default: painter.DrawPolyline(Outline(), true); break;
    }
    const __zk_rect r = GetCurRect();
    // The caption sits 2 pixels above the top of the bounds.
    DrawCaption(painter, r.left, r.top - 2);
}

// Returns handle index + 1 when the point lies within `margin` of a handle on both axes. It
// returns 0 when the point is inside the shape or within `margin` of an outline edge, and -1
// otherwise. Handles are tested first, so a handle lying over the shape still wins.
int CAreaCal::HitTest(__zk_point_f64_ point, double margin) const
{
    for (int i = 0; i < GetHandleCount(); ++i) {
        const __zk_point_f64_ h = GetHandlePos(i);
        if (std::fabs(h.x - point.x) <= margin && std::fabs(h.y - point.y) <= margin)
            return i + 1;
    }
    if (Contains(point))
        return 0;
    const std::vector<__zk_point_f64_> outline = Outline();
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const __zk_point_f64_ a = outline[j], b = outline[i];
        const double lx = b.x - a.x, ly = b.y - a.y, len2 = lx * lx + ly * ly;
        // Projects the point onto edge a-b, with t clamped to [0, 1] so the nearest point stays on
        // the segment. A zero-length edge uses its end point.
        const double t = len2 > 0 ? std::clamp(((point.x - a.x) * lx + (point.y - a.y) * ly) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(a.x + t * lx - point.x, a.y + t * ly - point.y) <= margin)
            return 0;
    }
    return -1;
}

int CAreaCal::GetHandleCount() const
{
    switch (m_pickType) {
    // A rotated rectangle with a non-zero angle offers no handles.
    case ZPK_RECT: return (m_style & ZOS_ROTATED) && m_angle != 0.0 ? 0 : CCaliber::GetHandleCount();
    case ZPK_CIRCLE: return 1;
    case ZPK_ANNULUS:
    case ZPK_ELLIPSE:
    case ZPK_SECTOR:
    case ZPK_TORUS: return 2;
    default: return static_cast<int>(m_geom.PointCount());
    }
}

__zk_point_f64_ CAreaCal::GetHandlePos(int index) const
{
    const auto& v = m_geom;
    const __zk_point_f64_ c{v.At(0), v.At(1)};
    switch (m_pickType) {
    case ZPK_RECT: return CCaliber::GetHandlePos(index);
    // Radius handles sit on the circle to the right of the centre; the angled shapes turn them by
    // their angles.
    case ZPK_CIRCLE: return {c.x + v.At(2), c.y};
    case ZPK_ANNULUS: return {c.x + (index == 0 ? v.At(2) : v.At(3)), c.y};
    case ZPK_ELLIPSE:
        return Turn(index == 0 ? __zk_point_f64_{c.x + v.At(2), c.y} : __zk_point_f64_{c.x, c.y + v.At(3)}, c, v.At(4));
    case ZPK_SECTOR: return Turn({c.x + v.At(2), c.y}, c, index == 0 ? v.At(3) : v.At(4));
    case ZPK_TORUS: return Turn({c.x + (index == 0 ? v.At(2) : v.At(3)), c.y}, c, v.At(4));
    default: return v.Point(static_cast<std::size_t>(std::max(index, 0)));
    }
}

void CAreaCal::MoveHandle(int index, __zk_point_f64_ p)
{
    // With a count that fits its type, every index written below exists.
    if (!BodyReadRules::PickValueCountFits(m_pickType, m_geom.values.size()) || !BodyReadRules::IsCoordinate(p.x) ||
        !BodyReadRules::IsCoordinate(p.y))
        return;  // every write below stays inside the values of the type; SyncFromGeometry clamps them
    const auto& v = m_geom;
    const double d = std::hypot(p.x - v.At(0), p.y - v.At(1));
    const double dir = zkGetNormalAngle(p.y - v.At(1), p.x - v.At(0), 1);
    switch (m_pickType) {
    case ZPK_RECT: {
        CCaliber::MoveHandle(index, p);
        // The rectangle is edited by the base class and then reloaded from the integer m_rect, so
        // fractional corners are lost.
        m_geom.values = {double(m_rect.left), double(m_rect.top), double(m_rect.right), double(m_rect.bottom)};
        break;
    }
    // Radii dragged to below 1 stay at 1.
    case ZPK_CIRCLE: m_geom.values[2] = m_geom.values[3] = std::max(d, 1.0); break;
    case ZPK_ANNULUS:
    case ZPK_TORUS: m_geom.values[index == 0 ? 2 : 3] = std::max(d, 1.0); break;
    case ZPK_ELLIPSE: m_geom.values[index == 0 ? 2 : 3] = std::max(d, 1.0); break;
    case ZPK_SECTOR:
        m_geom.values[2] = std::max(d, 1.0);
        m_geom.values[index == 0 ? 3 : 4] = dir;
        // Keeps the end angle at or above the start: with the start at 300 and the end dragged to
        // 30, the end becomes 390, a sweep of 90.
        if (m_geom.values[4] < m_geom.values[3])
            m_geom.values[4] += 360.0;
        break;
    default:
        if (index >= 0 && static_cast<std::size_t>(index) < m_geom.PointCount()) {
            m_geom.values[2 * index] = p.x;
            m_geom.values[2 * index + 1] = p.y;
        }
        break;
    }
    SyncFromGeometry();
    OnGeometryChanged();
}

void CAreaCal::SaveGeometry(std::vector<double>* out) const
{
    // The base part comes first and m_geom after it, in the same order RestoreGeometry takes them
    // back.
    CCaliber::SaveGeometry(out);
    m_geom.AppendTo(out);
}

void CAreaCal::RestoreGeometry(const std::vector<double>& in, std::size_t* pos)
{
    CCaliber::RestoreGeometry(in, pos);
    // A failed take skips the sync, and the listeners are not told.
    if (!m_geom.TakeFrom(in, pos))
        return;
    SyncFromGeometry();
    OnGeometryChanged();
}

void CAreaCal::TranslateGeometry(double dx, double dy)
{
    m_geom.Translate(dx, dy);
    SyncFromGeometry();
    OnGeometryChanged();
}

void CAreaCal::RotateGeometry(double cx, double cy, double angleDeg)
{
    if (m_pickType == ZPK_RECT) {
        // the rectangle keeps its sides and turns about its own centre, which moves on the circle
        // about (cx, cy); the values stay fractional so an alignment moves it exactly
        const __zk_point_f64_ mid{(m_geom.At(0) + m_geom.At(2)) / 2.0, (m_geom.At(1) + m_geom.At(3)) / 2.0};
        // Only the centre moves on the circle about (cx, cy). The corners keep their sides and the
        // turn goes into m_angle with the rotated flag.
        const __zk_point_f64_ moved = Turn(mid, {cx, cy}, angleDeg);
        m_geom.Translate(moved.x - mid.x, moved.y - mid.y);
        m_angle = std::fmod(m_angle + angleDeg, 360.0);
        m_style |= ZOS_ROTATED;
        SyncFromGeometry();
    } else {
        m_geom.Rotate(cx, cy, angleDeg);
        SyncFromGeometry();
    }
    OnGeometryChanged();
}

int CAreaCal::SerializeBody(ZkStream* stream, int read)
{
    if (!CCaliber::SerializeBody(stream, read))
        return 0;
    // The written order is type, display style, value count, then the values, and reading takes
    // them back in the same order.
    int type = m_pickType, count = static_cast<int>(m_geom.values.size());
    if (!read) {
        if (!CDiskHelper::Write(stream, type) || !CDiskHelper::Write(stream, m_displayStyle) ||
            !CDiskHelper::Write(stream, count))
            return 0;
        for (double v : m_geom.values) {
            if (!CDiskHelper::Write(stream, v))
                return 0;
        }
        return 1;
    }
    int style = 0;
    // a known type, the type's count, every value a coordinate
    if (!CDiskHelper::Read(stream, &type) || !CDiskHelper::Read(stream, &style) ||
        !BodyReadRules::ReadCount(stream, &count, 0, 2 * BodyReadRules::kMaxShapePoints) ||
        !BodyReadRules::PickValueCountFits(type, static_cast<std::size_t>(count)))
        return 0;
    std::vector<double> values(static_cast<std::size_t>(count));
    for (double& v : values) {
        if (!BodyReadRules::ReadCoordinate(stream, &v))
            return 0;
    }
    const __zk_rect keep = m_rect;
    // SetShape rebuilds the values from m_rect, so the read bounds are saved first and put back
    // afterwards, and the values read then replace the rebuilt ones.
    SetShape(type);
    m_rect = keep;
    // The display style is taken as read; Draw treats any value it does not list as no fill.
    m_displayStyle = style;
    m_geom.values = std::move(values);
    SyncFromGeometry();
    OnGeometryChanged();
    return 1;
}

// These accessors return -1, 0 and 0.0 for a null handle.
int zpkGetType(const CAreaCal* handle) { return handle ? handle->GetShape() : -1; }
int zpkGetGeometryCount(const CAreaCal* handle) { return handle ? handle->GetGeometryCount() : 0; }
double zpkGetGeometry(const CAreaCal* handle, int index) { return handle ? handle->GetGeometryAt(index) : 0.0; }
