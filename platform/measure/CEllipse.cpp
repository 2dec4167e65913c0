// The CEllipse measuring element: its shape, readings and drawing.
#include "CEllipse.h"

#include <cmath>

CEllipse::CEllipse() : CAreaGauge(1856, ZPK_ELLIPSE) {}

CUCObj* CEllipse::Clone(CDelegate* d) const { return FinishClone(new CEllipse(*this), d); }

void CEllipse::OnGeometryChanged() { Calculate(); }

void CEllipse::AddReadings()
{
    m_result.SetReal("rx", Length(std::fabs(m_geom.At(2))));
    m_result.SetReal("ry", Length(std::fabs(m_geom.At(3))));
}
