// The CSquare measuring element: its shape, readings and drawing.
#include "CSquare.h"

#include <cmath>
#include <algorithm>

CSquare::CSquare() : CAreaGauge(1803, ZPK_RECT) { OnGeometryChanged(); }

CUCObj* CSquare::Clone(CDelegate* d) const { return FinishClone(new CSquare(*this), d); }

void CSquare::OnGeometryChanged()
{
    // The longer side wins, e.g. (10, 10, 40, 25) becomes (10, 10, 40, 40); since side is never
    // negative, right and bottom end up at or past left and top.
    const double side = std::max(std::fabs(m_geom.At(2) - m_geom.At(0)), std::fabs(m_geom.At(3) - m_geom.At(1)));
    m_geom.Set(2, m_geom.At(0) + side);
    m_geom.Set(3, m_geom.At(1) + side);
    SyncFromGeometry();
    Calculate();
}

void CSquare::AddReadings() { m_result.SetReal("side", Length(std::fabs(m_geom.At(2) - m_geom.At(0)))); }
