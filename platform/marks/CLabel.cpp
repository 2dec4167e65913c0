// The label mark: text drawing and its body.
#include "CLabel.h"
#include "MarkStream.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

using marks_detail::IoColor;
using marks_detail::IoInt;

CLabel::CLabel() : CLabel(-4094) {}
CLabel::CLabel(int subclassType) : CIndicater(subclassType) { m_rect = {0, 0, 120, 24}; }
CUCObj* CLabel::Clone(CDelegate* d) const { return FinishClone(new CLabel(*this), d); }
// Example: 3 becomes 6 and 250 becomes 200.
void CLabel::SetFontSize(int pixels) { m_fontSize = std::clamp(pixels, 6, 200); }

void CLabel::Draw(ZkPainter& painter) const
{
    painter.DrawText(m_rect.left, m_rect.top, m_caption, m_textColor, m_fontSize, ZTA_TOPLEFT);
}

int CLabel::SerializeBody(ZkStream* stream, int read)
{
    // Reading and writing share this order: the base body, then the text colour, then the font
    // size.
    if (!CIndicater::SerializeBody(stream, read) || !IoColor(stream, read, &m_textColor) ||
        !IoInt(stream, read, &m_fontSize))
        return 0;
    // A size read from a stream goes through the same 6 to 200 limit as SetFontSize.
    m_fontSize = std::clamp(m_fontSize, 6, 200);
    return 1;
}
