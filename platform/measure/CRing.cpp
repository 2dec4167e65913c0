// The CRing measuring element: its shape, readings and drawing.
#include "CRing.h"
#include "GaugeMath.h"

#include <cmath>

CRing::CRing() : CAreaGauge(1858, ZPK_TORUS) {}

CUCObj* CRing::Clone(CDelegate* d) const { return FinishClone(new CRing(*this), d); }

void CRing::OnGeometryChanged() { Calculate(); }

void CRing::AddReadings()
{
    m_result.SetReal("width", Length(std::fabs(m_geom.At(3) - m_geom.At(2))));
    m_result.SetReal("sweep", gauge_detail::Sweep(m_geom.At(4), m_geom.At(5)));
}
