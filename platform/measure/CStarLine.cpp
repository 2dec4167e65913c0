// The CStarLine measuring element: its shape, readings and drawing.
#include "CStarLine.h"
#include "ZkPainter.h"

CStarLine::CStarLine() : CLineGauge(2309, ZCT_POLYLINE) {}

CUCObj* CStarLine::Clone(CDelegate* d) const { return FinishClone(new CStarLine(*this), d); }

void CStarLine::OnGeometryChanged() { Calculate(); }

void CStarLine::Calculate()
{
    std::vector<double> rays;
    double sum = 0.0;
    // Point 0 is the centre; each further point adds one ray, so n points give n - 1 lengths.
    const __zk_point_f64_ c = GetPointAt(0);
    for (int i = 1; i < GetPointCount(); ++i) {
        const __zk_point_f64_ p = GetPointAt(i);
        rays.push_back(LengthXY(p.x - c.x, p.y - c.y));
        sum += rays.back();
    }
    m_result.Clear();
    m_result.SetReals("length", rays);
    m_result.SetReal("sum", sum);
    // The sum of all rays is the main reading; with only the centre it is 0.
    SetValueText(sum, true);
}

void CStarLine::Draw(ZkPainter& painter) const
{
    // Draws the rays itself instead of calling the base drawing, so no dimension line is drawn.
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    const __zk_point_f64_ c = GetPointAt(0);
    for (int i = 1; i < GetPointCount(); ++i)
        painter.DrawLine(c.x, c.y, GetPointAt(i).x, GetPointAt(i).y);
    const __zk_rect r = GetCurRect();
    DrawCaption(painter, r.left, r.top - 2);
    // The reading goes 4 pixels right of the bounding box's bottom-right corner.
    if ((m_appearance & ZGS_SHOW_ANY_VALUE) && !m_text.empty())
        painter.DrawText(r.right + 4 * painter.PixelSize(), r.bottom, m_text, m_textColor, m_fontSize, ZTA_BOTTOMLEFT);
}
