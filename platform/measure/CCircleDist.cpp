// The CCircleDist measuring element: its shape, readings and drawing.
#include "CCircleDist.h"
#include "ZkPainter.h"

#include <cmath>
#include <algorithm>

CCircleDist::CCircleDist() : CLineGauge(2316, ZCT_POLYLINE)
{
    // Two centres at (20,40) and (80,40), each with radius 15.
    m_geom.values = {20.0, 40.0, 80.0, 40.0, 15.0, 15.0};
    // Two point pairs, so the first four values are read as the two centres and the last two as
    // radii.
    m_geom.pointPairs = 2;
    SyncFromGeometry();
}

CUCObj* CCircleDist::Clone(CDelegate* d) const { return FinishClone(new CCircleDist(*this), d); }

void CCircleDist::OnGeometryChanged()
{
    m_geom.pointPairs = 2;  // serialised bodies restore the circle layout; keep both centres as points
    // The bounds are padded by the larger radius so that both circles fit inside.
    m_rect = m_geom.Bounds(std::max(std::fabs(m_geom.At(4)), std::fabs(m_geom.At(5))));
    Calculate();
}

void CCircleDist::Calculate()
{
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    // The raw canvas distance is used for the gap; the unit distance below comes through LengthXY.
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    const double distance = LengthXY(b.x - a.x, b.y - a.y);
    m_result.Clear();
    m_result.SetReal("length", distance);
    // The gap is negative when the circles overlap; the default shape gives 60 - 15 - 15 = 30
    // before Length.
    m_result.SetReal("gap", Length(d - std::fabs(m_geom.At(4)) - std::fabs(m_geom.At(5))));
    SetValueText(distance, true);
}

void CCircleDist::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    const __zk_point_f64_ a = GetPointAt(0), b = GetPointAt(1);
    // Each circle is drawn about its centre with its own stored radius.
    painter.DrawEllipse(a.x, a.y, m_geom.At(4), m_geom.At(4), 0.0);
    painter.DrawEllipse(b.x, b.y, m_geom.At(5), m_geom.At(5), 0.0);
    // The centre line is dashed, to set it apart from the circles.
    painter.SetPen(m_borderColor, m_lineWidth, ZLT_DASH);
    painter.DrawLine(a.x, a.y, b.x, b.y);
    const __zk_rect r = GetCurRect();
    // The caption sits just above the top-left corner of the current rectangle.
    DrawCaption(painter, r.left, r.top - 2);
    // The value is drawn at the midpoint of the centre line, only when a value flag is set and the
    // text is not empty.
    if ((m_appearance & ZGS_SHOW_ANY_VALUE) && !m_text.empty())
        painter.DrawText((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, m_text, m_textColor, m_fontSize, ZTA_BOTTOMLEFT);
}
