// The shape mark: outlines by type, drawing and body.
#include "CShapeEx.h"
#include "MarkStream.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

using marks_detail::IoColor;
using marks_detail::IoInt;

CShapeEx::CShapeEx() : CIndicater(-4055)
{
    m_bodyColor = {0, 128, 255, 128};
    // Building the outline in the constructor means m_outline matches the first rectangle and
    // type.
    UpdateMask(0);
}

CUCObj* CShapeEx::Clone(CDelegate* d) const { return FinishClone(new CShapeEx(*this), d); }

namespace {

// Returns the corners of a closed polyline for the type, taken from the rectangle's edges and
// midpoints.
std::vector<__zk_point_f64_> ShapeOutline(const __zk_rect& rect, int type)
{
    const double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const double mx = (l + r) / 2.0, my = (t + b) / 2.0;
    switch (type) {
    case ZST_TRIANGLE: return {{mx, t}, {r, b}, {l, b}};
    case ZST_DIAMOND: return {{mx, t}, {r, my}, {mx, b}, {l, my}};
    case ZST_CROSS: {
        // Each arm is a third of the width or height thick. For a 60 by 60 rectangle at the
        // origin, mx = 30 and w = 10, so the vertical arm runs from x = 20 to x = 40.
        const double w = (r - l) / 6.0, h = (b - t) / 6.0;
        return {{mx - w, t}, {mx + w, t}, {mx + w, my - h}, {r, my - h}, {r, my + h}, {mx + w, my + h},
                {mx + w, b}, {mx - w, b}, {mx - w, my + h}, {l, my + h}, {l, my - h}, {mx - w, my - h}};
    }
    // ZST_RECT and unknown types give the four corners. Draw handles ZST_ELLIPSE before it reaches
    // this function.
    default: return {{l, t}, {r, t}, {r, b}, {l, b}};
    }
}

}  // namespace

// The flags are ignored; the outline depends only on m_rect and m_shapeType.
void CShapeEx::UpdateMask(int /*flags*/) { m_outline = ShapeOutline(m_rect, m_shapeType); }

void CShapeEx::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    painter.SetBrush(FillColor(), true);
    // The ellipse is drawn straight from the rectangle's centre and half sizes, not from an
    // outline.
    if (m_shapeType == ZST_ELLIPSE) {
        painter.DrawEllipse((m_rect.left + m_rect.right) / 2.0, (m_rect.top + m_rect.bottom) / 2.0,
                            (m_rect.right - m_rect.left) / 2.0, (m_rect.bottom - m_rect.top) / 2.0, 0.0);
        return;
    }
    // drawn from the current rectangle, so a moved or resized shape never shows a stale outline
    painter.DrawPolyline(ShapeOutline(m_rect, m_shapeType), true);
}

int CShapeEx::SerializeBody(ZkStream* stream, int read)
{
    if (!CIndicater::SerializeBody(stream, read) || !IoInt(stream, read, &m_shapeType))
        return 0;
    // Rebuilding after the type is read or written keeps m_outline in step with the stored type.
    UpdateMask(0);
    return 1;
}
