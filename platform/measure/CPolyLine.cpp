// The CPolyLine measuring element: its shape, readings and drawing.
#include "CPolyLine.h"

CPolyLine::CPolyLine() : CLineGauge(2311, ZCT_POLYLINE) {}

CUCObj* CPolyLine::Clone(CDelegate* d) const { return FinishClone(new CPolyLine(*this), d); }

void CPolyLine::OnGeometryChanged() { Calculate(); }

void CPolyLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CPolyLine::Calculate()
{
    std::vector<double> segments;
    double total = 0.0;
    // One segment per consecutive pair of points; with fewer than two points the list stays empty
    // and the total stays 0.
    for (int i = 1; i < GetPointCount(); ++i) {
        const __zk_point_f64_ a = GetPointAt(i - 1), b = GetPointAt(i);
        // E.g. points (0,0), (3,4), (3,10) give LengthXY the deltas (3,4) and (0,6), so two
        // segments.
        segments.push_back(LengthXY(b.x - a.x, b.y - a.y));
        total += segments.back();
    }
    m_result.Clear();
    m_result.SetReal("length", total);
    m_result.SetReals("segments", segments);
    SetValueText(total, true);
}
