// The CCircle3P measuring element: its shape, readings and drawing.
#include "CCircle3P.h"
#include "BodyReadRules.h"

CCircle3P::CCircle3P() : ZkPointCircleGauge(1853, 3) { SetClientRect(0, 0, 100, 80); }

CUCObj* CCircle3P::Clone(CDelegate* d) const { return FinishClone(new CCircle3P(*this), d); }

bool CCircle3P::Fit()
{
    double cx = 0.0, cy = 0.0, r = 0.0;
    if (!zkCalcArcCenter64(m_points[0], m_points[1], m_points[2], &cx, &cy, &r))
        return false;
    if (!BodyReadRules::IsCoordinate(cx) || !BodyReadRules::IsCoordinate(cy) || !BodyReadRules::IsCoordinate(r))
        return false;  // nearly in line: a circle too large to store; the last one stays
    m_geom.values = {cx, cy, r, r};
    return true;
}
