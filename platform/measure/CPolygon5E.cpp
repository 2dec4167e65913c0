// The CPolygon5E measuring element: its shape, readings and drawing.
#include "CPolygon5E.h"

CPolygon5E::CPolygon5E() : ZkRegularPolygonGauge(1809, 5) {}

CUCObj* CPolygon5E::Clone(CDelegate* d) const { return FinishClone(new CPolygon5E(*this), d); }
