// The CAngleAny measuring element: its shape, readings and drawing.
#include "CAngleAny.h"
#include "GaugeMath.h"

CAngleAny::CAngleAny() : CAngleGauge(2386, ZCT_POLYLINE) {}

CUCObj* CAngleAny::Clone(CDelegate* d) const { return FinishClone(new CAngleAny(*this), d); }

void CAngleAny::CalcValue()
{
    // Point 1 is the apex, so the reading is the angle between the rays from it to points 0 and 2.
    const __zk_point_f64_ apex = GetPointAt(1);
    SetAngle(gauge_detail::Between(gauge_detail::Dir(apex, GetPointAt(0)), gauge_detail::Dir(apex, GetPointAt(2))));
}

void CAngleAny::Draw(ZkPainter& painter) const
{
    CAngleGauge::Draw(painter);
    const __zk_point_f64_ apex = GetPointAt(1);
    const double a0 = gauge_detail::Dir(apex, GetPointAt(0)), a2 = gauge_detail::Dir(apex, GetPointAt(2));
    // The raw difference is wrapped into -180 to 180 so the arc takes the shorter way, e.g. a0 =
    // 350, a2 = 10 gives -340, then +20.
    double sweep = a2 - a0;
    if (sweep > 180.0)
        sweep -= 360.0;
    if (sweep < -180.0)
        sweep += 360.0;
    DrawAngleArc(painter, apex, a0, sweep);
}
