// The base of the circle elements fixed by drawn points.
#include "ZkPointCircleGauge.h"
#include "BodyReadRules.h"
#include "CDiskHelper.h"

#include <cmath>
#include <algorithm>

ZkPointCircleGauge::ZkPointCircleGauge(int subclassType, int points)
    : CAreaGauge(subclassType, ZPK_CIRCLE), m_points(static_cast<std::size_t>(points))
{
}

void ZkPointCircleGauge::SetClientRect(int x, int y, int width, int height)
{
    // Sizes below 1 are raised to 1, and the radius is half the shorter side, so the circle fits
    // the rectangle: 100 by 80 gives radius 40 about the centre.
    const double w = std::max(width, 1), h = std::max(height, 1), r = std::min(w, h) / 2.0;
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        // With two points they lie opposite each other at 0 and 180 degrees, a diameter. Otherwise
        // they are 120 degrees apart starting at 90, so three points sit at 90, 210 and 330
        // degrees.
        const double a = (m_points.size() == 2 ? 180.0 * i : 90.0 + 120.0 * i) * M_PI / 180.0;
        m_points[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    // The geometry is set to the rectangle's circle before Fit, so if Fit fixes no circle that one
    // stands. The sync after Fit picks up the fitted circle when there is one.
    m_geom.values = {cx, cy, r, r};
    SyncFromGeometry();
    Fit();
    SyncFromGeometry();
}

void ZkPointCircleGauge::SetPoint(int index, __zk_point_f64_ point)
{
    // Out-of-range indices and coordinates that BodyReadRules rejects leave every point untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= m_points.size() || !BodyReadRules::IsCoordinate(point.x) ||
        !BodyReadRules::IsCoordinate(point.y))
        return;
    m_points[static_cast<std::size_t>(index)] = point;
    // The point is stored even when Fit fails, but the circle and readings then keep their old
    // values.
    if (Fit()) {
        SyncFromGeometry();
        Calculate();
    }
}

__zk_point_f64_ ZkPointCircleGauge::GetPoint(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_points.size() ? m_points[static_cast<std::size_t>(index)]
                                                                           : __zk_point_f64_{};
}

void ZkPointCircleGauge::AddReadings()
{
    // The third geometry value is the radius. fabs keeps a negative stored radius from giving a
    // negative reading.
    m_result.SetReal("radius", Length(std::fabs(m_geom.At(2))));
    m_result.SetReal("diameter", Length(2.0 * std::fabs(m_geom.At(2))));
}

int ZkPointCircleGauge::SerializeBody(ZkStream* stream, int read)
{
    // The base body comes first, then each point as x then y. Reading and writing must keep this
    // order, and the first failing field makes the whole body fail with 0.
    if (!CAreaGauge::SerializeBody(stream, read))
        return 0;
    for (__zk_point_f64_& p : m_points) {
        if (read ? !(BodyReadRules::ReadCoordinate(stream, &p.x) && BodyReadRules::ReadCoordinate(stream, &p.y))
                 : !(CDiskHelper::Write(stream, p.x) && CDiskHelper::Write(stream, p.y)))
            return 0;
    }
    return 1;
}

void ZkPointCircleGauge::SaveGeometry(std::vector<double>* out) const
{
    CAreaGauge::SaveGeometry(out);
    for (const __zk_point_f64_& p : m_points)
        out->insert(out->end(), {p.x, p.y});
}

void ZkPointCircleGauge::RestoreGeometry(const std::vector<double>& in, std::size_t* pos)
{
    CAreaGauge::RestoreGeometry(in, pos);
    // When fewer values remain than the points need, the points keep their values and pos is not
    // advanced.
    if (in.size() < *pos + 2 * m_points.size())
        return;
    for (__zk_point_f64_& p : m_points) {
        p = {in[*pos], in[*pos + 1]};
        *pos += 2;
    }
}

void ZkPointCircleGauge::TranslateGeometry(double dx, double dy)
{
    // The points are clamped one by one, and the base then moves its own geometry.
    for (__zk_point_f64_& p : m_points)
        p = {BodyReadRules::ClampCoordinate(p.x + dx), BodyReadRules::ClampCoordinate(p.y + dy)};
    CAreaGauge::TranslateGeometry(dx, dy);
}

void ZkPointCircleGauge::RotateGeometry(double cx, double cy, double angleDeg)
{
    // Standard rotation about (cx, cy): at 90 degrees the point (cx + 1, cy) goes to (cx, cy + 1).
    const double a = angleDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (__zk_point_f64_& p : m_points)
        p = {BodyReadRules::ClampCoordinate(cx + (p.x - cx) * c - (p.y - cy) * s),
             BodyReadRules::ClampCoordinate(cy + (p.x - cx) * s + (p.y - cy) * c)};
    CAreaGauge::RotateGeometry(cx, cy, angleDeg);
}
