// The CSector measuring element: its shape, readings and drawing.
#include "CSector.h"
#include "GaugeMath.h"

#include <cmath>

CSector::CSector() : CAreaGauge(1855, ZPK_SECTOR) {}

CUCObj* CSector::Clone(CDelegate* d) const { return FinishClone(new CSector(*this), d); }

void CSector::OnGeometryChanged() { Calculate(); }

void CSector::AddReadings()
{
    m_result.SetReal("radius", Length(std::fabs(m_geom.At(2))));
    m_result.SetReal("sweep", gauge_detail::Sweep(m_geom.At(3), m_geom.At(4)));
}
