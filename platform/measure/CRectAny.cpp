// The CRectAny measuring element: its shape, readings and drawing.
#include "CRectAny.h"
#include "GaugeMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

CRectAny::CRectAny() : CAreaGauge(1808, ZPK_POLYGON) { OnGeometryChanged(); }

CUCObj* CRectAny::Clone(CDelegate* d) const { return FinishClone(new CRectAny(*this), d); }

void CRectAny::OnGeometryChanged()
{
    // vertices 0 and 1 give one side; the distance of vertex 2 from that side gives the other
    m_geom.values.resize(8, 0.0);
    const __zk_point_f64_ a = m_geom.Point(0), b = m_geom.Point(1), c = m_geom.Point(2);
    const double len = std::max(gauge_detail::Dist(a, b), 1e-9);
    const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
    const double h = (c.x - b.x) * nx + (c.y - b.y) * ny;
    const std::vector<double> square = {a.x, a.y, b.x, b.y, b.x + nx * h, b.y + ny * h, a.x + nx * h, a.y + ny * h};
    // values that already are this rectangle stay as they are, so a stored one reads back bit for bit
    const bool same = std::equal(square.begin(), square.end(), m_geom.values.begin(), [](double x, double y) {
        return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
    });
    if (!same)
        m_geom.values = square;
    SyncFromGeometry();
    Calculate();
}

void CRectAny::AddReadings()
{
    const __zk_point_f64_ a = m_geom.Point(0), b = m_geom.Point(1), c = m_geom.Point(2);
    m_result.SetReal("width", LengthXY(b.x - a.x, b.y - a.y));
    m_result.SetReal("height", LengthXY(c.x - b.x, c.y - b.y));
}
