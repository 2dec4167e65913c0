// The CAngleArc measuring element: its shape, readings and drawing.
#include "CAngleArc.h"
#include "GaugeMath.h"

#include <cmath>

CAngleArc::CAngleArc() : CAngleGauge(2389, ZCT_ARC) {}

CUCObj* CAngleArc::Clone(CDelegate* d) const { return FinishClone(new CAngleArc(*this), d); }

void CAngleArc::CalcValue()
{
    SetAngle(gauge_detail::Sweep(m_geom.At(3), m_geom.At(4)));
}
