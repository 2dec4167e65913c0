// The comment mark: the bordered text box.
#include "CComment.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

// Passes its own type to CLabel, then sets its own rectangle of 160 by 48, its colours and its
// font size.
CComment::CComment() : CLabel(-4073)
{
    m_rect = {0, 0, 160, 48};
    m_bodyColor = {255, 255, 225, 0};
    m_borderColor = {0, 0, 0, 0};
    m_textColor = {0, 0, 0, 0};
    m_fontSize = 14;
    m_style = 0;
}

CUCObj* CComment::Clone(CDelegate* d) const { return FinishClone(new CComment(*this), d); }

void CComment::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    painter.SetBrush(FillColor(), true);
    painter.DrawRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    // The text is inset from the rectangle's top-left by four times the painter's pixel size.
    const double pad = 4.0 * painter.PixelSize();
    painter.DrawText(m_rect.left + pad, m_rect.top + pad, m_caption, m_textColor, m_fontSize, ZTA_TOPLEFT);
}
