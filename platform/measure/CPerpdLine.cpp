// The CPerpdLine measuring element: its shape, readings and drawing.
#include "CPerpdLine.h"
#include "GaugeMath.h"
#include "ZkPainter.h"

CPerpdLine::CPerpdLine() : CLineGauge(2312, ZCT_POLYLINE) {}

CUCObj* CPerpdLine::Clone(CDelegate* d) const { return FinishClone(new CPerpdLine(*this), d); }

void CPerpdLine::OnGeometryChanged() { Calculate(); }

void CPerpdLine::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1), p = GetPointAt(2);
    // The foot lies on the whole line through a and b, possibly beyond the segment; if a equals b
    // it is a itself, so the length becomes the distance from p to a.
    const __zk_point_f64_ f = gauge_detail::Foot(a, b, p);
    const double length = LengthXY(p.x - f.x, p.y - f.y);
    m_result.Clear();
    m_result.SetReal("length", length);
    // Stored as one (x, y) pair in raw coordinates, without unit conversion.
    m_result.SetPoints("foot", {f.x, f.y});
    SetValueText(length, true);
}

void CPerpdLine::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1), p = GetPointAt(2);
    const __zk_point_f64_ f = gauge_detail::Foot(a, b, p);
    painter.DrawLine(a.x, a.y, b.x, b.y);
    // The perpendicular from p to its foot is drawn dashed, over the solid line from a to b.
    painter.SetPen(m_borderColor, m_lineWidth, ZLT_DASH);
    painter.DrawLine(p.x, p.y, f.x, f.y);
    const __zk_rect r = GetCurRect();
    DrawCaption(painter, r.left, r.top - 2);
    // The reading is placed 4 pixels right of the measured point p rather than beside the bounding
    // box.
    if ((m_appearance & ZGS_SHOW_ANY_VALUE) && !m_text.empty())
        painter.DrawText(p.x + 4 * painter.PixelSize(), p.y, m_text, m_textColor, m_fontSize, ZTA_BOTTOMLEFT);
}
