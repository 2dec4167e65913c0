// The CHoriLine measuring element: its shape, readings and drawing.
#include "CHoriLine.h"

// Runs the constraint at once, so the default points already share one y before Create is called.
CHoriLine::CHoriLine() : CLineGauge(2307, ZCT_LINE) { OnGeometryChanged(); }

CUCObj* CHoriLine::Clone(CDelegate* d) const { return FinishClone(new CHoriLine(*this), d); }

void CHoriLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CHoriLine::OnGeometryChanged()
{
    // Values are (x0, y0, x1, y1): copying y0 into y1 keeps the segment level, and
    // SyncFromGeometry updates the points before Calculate reads them.
    m_geom.Set(3, m_geom.At(1));
    SyncFromGeometry();
    Calculate();
}

void CHoriLine::Calculate()
{
    const double length = LengthXY(GetPointAt(1).x - GetPointAt(0).x, 0.0);
    m_result.Clear();
    m_result.SetReal("length", length);
    SetValueText(length, true);
}
