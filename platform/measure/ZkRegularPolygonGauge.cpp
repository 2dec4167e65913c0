// The base of the regular polygon elements: vertices evenly on one circle.
#include "ZkRegularPolygonGauge.h"

#include <cmath>
#include <algorithm>

ZkRegularPolygonGauge::ZkRegularPolygonGauge(int subclassType, int corners)
    : CAreaGauge(subclassType, ZPK_POLYGON), m_corners(corners)
{
    // Starts on a default 100 by 80 rectangle, so the polygon has radius 40 about (50, 40).
    SetClientRect(0, 0, 100, 80);
}

void ZkRegularPolygonGauge::SetClientRect(int x, int y, int width, int height)
{
    const double w = std::max(width, 1), h = std::max(height, 1);
    // A phase of -90 degrees puts vertex 0 at (cx, cy - radius), because sin(-90°) is -1.
    Regenerate(x + w / 2.0, y + h / 2.0, std::min(w, h) / 2.0, -90.0, 0);
}

void ZkRegularPolygonGauge::Regenerate(double cx, double cy, double radius, double phase, int anchor)
{
    // Fewer than three corners leave the geometry as it was.
    if (m_corners < 3)
        return;
    m_geom.values.clear();
    for (int i = 0; i < m_corners; ++i) {
        // Vertex i lies at phase plus (i - anchor) shares of 360 degrees, so the anchor vertex
        // lands exactly at phase. With 4 corners and anchor 1, vertex 0 lies at phase - 90.
        const double a = (phase + 360.0 * (i - anchor) / m_corners) * M_PI / 180.0;
        m_geom.values.push_back(cx + radius * std::cos(a));
        m_geom.values.push_back(cy + radius * std::sin(a));
    }
    SyncFromGeometry();
    Calculate();
}

void ZkRegularPolygonGauge::MoveHandle(int index, __zk_point_f64_ point)
{
    if (index < 0 || index >= m_corners)
        return;
    // The centre is the mean of the current vertices. The dragged vertex gives the new radius, at
    // least 1, and the phase, and the polygon is rebuilt about that centre.
    double cx = 0.0, cy = 0.0;
    for (std::size_t k = 0; k < m_geom.PointCount(); ++k)
        cx += m_geom.Point(k).x, cy += m_geom.Point(k).y;
    cx /= std::max<std::size_t>(m_geom.PointCount(), 1);
    cy /= std::max<std::size_t>(m_geom.PointCount(), 1);
    const double radius = std::max(std::hypot(point.x - cx, point.y - cy), 1.0);
    Regenerate(cx, cy, radius, zkGetNormalAngle(point.y - cy, point.x - cx, 1), index);
}

void ZkRegularPolygonGauge::AddReadings()
{
    // Regenerate spaces the vertices evenly on one circle, so the first side measures every side.
    const __zk_point_f64_ a = m_geom.Point(0), b = m_geom.Point(1);
    m_result.SetReal("side", LengthXY(b.x - a.x, b.y - a.y));
}
