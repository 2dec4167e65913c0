// The CFreePolygon measuring element: its shape, readings and drawing.
#include "CFreePolygon.h"

CFreePolygon::CFreePolygon() : CAreaGauge(1812, ZPK_POLYGON) {}

CUCObj* CFreePolygon::Clone(CDelegate* d) const { return FinishClone(new CFreePolygon(*this), d); }

void CFreePolygon::OnGeometryChanged() { Calculate(); }

void CFreePolygon::AddReadings() {}
