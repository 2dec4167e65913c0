// The point mark: position, styles, body and drawing.
#include "CMark.h"
#include "MarkStream.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

// The kind number goes to CIndicater; the body colour set here is the one Draw uses for both pen
// and brush.
CMark::CMark() : CIndicater(-4095) { m_bodyColor = {255, 0, 0, 0}; }
CUCObj* CMark::Clone(CDelegate* d) const { return FinishClone(new CMark(*this), d); }

__zk_point_ CMark::GetCurPos() const
{
    // Centred, the position is the centre that zkgGetCenterPoint gives; otherwise it is the
    // top-left corner, so a rectangle {10, 20, 40, 50} reports (10, 20).
    return m_centered ? zkgGetCenterPoint(m_rect) : __zk_point_{m_rect.left, m_rect.top};
}

void CMark::SetCurPos(int x, int y)
{
    // Moving by the gap between the current position and the target keeps the centred or corner
    // rule. A centred mark whose centre is (25, 35) moved to (100, 100) shifts by (75, 65).
    const __zk_point_ c = GetCurPos();
    Move(x - c.x, y - c.y);
}

int CMark::SerializeBody(ZkStream* stream, int read)
{
    using marks_detail::IoInt;
    if (!CIndicater::SerializeBody(stream, read))
        return 0;
    // the plain look keeps the body marks had before they took styles: files written then
    // read, and rewrite, unchanged
    const bool plain = m_innerStyle == ZMI_CROSS && m_outerStyle == 0 && m_centered;
    // When reading, the locals start at the plain look, so a body that ends after the base part
    // gives exactly the plain look.
    int inner = read ? ZMI_CROSS : m_innerStyle, outer = read ? 0 : m_outerStyle, centered = read || m_centered ? 1 : 0;
    // The writer skips the three ints only for the plain look, and the reader skips them only at
    // the object's end. In every other case all three must pass. For example, ZMI_DOT with outer 0
    // is not plain, so three ints follow.
    if (!(read ? CDiskHelper::AT_OBJ_END(stream) : plain) &&
        !(IoInt(stream, read, &inner) && IoInt(stream, read, &outer) && IoInt(stream, read, &centered)))
        return 0;
    // These assignments run when writing too; they then store back the mark's own values
    // unchanged.
    m_innerStyle = inner;
    m_outerStyle = outer;
    m_centered = centered != 0;
    return 1;
}

void CMark::Draw(ZkPainter& painter) const
{
    const __zk_point_ c = zkgGetCenterPoint(m_rect);  // a whole pixel, so lines stay sharp
    const double cx = c.x, cy = c.y, left = m_rect.left, top = m_rect.top, right = m_rect.right,
                 bottom = m_rect.bottom;
    // The half sizes feed the circle, diagonal and square figures. The default 30 by 30 rectangle
    // gives rx = ry = 15.
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    painter.SetPen(m_bodyColor, m_lineWidth, m_lineType);
    // With the unfilled brush, the outer figures are outlines only.
    painter.SetBrush(m_bodyColor, false);
    // Each bit is tested on its own, so the rectangle, diamond and circle can all draw at once.
    if (m_outerStyle & ZMO_RECT)
        painter.DrawRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    if (m_outerStyle & ZMO_DIAMOND)
        painter.DrawPolyline({{cx, top}, {right, cy}, {cx, bottom}, {left, cy}}, true);
    if (m_outerStyle & ZMO_CIRCLE)
        painter.DrawEllipse(cx, cy, rx, ry, 0.0);
    switch (m_innerStyle) {
    case ZMI_DOT: {
        // The dot radius is an eighth of the smaller half size, but never below 1.5. For 30 by 30
        // that is 15 / 8 = 1.875.
        const double r = std::max(1.5, std::min(rx, ry) / 8.0);
        // Only the dot switches the brush to filled.
        painter.SetBrush(m_bodyColor, true);
        painter.DrawEllipse(cx, cy, r, r, 0.0);
        break;
    }
    case ZMI_CROSS:
        painter.DrawLine(m_rect.left, cy, m_rect.right, cy);
        painter.DrawLine(cx, m_rect.top, cx, m_rect.bottom);
        break;
    case ZMI_DIAGONAL: {
        // inside the circle an outer circle draws
        const double dx = rx * M_SQRT1_2, dy = ry * M_SQRT1_2;
        // Scaling by M_SQRT1_2 puts the ends on the ellipse at 45 degrees. A half size of 15
        // reaches about 10.6 along each axis.
        painter.DrawLine(cx - dx, cy - dy, cx + dx, cy + dy);
        painter.DrawLine(cx - dx, cy + dy, cx + dx, cy - dy);
        break;
    }
    // The square spans a third of each half size on every side of the centre, so 30 by 30 gives a
    // 10 by 10 square.
    case ZMI_SQUARE: painter.DrawRect(cx - rx / 3.0, cy - ry / 3.0, cx + rx / 3.0, cy + ry / 3.0); break;
    // ZMI_NONE and any unknown value draw no inner figure.
    default: break;
    }
}
