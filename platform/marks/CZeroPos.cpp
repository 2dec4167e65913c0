// The zero-position mark: drawing.
#include "CZeroPos.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

CZeroPos::CZeroPos() : CIndicater(-4084) { m_borderColor = {0, 255, 255, 0}; }
CUCObj* CZeroPos::Clone(CDelegate* d) const { return FinishClone(new CZeroPos(*this), d); }

void CZeroPos::Draw(ZkPainter& painter) const
{
    const __zk_point_ c = zkgGetCenterPoint(m_rect);
    painter.SetPen(m_borderColor, m_lineWidth, ZLT_SOLID);
    // Only the positive halves are drawn: from the centre to the right edge, and from the centre
    // up to the top edge.
    painter.DrawLine(c.x, c.y, m_rect.right, c.y);
    painter.DrawLine(c.x, c.y, c.x, m_rect.top);
    // The labels sit at the axis ends. Y is bottom-left aligned so that it stands above the top
    // edge.
    painter.DrawText(m_rect.right, c.y, "X", m_borderColor, 12, ZTA_TOPLEFT);
    painter.DrawText(c.x, m_rect.top, "Y", m_borderColor, 12, ZTA_BOTTOMLEFT);
    // The handle marks the origin at the centre.
    painter.DrawHandle(c.x, c.y, m_borderColor);
}
