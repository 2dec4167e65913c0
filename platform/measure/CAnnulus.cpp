// The CAnnulus measuring element: its shape, readings and drawing.
#include "CAnnulus.h"

#include <cmath>
#include <algorithm>

CAnnulus::CAnnulus() : CAreaGauge(1857, ZPK_ANNULUS) {}

CUCObj* CAnnulus::Clone(CDelegate* d) const { return FinishClone(new CAnnulus(*this), d); }

// Calculate runs the common readings and then AddReadings below.
void CAnnulus::OnGeometryChanged() { Calculate(); }

void CAnnulus::AddReadings()
{
    // Taking absolute values and min/max makes the order of the two radii irrelevant, e.g. 30 and
    // 10 give width 20, inner 10, outer 30 before Length.
    const double r1 = std::fabs(m_geom.At(2)), r2 = std::fabs(m_geom.At(3));
    m_result.SetReal("width", Length(std::fabs(r2 - r1)));
    m_result.SetReal("inner", Length(std::min(r1, r2)));
    m_result.SetReal("outer", Length(std::max(r1, r2)));
}
