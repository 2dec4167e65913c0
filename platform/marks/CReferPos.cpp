// The reference-position mark: drawing.
#include "CReferPos.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

CReferPos::CReferPos() : CIndicater(-4083) { m_borderColor = {255, 0, 255, 0}; }
CUCObj* CReferPos::Clone(CDelegate* d) const { return FinishClone(new CReferPos(*this), d); }

void CReferPos::Draw(ZkPainter& painter) const
{
    const __zk_point_ c = zkgGetCenterPoint(m_rect);
    // Half the smaller side keeps the circle inside the rectangle. The default 40 by 40 gives r =
    // 20, and the cross spans the circle's diameter.
    const double r = std::min(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top) / 2.0;
    painter.SetPen(m_borderColor, m_lineWidth, ZLT_SOLID);
    // The unfilled brush leaves the circle as an outline.
    painter.SetBrush(m_bodyColor, false);
    painter.DrawEllipse(c.x, c.y, r, r, 0.0);
    painter.DrawLine(c.x - r, c.y, c.x + r, c.y);
    painter.DrawLine(c.x, c.y - r, c.x, c.y + r);
}
