// The CAngle2E measuring element: its shape, readings and drawing.
#include "CAngle2E.h"
#include "GaugeMath.h"

CAngle2E::CAngle2E() : CAngleGauge(2387, ZCT_ANYTWO) {}

CUCObj* CAngle2E::Clone(CDelegate* d) const { return FinishClone(new CAngle2E(*this), d); }

void CAngle2E::CalcValue() { SetAngle(gauge_detail::Between(gauge_detail::Dir(GetPointAt(0), GetPointAt(1)), gauge_detail::Dir(GetPointAt(2), GetPointAt(3)))); }
