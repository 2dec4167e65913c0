// The CTriangle measuring element: its shape, readings and drawing.
#include "CTriangle.h"

CTriangle::CTriangle() : CAreaGauge(1807, ZPK_POLYGON) { OnGeometryChanged(); }

CUCObj* CTriangle::Clone(CDelegate* d) const { return FinishClone(new CTriangle(*this), d); }

void CTriangle::OnGeometryChanged()
{
    // Geometry that is not three (x, y) pairs is rebuilt from m_rect as bottom-left, top-middle,
    // bottom-right, e.g. rect (0, 0, 100, 60) gives (0, 60), (50, 0), (100, 60).
    if (m_geom.values.size() != 6) {
        const __zk_rect r = m_rect;
        m_geom.values = {double(r.left), double(r.bottom), (r.left + r.right) / 2.0, double(r.top), double(r.right),
                         double(r.bottom)};
        SyncFromGeometry();
    }
    Calculate();
}

void CTriangle::AddReadings() {}
