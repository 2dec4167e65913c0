// The CCircle measuring element: its shape, readings and drawing.
#include "CCircle.h"

#include <cmath>

CCircle::CCircle() : CAreaGauge(1852, ZPK_CIRCLE) {}

CUCObj* CCircle::Clone(CDelegate* d) const { return FinishClone(new CCircle(*this), d); }

void CCircle::OnGeometryChanged()
{
    m_geom.Set(3, m_geom.At(2));
    Calculate();
}

void CCircle::AddReadings()
{
    m_result.SetReal("radius", Length(std::fabs(m_geom.At(2))));
    m_result.SetReal("diameter", Length(2.0 * std::fabs(m_geom.At(2))));
}
