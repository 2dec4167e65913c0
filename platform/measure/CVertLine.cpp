// The CVertLine measuring element: its shape, readings and drawing.
#include "CVertLine.h"

// Applies the constraint at construction, so the default points already share one x.
CVertLine::CVertLine() : CLineGauge(2308, ZCT_LINE) { OnGeometryChanged(); }

CUCObj* CVertLine::Clone(CDelegate* d) const { return FinishClone(new CVertLine(*this), d); }

void CVertLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CVertLine::OnGeometryChanged()
{
    // Copies x0 (value 0) into x1 (value 2), keeping the segment upright; the points are resynced
    // before Calculate reads them.
    m_geom.Set(2, m_geom.At(0));
    SyncFromGeometry();
    Calculate();
}

void CVertLine::Calculate()
{
    const double length = LengthXY(0.0, GetPointAt(1).y - GetPointAt(0).y);
    m_result.Clear();
    m_result.SetReal("length", length);
    SetValueText(length, true);
}
