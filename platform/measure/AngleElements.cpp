// The angle measuring elements: angle readings and the apex arc.
#include "AngleElements.h"
#include "ZkPainter.h"

#include <cmath>

namespace {

// Smaller angle between two directions, 0 to 180 degrees.
double Between(double a, double b)
{
    // Folds the gap into 0..180, so 350 and 10 degrees give 340, which folds to 20.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The direction from from to to, given to zkGetNormalAngle as (dy, dx), in the degrees that
// Between works with.
double Dir(__zk_point_f64_ from, __zk_point_f64_ to) { return zkGetNormalAngle(to.y - from.y, to.x - from.x, 1); }

}  // namespace

CAngleAny::CAngleAny() : CAngleGauge(2386, ZCT_POLYLINE) {}
CUCObj* CAngleAny::Clone(CDelegate* d) const { return FinishClone(new CAngleAny(*this), d); }

void CAngleAny::CalcValue()
{
    // Point 1 is the apex; the result is the angle between the rays to points 0 and 2, from 0 to
    // 180.
    const __zk_point_f64_ apex = GetPointAt(1);
    SetAngle(Between(Dir(apex, GetPointAt(0)), Dir(apex, GetPointAt(2))));
}

void CAngleAny::Draw(ZkPainter& painter) const
{
    CAngleGauge::Draw(painter);
    const __zk_point_f64_ apex = GetPointAt(1);
    const double a0 = Dir(apex, GetPointAt(0)), a2 = Dir(apex, GetPointAt(2));
    // The sweep is wrapped into -180..180 so the arc takes the short way. For example, a0 = 350
    // and a2 = 10 give -340, which wraps to 20.
    double sweep = a2 - a0;
    if (sweep > 180.0)
        sweep -= 360.0;
    if (sweep < -180.0)
        sweep += 360.0;
    DrawAngleArc(painter, apex, a0, sweep);
}

CAngle2E::CAngle2E() : CAngleGauge(2387, ZCT_ANYTWO) {}
CUCObj* CAngle2E::Clone(CDelegate* d) const { return FinishClone(new CAngle2E(*this), d); }
// Points 0 and 1 give one line and points 2 and 3 the other. The result is the folded angle
// between their directions.
void CAngle2E::CalcValue() { SetAngle(Between(Dir(GetPointAt(0), GetPointAt(1)), Dir(GetPointAt(2), GetPointAt(3)))); }

CAngle1E::CAngle1E() : CAngleGauge(2388, ZCT_LINE) {}
CUCObj* CAngle1E::Clone(CDelegate* d) const { return FinishClone(new CAngle1E(*this), d); }
// The direction of the single line is reported as it is, without folding.
void CAngle1E::CalcValue() { SetAngle(Dir(GetPointAt(0), GetPointAt(1))); }

CAngleArc::CAngleArc() : CAngleGauge(2389, ZCT_ARC) {}
CUCObj* CAngleArc::Clone(CDelegate* d) const { return FinishClone(new CAngleArc(*this), d); }

void CAngleArc::CalcValue()
{
    // Values 3 and 4 are the start and end angles. A negative sweep is raised by 360, so 300 to 30
    // gives 90, and the result is capped at 360.
    double sweep = m_geom.At(4) - m_geom.At(3);
    while (sweep < 0.0)
        sweep += 360.0;
    SetAngle(std::fmin(sweep, 360.0));
}
