// The coordinate-ruler overlay: ticks and numbers along the canvas edges.
#include "CRulerCv.h"
#include "ZkPainter.h"

#include <string>

// Kind -2; the ruler stays hidden until it is made visible.
CRulerCv::CRulerCv() : CIndicater(-2) { m_visible = false; }

void CRulerCv::SetSpaces(int x, int y)
{
    // A space of 0 or less would never advance the loops in Draw, so anything below 2 falls back
    // to 50.
    m_spaceX = x >= 2 ? x : 50;
    m_spaceY = y >= 2 ? y : 50;
}

CUCObj* CRulerCv::Clone(CDelegate* delegate) const { return FinishClone(new CRulerCv(*this), delegate); }

void CRulerCv::Draw(ZkPainter& painter) const
{
    const double px = painter.PixelSize();
    painter.SetPen(m_bodyColor, 1, 0);
    // Ticks start at canvas 0, not at the rectangle's left edge, and run through its right edge.
    // With space 50 they stand at 0, 50, 100 and so on, with long ones at 0, 250 and 500. Numbers
    // appear only at 250 and 500, because i > 0 skips the origin.
    for (int x = 0, i = 0; x <= m_rect.right; x += m_spaceX, ++i) {
        const double len = (i % 5 == 0 ? 10.0 : 5.0) * px;
        painter.DrawLine(x, m_rect.top, x, m_rect.top + len);
        if (i % 5 == 0 && i > 0)
            painter.DrawText(x + 2 * px, m_rect.top + len, std::to_string(x), m_bodyColor, 10, ZTA_TOPLEFT);
    }
    for (int y = 0, i = 0; y <= m_rect.bottom; y += m_spaceY, ++i) {
        const double len = (i % 5 == 0 ? 10.0 : 5.0) * px;
        painter.DrawLine(m_rect.left, y, m_rect.left + len, y);
        if (i % 5 == 0 && i > 0)
            painter.DrawText(m_rect.left + len + 2 * px, y, std::to_string(y), m_bodyColor, 10, ZTA_TOPLEFT);
    }
}
