// The CAngle1E measuring element: its shape, readings and drawing.
#include "CAngle1E.h"
#include "GaugeMath.h"

CAngle1E::CAngle1E() : CAngleGauge(2388, ZCT_LINE) {}

CUCObj* CAngle1E::Clone(CDelegate* d) const { return FinishClone(new CAngle1E(*this), d); }

void CAngle1E::CalcValue() { SetAngle(gauge_detail::Dir(GetPointAt(0), GetPointAt(1))); }
