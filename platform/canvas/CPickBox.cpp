// The pick box: its rectangle, drawing and the image under it.
#include "CPickBox.h"
#include "CWindowDelegate.h"
#include "ZkPainter.h"

#include <algorithm>

// The box starts hidden, with a red 255, green 255, blue 0 border and a 200 by 160 rectangle at
// (40, 40).
CPickBox::CPickBox(int subclassType) : CIndicater(subclassType)
{
    m_visible = false;
    m_borderColor = {255, 255, 0, 0};
    m_rect = {40, 40, 240, 200};
}

CUCObj* CPickBox::Clone(CDelegate* delegate) const { return FinishClone(new CPickBox(*this), delegate); }

void CPickBox::Draw(ZkPainter& painter) const
{
    // The border is always dashed, whatever line type is set.
    painter.SetPen(m_borderColor, m_lineWidth, ZLT_DASH);
    painter.SetBrush(m_bodyColor, false);
    painter.DrawRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
}

__zk_rect CPickBox::GetSeledRect() const
{
    const auto* view = dynamic_cast<const CWindowDelegate*>(m_delegate);
    if (!view)
        return m_rect;
    // On a 640 by 480 canvas, {-10, 20, 700, 300} clips to {0, 20, 639, 300}. Without a window
    // delegate the box comes back unclipped.
    return {std::max(m_rect.left, 0), std::max(m_rect.top, 0), std::min(m_rect.right, view->GetCanvasWidth() - 1),
            std::min(m_rect.bottom, view->GetCanvasHeight() - 1)};
}

ZkImage CPickBox::GetImage() const
{
    auto* view = dynamic_cast<CWindowDelegate*>(m_delegate);
    // Returns null when the bound delegate is not a window delegate.
    return view ? view->CopyFrameRect(GetSeledRect()) : nullptr;
}
