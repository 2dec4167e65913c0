// The cross-hair mark: position and drawing.
#include "CMark.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

CMark::CMark() : CIndicater(-4095) { m_bodyColor = {255, 0, 0, 0}; }
CUCObj* CMark::Clone(CDelegate* d) const { return FinishClone(new CMark(*this), d); }

__zk_point_ CMark::GetCurPos() const { return zkgGetCenterPoint(m_rect); }

void CMark::SetCurPos(int x, int y)
{
    const __zk_point_ c = GetCurPos();
    Move(x - c.x, y - c.y);
}

void CMark::Draw(ZkPainter& painter) const
{
    const __zk_point_ c = GetCurPos();
    painter.SetPen(m_bodyColor, m_lineWidth, m_lineType);
    painter.DrawLine(m_rect.left, c.y, m_rect.right, c.y);
    painter.DrawLine(c.x, m_rect.top, c.x, m_rect.bottom);
}
