// The caliber base: caption drawing, reading record and the fallback inspection.
#include "CCaliber.h"
#include "CDiskHelper.h"
#include "ZkPainter.h"

#include <algorithm>

CCaliber::CCaliber(int subclassType) : CUCObj(subclassType) {}

// Marks the caliber failed (0) rather than never inspected (-1), so a caller checking GetLastPass
// sees a completed but failed pass.
int CCaliber::Inspect(int* error)
{
    m_result.Clear();
    m_result.SetInt("error", -8);
    m_lastPass = 0;
    if (error)
        *error = -8;
    return 0;
}

void CCaliber::SetFontSize(int pixels) { m_fontSize = std::clamp(pixels, 6, 200); }

int CCaliber::SerializeBody(ZkStream* stream, int read)
{
    if (!CUCObj::SerializeBody(stream, read))
        return 0;
    // Packs the colour into one int with red in the low byte and alpha in the top byte; the read
    // branch unpacks the same layout, e.g. red 255, green 255, blue 0, alpha 0 gives 0x0000FFFF.
    int color = m_textColor.red | m_textColor.green << 8 | m_textColor.blue << 16 | m_textColor.alpha << 24;
    int show = m_showCaption ? 1 : 0;
    if (read) {
        int fontSize = m_fontSize;  // nothing changes unless the whole part reads
        if (!CDiskHelper::Read(stream, &color) || !CDiskHelper::Read(stream, &fontSize) ||
            !CDiskHelper::Read(stream, &show))
            return 0;
        m_textColor = zkRgba(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, (color >> 24) & 0xFF);
        // Clamped like SetFontSize, so a stored 300 loads as 200.
        m_fontSize = std::clamp(fontSize, 6, 200);
        m_showCaption = show != 0;
        return 1;
    }
    return CDiskHelper::Write(stream, color) && CDiskHelper::Write(stream, m_fontSize) &&
           CDiskHelper::Write(stream, show);
}

void CCaliber::DrawCaption(ZkPainter& painter, double x, double y) const
{
    if (m_showCaption && !m_caption.empty())
        painter.DrawText(x, y, m_caption, m_textColor, m_fontSize, ZTA_BOTTOMLEFT);
}

void CCaliber::Draw(ZkPainter& painter) const
{
    CUCObj::Draw(painter);
    const __zk_rect r = GetCurRect();
    // The caption's bottom-left corner sits 2 pixels above the top-left corner of the current
    // rectangle.
    DrawCaption(painter, r.left, r.top - 2);
}
