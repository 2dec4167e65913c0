// The CRakeLine measuring element: its shape, readings and drawing.
#include "CRakeLine.h"
#include "ZkPainter.h"

#include <cmath>
#include <algorithm>

CRakeLine::CRakeLine() : CLineGauge(2310, ZCT_RAKE) {}

CUCObj* CRakeLine::Clone(CDelegate* d) const { return FinishClone(new CRakeLine(*this), d); }

void CRakeLine::OnGeometryChanged()
{
    // Value 4 is the tooth count: rounded and held to 2..100, so 7.4 becomes 7 and 0 becomes 2.
    m_geom.Set(4, std::clamp(std::round(m_geom.At(4)), 2.0, 100.0));
    Calculate();
}

void CRakeLine::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    const double length = LengthXY(b.x - a.x, b.y - a.y);
    // The floor of 2 keeps teeth - 1 from reaching zero; e.g. length 30 with 4 teeth gives pitch
    // 10.
    const double teeth = std::max(m_geom.At(4), 2.0);
    m_result.Clear();
    m_result.SetReal("length", length);
    m_result.SetReal("pitch", length / (teeth - 1.0));
    SetValueText(length, true);
}

void CRakeLine::Draw(ZkPainter& painter) const
{
    CLineGauge::Draw(painter);
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // A zero-length segment has no direction for the normal, so no teeth are drawn.
    if (len <= 0.0)
        return;
    const int teeth = static_cast<int>(std::max(m_geom.At(4), 2.0));
    // Unit normal of the segment scaled to 6 screen pixels, so each tooth reaches that far on both
    // sides whatever the zoom.
    const double nx = -(b.y - a.y) / len * 6.0 * painter.PixelSize(), ny = (b.x - a.x) / len * 6.0 * painter.PixelSize();
    for (int i = 0; i < teeth; ++i) {
        // t runs from 0 to 1, putting the first tooth on point 0 and the last on point 1.
        const double t = static_cast<double>(i) / (teeth - 1);
        const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
        painter.DrawLine(x - nx, y - ny, x + nx, y + ny);
    }
}
