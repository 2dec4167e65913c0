// The CPolygon6E measuring element: its shape, readings and drawing.
#include "CPolygon6E.h"

CPolygon6E::CPolygon6E() : ZkRegularPolygonGauge(1810, 6) {}

CUCObj* CPolygon6E::Clone(CDelegate* d) const { return FinishClone(new CPolygon6E(*this), d); }
