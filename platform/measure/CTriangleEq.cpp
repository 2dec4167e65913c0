// The CTriangleEq measuring element: its shape, readings and drawing.
#include "CTriangleEq.h"

CTriangleEq::CTriangleEq() : ZkRegularPolygonGauge(1804, 3) {}

CUCObj* CTriangleEq::Clone(CDelegate* d) const { return FinishClone(new CTriangleEq(*this), d); }
