// The CFreeLine measuring element: its shape, readings and drawing.
#include "CFreeLine.h"
#include "GaugeMath.h"

CFreeLine::CFreeLine() : CLineGauge(2306, ZCT_LINE) {}

CUCObj* CFreeLine::Clone(CDelegate* d) const { return FinishClone(new CFreeLine(*this), d); }

void CFreeLine::OnGeometryChanged() { Calculate(); }

void CFreeLine::Draw(ZkPainter& painter) const { CLineGauge::Draw(painter); }

void CFreeLine::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    const double length = LengthXY(b.x - a.x, b.y - a.y);
    m_result.Clear();
    m_result.SetReal("length", length);
    // "dx" and "dy" each pass one delta with the other set to zero, so each is the segment's
    // extent along one axis alone.
    m_result.SetReal("dx", LengthXY(b.x - a.x, 0.0));
    m_result.SetReal("dy", LengthXY(0.0, b.y - a.y));
    // Direction from point 0 to point 1, taken through zkGetNormalAngle with dy passed before dx.
    m_result.SetReal("angle", gauge_detail::Dir(a, b));
    // The full length is the main reading, shown as text with the unit appended.
    SetValueText(length, true);
}
