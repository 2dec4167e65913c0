// The CCircle2P measuring element: its shape, readings and drawing.
#include "CCircle2P.h"
#include "GaugeMath.h"

CCircle2P::CCircle2P() : ZkPointCircleGauge(1854, 2) { SetClientRect(0, 0, 100, 80); }

CUCObj* CCircle2P::Clone(CDelegate* d) const { return FinishClone(new CCircle2P(*this), d); }

bool CCircle2P::Fit()
{
    // Coincident points give a radius of 0, so Fit fails and the previous circle stays.
    const double r = gauge_detail::Dist(m_points[0], m_points[1]) / 2.0;
    if (r <= 0.0)
        return false;
    // The centre is the midpoint and r fills both radii: (0,0) and (10,0) give (5, 0, 5, 5).
    m_geom.values = {(m_points[0].x + m_points[1].x) / 2.0, (m_points[0].y + m_points[1].y) / 2.0, r, r};
    return true;
}
