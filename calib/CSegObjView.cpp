// The image view of the segmented-object dialog: the frame with each object's turned box.
#include "CSegObjView.h"

#include "ZkInputEvent.h"
#include "ZkPainter.h"

#include <cstdlib>

namespace {

// The box vertices are scaled and truncated toward zero. For example, x 10.7 at scale 1.5 gives
// 16.05, then 16.
std::vector<__zk_point_f64_> Corners(const __zk_box_2d_& box, double scale)
{
    __zk_point_f64_ c[4];
    zkBoxVertex(box, c);
    std::vector<__zk_point_f64_> out;
    for (const auto& p : c)
        out.push_back({double(int(p.x * scale)), double(int(p.y * scale))});
    return out;
}

}  // namespace

void CSegObjView::Refresh(int type)
{
    if (type == 3)  // a new set of boxes gets a new colour
        m_pen = {static_cast<std::uint8_t>(std::rand() % 256), static_cast<std::uint8_t>(std::rand() % 256),
                 static_cast<std::uint8_t>(std::rand() % 256), 0};
    CRealView::Refresh(type);
}

void CSegObjView::Render(ZkPainter& painter)
{
    CRealView::Render(painter);
    painter.SetPen(m_pen, 2, ZLT_SOLID);
    painter.SetBrush(m_pen, false);
    // Every box uses the same pen, whose colour changes only on a Refresh(3).
    for (const __zk_box_2d_& box : m_boxes)
        painter.DrawPolyline(Corners(box, GetScale()), true);
}

// The first box containing the point wins, so with overlapping boxes the lower index is picked.
// Returns -1 when no box contains the point.
int CSegObjView::BoxAt(double x, double y) const
{
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const auto corners = Corners(m_boxes[i], GetScale());
        if (zkIsPointInPolygon({x, y}, corners.data(), 4))
            return static_cast<int>(i);
    }
    return -1;
}

int CSegObjView::MsgProc(const ZkInputEvent& event, int* result)
{
    // While edition is locked, a left drag pans. The press records the start, each move shifts
    // both scroll bars by the mouse delta, and the release is swallowed. Every other event goes to
    // the base view.
    if (IsEditionLocked()) {
        if (event.type == ZkInputType::MousePress && event.button == ZBTN_LEFT) {
            m_lastX = event.x, m_lastY = event.y;
        } else if (event.type == ZkInputType::MouseMove && (event.buttons & ZBTN_LEFT)) {
            // For example, last x 100, new x 90 and scroll 50 give a new scroll position of 60, so
            // the content follows the mouse.
            SetScrollBarPos(m_lastX + GetScrollBarPos(0) - event.x, 0);
            SetScrollBarPos(m_lastY + GetScrollBarPos(1) - event.y, 1);
            m_lastX = event.x, m_lastY = event.y;
            Refresh(1);
        } else if (event.type != ZkInputType::MouseRelease) {
            return CRealView::MsgProc(event, result);
        }
        if (result)
            *result = 1;
        return 1;
    }
    // When unlocked, only a double click is handled here. It picks the box under the mouse in
    // canvas coordinates.
    if (event.type != ZkInputType::MouseDoubleClick)
        return CRealView::MsgProc(event, result);
    const __zk_point_f64_ p = zkvWindowToCanvas(GetLayout(), event.x, event.y);
    const int picked = BoxAt(p.x, p.y);
    if (picked >= 0 && m_notify)
        m_notify(picked);
    if (result)
        *result = 0;
    return 1;
}
