// The CRectMv measuring element: its shape, readings and drawing.
#include "CRectMv.h"

CRectMv::CRectMv() : CAreaGauge(1802, ZPK_RECT) {}

CUCObj* CRectMv::Clone(CDelegate* d) const { return FinishClone(new CRectMv(*this), d); }

void CRectMv::OnGeometryChanged() { Calculate(); }

void CRectMv::AddReadings()
{
    m_result.SetReal("width", LengthXY(m_geom.At(2) - m_geom.At(0), 0.0));
    m_result.SetReal("height", LengthXY(0.0, m_geom.At(3) - m_geom.At(1)));
}
