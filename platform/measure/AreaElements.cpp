// The area measuring elements: shape constraints and the readings each adds.
#include "AreaElements.h"
#include "CDiskHelper.h"

#include <algorithm>
#include <cmath>

namespace {

// Straight-line distance between two points.
double Dist(__zk_point_f64_ a, __zk_point_f64_ b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The counterclockwise sweep from a0 to a1 in 0..360. For example, 270 to 90 gives 180, and 0 to
// 720 is capped at 360.
double Sweep(double a0, double a1)
{
    double s = a1 - a0;
    while (s < 0.0)
        s += 360.0;
    return std::min(s, 360.0);
}

}  // namespace

// --- plain shapes ---
CRectMv::CRectMv() : CAreaGauge(1802, ZPK_RECT) {}
CUCObj* CRectMv::Clone(CDelegate* d) const { return FinishClone(new CRectMv(*this), d); }
void CRectMv::OnGeometryChanged() { Calculate(); }
void CRectMv::AddReadings()
{
    // Values 0..3 hold two corners. The width and height are passed to LengthXY as signed
    // differences along one axis each.
    m_result.SetReal("width", LengthXY(m_geom.At(2) - m_geom.At(0), 0.0));
    m_result.SetReal("height", LengthXY(0.0, m_geom.At(3) - m_geom.At(1)));
}

// Calling the hook in the constructor makes the default geometry square from the start.
CSquare::CSquare() : CAreaGauge(1803, ZPK_RECT) { OnGeometryChanged(); }
CUCObj* CSquare::Clone(CDelegate* d) const { return FinishClone(new CSquare(*this), d); }
void CSquare::OnGeometryChanged()
{
    // The side is the larger of the two spans, and the second corner is always set to the first
    // corner plus the side on both axes. For example, (0, 0) to (30, -50) becomes (0, 0) to (50,
    // 50).
    const double side = std::max(std::fabs(m_geom.At(2) - m_geom.At(0)), std::fabs(m_geom.At(3) - m_geom.At(1)));
    m_geom.Set(2, m_geom.At(0) + side);
    m_geom.Set(3, m_geom.At(1) + side);
    SyncFromGeometry();
    Calculate();
}
void CSquare::AddReadings() { m_result.SetReal("side", Length(std::fabs(m_geom.At(2) - m_geom.At(0)))); }

CTriangle::CTriangle() : CAreaGauge(1807, ZPK_POLYGON) { OnGeometryChanged(); }
CUCObj* CTriangle::Clone(CDelegate* d) const { return FinishClone(new CTriangle(*this), d); }
void CTriangle::OnGeometryChanged()
{
    // Any point list that is not exactly three points is replaced by a triangle in m_rect. A
    // rectangle {0, 0, 100, 80} gives (0, 80), (50, 0) and (100, 80).
    if (m_geom.values.size() != 6) {
        const __zk_rect r = m_rect;
        m_geom.values = {double(r.left), double(r.bottom), (r.left + r.right) / 2.0, double(r.top), double(r.right),
                         double(r.bottom)};
        SyncFromGeometry();
    }
    Calculate();
}
// A triangle adds no readings beyond those of the base class.
void CTriangle::AddReadings() {}

CRectAny::CRectAny() : CAreaGauge(1808, ZPK_POLYGON) { OnGeometryChanged(); }
CUCObj* CRectAny::Clone(CDelegate* d) const { return FinishClone(new CRectAny(*this), d); }
void CRectAny::OnGeometryChanged()
{
    // vertices 0 and 1 give one side; the distance of vertex 2 from that side gives the other
    m_geom.values.resize(8, 0.0);
    // The earlier resize guarantees that three points can be read; any missing values read as 0.
    const __zk_point_f64_ a = m_geom.Point(0), b = m_geom.Point(1), c = m_geom.Point(2);
    // The 1e-9 floor prevents division by zero when vertices 0 and 1 coincide. The normal is then
    // zero and all four corners collapse onto that point.
    const double len = std::max(Dist(a, b), 1e-9);
    const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
    // h is the signed distance of vertex 2 from the side through a and b. With a (0, 0), b (10, 0)
    // and c (12, 5), h = 5 and the corners become (0, 0), (10, 0), (10, 5), (0, 5).
    const double h = (c.x - b.x) * nx + (c.y - b.y) * ny;
    m_geom.values = {a.x, a.y, b.x, b.y, b.x + nx * h, b.y + ny * h, a.x + nx * h, a.y + ny * h};
    SyncFromGeometry();
    Calculate();
}
void CRectAny::AddReadings()
{
    const __zk_point_f64_ a = m_geom.Point(0), b = m_geom.Point(1), c = m_geom.Point(2);
    // After the rebuild, edge a to b is the width and edge b to c is the height.
    m_result.SetReal("width", LengthXY(b.x - a.x, b.y - a.y));
    m_result.SetReal("height", LengthXY(c.x - b.x, c.y - b.y));
}

CFreePolygon::CFreePolygon() : CAreaGauge(1812, ZPK_POLYGON) {}
CUCObj* CFreePolygon::Clone(CDelegate* d) const { return FinishClone(new CFreePolygon(*this), d); }
void CFreePolygon::OnGeometryChanged() { Calculate(); }
void CFreePolygon::AddReadings() {}

CCircle::CCircle() : CAreaGauge(1852, ZPK_CIRCLE) {}
CUCObj* CCircle::Clone(CDelegate* d) const { return FinishClone(new CCircle(*this), d); }
void CCircle::OnGeometryChanged()
{
    // Value 3 is kept equal to value 2, so both radius slots match.
    m_geom.Set(3, m_geom.At(2));
    Calculate();
}
void CCircle::AddReadings()
{
    // The absolute value makes a negative stored radius read as positive.
    m_result.SetReal("radius", Length(std::fabs(m_geom.At(2))));
    m_result.SetReal("diameter", Length(2.0 * std::fabs(m_geom.At(2))));
}

CSector::CSector() : CAreaGauge(1855, ZPK_SECTOR) {}
CUCObj* CSector::Clone(CDelegate* d) const { return FinishClone(new CSector(*this), d); }
void CSector::OnGeometryChanged() { Calculate(); }
void CSector::AddReadings()
{
    m_result.SetReal("radius", Length(std::fabs(m_geom.At(2))));
    // Values 3 and 4 are the start and end angles of the sector.
    m_result.SetReal("sweep", Sweep(m_geom.At(3), m_geom.At(4)));
}

CEllipse::CEllipse() : CAreaGauge(1856, ZPK_ELLIPSE) {}
CUCObj* CEllipse::Clone(CDelegate* d) const { return FinishClone(new CEllipse(*this), d); }
void CEllipse::OnGeometryChanged() { Calculate(); }
void CEllipse::AddReadings()
{
    m_result.SetReal("rx", Length(std::fabs(m_geom.At(2))));
    m_result.SetReal("ry", Length(std::fabs(m_geom.At(3))));
}

CAnnulus::CAnnulus() : CAreaGauge(1857, ZPK_ANNULUS) {}
CUCObj* CAnnulus::Clone(CDelegate* d) const { return FinishClone(new CAnnulus(*this), d); }
void CAnnulus::OnGeometryChanged() { Calculate(); }
void CAnnulus::AddReadings()
{
    // min and max make the order of the two radii irrelevant. r1 = 30 and r2 = 10 give width 20,
    // inner 10 and outer 30.
    const double r1 = std::fabs(m_geom.At(2)), r2 = std::fabs(m_geom.At(3));
    m_result.SetReal("width", Length(std::fabs(r2 - r1)));
    m_result.SetReal("inner", Length(std::min(r1, r2)));
    m_result.SetReal("outer", Length(std::max(r1, r2)));
}

CRing::CRing() : CAreaGauge(1858, ZPK_TORUS) {}
CUCObj* CRing::Clone(CDelegate* d) const { return FinishClone(new CRing(*this), d); }
void CRing::OnGeometryChanged() { Calculate(); }
void CRing::AddReadings()
{
    // Values 2 and 3 are the radii and values 4 and 5 the angles; the width is their radial gap.
    m_result.SetReal("width", Length(std::fabs(m_geom.At(3) - m_geom.At(2))));
    m_result.SetReal("sweep", Sweep(m_geom.At(4), m_geom.At(5)));
}

// --- regular polygons ---
ZkRegularPolygonGauge::ZkRegularPolygonGauge(int subclassType, int corners)
    : CAreaGauge(subclassType, ZPK_POLYGON), m_corners(corners)
{
    // Every regular polygon starts inscribed in a 100 by 80 rectangle.
    SetClientRect(0, 0, 100, 80);
}

void ZkRegularPolygonGauge::SetClientRect(int x, int y, int width, int height)
{
    // The polygon is centred in the rectangle, and its radius is half the smaller side. A phase of
    // -90 puts vertex 0 at (cx, cy - radius): for 100 by 80, the centre is (50, 40), the radius
    // 40, and vertex 0 lands at (50, 0).
    const double w = std::max(width, 1), h = std::max(height, 1);
    Regenerate(x + w / 2.0, y + h / 2.0, std::min(w, h) / 2.0, -90.0, 0);
}

void ZkRegularPolygonGauge::Regenerate(double cx, double cy, double radius, double phase, int anchor)
{
    // With fewer than three corners the geometry is left untouched.
    if (m_corners < 3)
        return;
    m_geom.values.clear();
    for (int i = 0; i < m_corners; ++i) {
        // Vertex anchor lands exactly on phase, and the other vertices follow at equal steps. With
        // six corners, anchor 2 and phase 0, vertex 0 sits at -120 degrees.
        const double a = (phase + 360.0 * (i - anchor) / m_corners) * M_PI / 180.0;
        m_geom.values.push_back(cx + radius * std::cos(a));
        m_geom.values.push_back(cy + radius * std::sin(a));
    }
    SyncFromGeometry();
    Calculate();
}

void ZkRegularPolygonGauge::MoveHandle(int index, __zk_point_f64_ point)
{
    // An index outside the corners is ignored.
    if (index < 0 || index >= m_corners)
        return;
    // The centre is the average of the current vertices.
    double cx = 0.0, cy = 0.0;
    for (std::size_t k = 0; k < m_geom.PointCount(); ++k)
        cx += m_geom.Point(k).x, cy += m_geom.Point(k).y;
    cx /= std::max<std::size_t>(m_geom.PointCount(), 1);
    cy /= std::max<std::size_t>(m_geom.PointCount(), 1);
    // The radius is at least 1, so dragging a handle onto the centre does not collapse the
    // polygon.
    const double radius = std::max(std::hypot(point.x - cx, point.y - cy), 1.0);
    // The dragged vertex becomes the anchor at the pointer's angle. The whole polygon is rebuilt
    // around the same centre, so it stays regular.
    Regenerate(cx, cy, radius, zkGetNormalAngle(point.y - cy, point.x - cx, 1), index);
}

void ZkRegularPolygonGauge::AddReadings()
{
    const __zk_point_f64_ a = m_geom.Point(0), b = m_geom.Point(1);
    // Vertices 0 and 1 give the side.
    m_result.SetReal("side", LengthXY(b.x - a.x, b.y - a.y));
}

CTriangleEq::CTriangleEq() : ZkRegularPolygonGauge(1804, 3) {}
CUCObj* CTriangleEq::Clone(CDelegate* d) const { return FinishClone(new CTriangleEq(*this), d); }
CPolygon5E::CPolygon5E() : ZkRegularPolygonGauge(1809, 5) {}
CUCObj* CPolygon5E::Clone(CDelegate* d) const { return FinishClone(new CPolygon5E(*this), d); }
CPolygon6E::CPolygon6E() : ZkRegularPolygonGauge(1810, 6) {}
CUCObj* CPolygon6E::Clone(CDelegate* d) const { return FinishClone(new CPolygon6E(*this), d); }

// --- circles from drawn points ---
ZkPointCircleGauge::ZkPointCircleGauge(int subclassType, int points)
    : CAreaGauge(subclassType, ZPK_CIRCLE), m_points(static_cast<std::size_t>(points))
{
}

void ZkPointCircleGauge::SetClientRect(int x, int y, int width, int height)
{
    const double w = std::max(width, 1), h = std::max(height, 1), r = std::min(w, h) / 2.0;
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        // Two points sit at 0 and 180 degrees, and three at 90, 210 and 330. For 100 by 80 with
        // two points, r = 40 and the points are (90, 40) and (10, 40).
        const double a = (m_points.size() == 2 ? 180.0 * i : 90.0 + 120.0 * i) * M_PI / 180.0;
        m_points[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    // A centred circle is stored before Fit runs, so a refused fit still leaves a circle. The
    // second sync passes on what Fit produced.
    m_geom.values = {cx, cy, r, r};
    SyncFromGeometry();
    Fit();
    SyncFromGeometry();
}

void ZkPointCircleGauge::SetPoint(int index, __zk_point_f64_ point)
{
    // An out-of-range index or a non-finite coordinate is ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= m_points.size() || !std::isfinite(point.x) ||
        !std::isfinite(point.y))
        return;
    m_points[static_cast<std::size_t>(index)] = point;
    // When Fit refuses the points, the new point is kept but the circle and readings stay as they
    // were.
    if (Fit()) {
        SyncFromGeometry();
        Calculate();
    }
}

__zk_point_f64_ ZkPointCircleGauge::GetPoint(int index) const
{
    // An out-of-range index returns a default-constructed point.
    return index >= 0 && static_cast<std::size_t>(index) < m_points.size() ? m_points[static_cast<std::size_t>(index)]
                                                                           : __zk_point_f64_{};
}

void ZkPointCircleGauge::AddReadings()
{
    m_result.SetReal("radius", Length(std::fabs(m_geom.At(2))));
    m_result.SetReal("diameter", Length(2.0 * std::fabs(m_geom.At(2))));
}

int ZkPointCircleGauge::SerializeBody(ZkStream* stream, int read)
{
    if (!CAreaGauge::SerializeBody(stream, read))
        return 0;
    // The points follow the base body as two doubles each. Their count is not stored; it comes
    // from m_points, so the reader must be the same kind as the writer.
    for (__zk_point_f64_& p : m_points) {
        if (read ? !(CDiskHelper::Read(stream, &p.x) && CDiskHelper::Read(stream, &p.y))
                 : !(CDiskHelper::Write(stream, p.x) && CDiskHelper::Write(stream, p.y)))
            return 0;
    }
    return 1;
}

void ZkPointCircleGauge::SaveGeometry(std::vector<double>* out) const
{
    // The base values come first, then the points; RestoreGeometry reads them in the same order.
    CAreaGauge::SaveGeometry(out);
    for (const __zk_point_f64_& p : m_points)
        out->insert(out->end(), {p.x, p.y});
}

void ZkPointCircleGauge::RestoreGeometry(const std::vector<double>& in, std::size_t* pos)
{
    CAreaGauge::RestoreGeometry(in, pos);
    // If the points are missing, only the base part is restored and *pos stops after it.
    if (in.size() < *pos + 2 * m_points.size())
        return;
    for (__zk_point_f64_& p : m_points) {
        p = {in[*pos], in[*pos + 1]};
        *pos += 2;
    }
}

void ZkPointCircleGauge::TranslateGeometry(double dx, double dy)
{
    // The drawn points move with the circle, so a later Fit starts from where the circle now is.
    for (__zk_point_f64_& p : m_points)
        p = {p.x + dx, p.y + dy};
    CAreaGauge::TranslateGeometry(dx, dy);
}

void ZkPointCircleGauge::RotateGeometry(double cx, double cy, double angleDeg)
{
    // The same rotation is applied to the drawn points as to the base geometry.
    const double a = angleDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (__zk_point_f64_& p : m_points)
        p = {cx + (p.x - cx) * c - (p.y - cy) * s, cy + (p.x - cx) * s + (p.y - cy) * c};
    CAreaGauge::RotateGeometry(cx, cy, angleDeg);
}

CCircle3P::CCircle3P() : ZkPointCircleGauge(1853, 3) { SetClientRect(0, 0, 100, 80); }
CUCObj* CCircle3P::Clone(CDelegate* d) const { return FinishClone(new CCircle3P(*this), d); }

bool CCircle3P::Fit()
{
    double cx = 0.0, cy = 0.0, r = 0.0;
    // Fits the circle through the three points. When zkCalcArcCenter64 fails, the geometry is
    // untouched and false is returned.
    if (!zkCalcArcCenter64(m_points[0], m_points[1], m_points[2], &cx, &cy, &r))
        return false;
    m_geom.values = {cx, cy, r, r};
    return true;
}

CCircle2P::CCircle2P() : ZkPointCircleGauge(1854, 2) { SetClientRect(0, 0, 100, 80); }
CUCObj* CCircle2P::Clone(CDelegate* d) const { return FinishClone(new CCircle2P(*this), d); }

bool CCircle2P::Fit()
{
    // The two points are the ends of a diameter. For (10, 40) and (90, 40), the centre is (50, 40)
    // and r = 40; coincident points give 0 and are refused.
    const double r = Dist(m_points[0], m_points[1]) / 2.0;
    if (r <= 0.0)
        return false;
    m_geom.values = {(m_points[0].x + m_points[1].x) / 2.0, (m_points[0].y + m_points[1].y) / 2.0, r, r};
    return true;
}
