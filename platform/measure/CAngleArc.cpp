// The CAngleArc measuring element: its shape, readings and drawing.
#include "CAngleArc.h"

#include <cmath>

CAngleArc::CAngleArc() : CAngleGauge(2389, ZCT_ARC) {}

CUCObj* CAngleArc::Clone(CDelegate* d) const { return FinishClone(new CAngleArc(*this), d); }

void CAngleArc::CalcValue()
{
    double sweep = m_geom.At(4) - m_geom.At(3);
    while (sweep < 0.0)
        sweep += 360.0;
    SetAngle(std::fmin(sweep, 360.0));
}
