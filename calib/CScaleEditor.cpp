// The scale editor: an image view on which the operator draws one reference figure with the mouse.
#include "CScaleEditor.h"

#include "ZkInputEvent.h"
#include "ZkPainter.h"

// Non-mouse events go to the base view. Mouse events go only to the figure. A repaint of ZRF_RULER
// and the notify happen only when HandleMouse reports a change.
int CScaleEditor::MsgProc(const ZkInputEvent& event, int* result)
{
    const bool mouse = event.type == ZkInputType::MousePress || event.type == ZkInputType::MouseMove
                       || event.type == ZkInputType::MouseRelease || event.type == ZkInputType::MouseDoubleClick;
    if (!mouse)
        return CRealView::MsgProc(event, result);
    if (HandleMouse(event)) {
        Refresh(ZRF_RULER);
        if (m_notify)
            m_notify();
    }
    if (result)
        *result = 1;
    return 1;  // the mouse belongs to the figure, whether or not it drew
}

bool CScaleEditor::HandleMouse(const ZkInputEvent& event)
{
    // Points are converted to canvas coordinates, so the figure keeps its pixel values whatever
    // the zoom or scroll.
    const __zk_point_f64_ point = zkvWindowToCanvas(GetLayout(), event.x, event.y);
    switch (event.type) {
    case ZkInputType::MousePress:
        if (event.button != ZBTN_LEFT)
            return false;
        // The first left press starts the figure and adds a second point at the same place, which
        // then floats with the mouse. Each later press accepts the floating point and adds a new
        // one.
        if (!m_figure.IsDrawing()) {
            m_figure.Start(point);
            m_figure.Add(point);
        } else {
            m_figure.Accept(point);
            m_figure.Add(point);
        }
        m_shown = true;
        return true;
    case ZkInputType::MouseMove:
        if (!m_figure.IsDrawing())
            return false;
        m_figure.Try(point);
        return true;
    case ZkInputType::MouseRelease:
        // Only a right release ends the figure. A left release returns false, so nothing is
        // repainted or notified.
        if (event.button != ZBTN_RIGHT || !m_figure.IsDrawing())
            return false;
        m_figure.End(point);
        // For example, a figure ending at 3.2 pixels is kept but drawn as the thin dotted hint.
        m_shown = m_figure.PixelLength() >= 5.0;
        return true;
    default: return false;
    }
}

void CScaleEditor::Render(ZkPainter& painter)
{
    CRealView::Render(painter);
    if (m_figure.Points().empty())
        return;
    // A shown figure uses a 2-pixel solid pen and a hint uses a 1-pixel dotted one. A Polygon type
    // is drawn closed.
    painter.SetPen(__zk_rgba_{255, 0, 0, 0}, m_shown ? 2 : 1, m_shown ? ZLT_SOLID : ZLT_DOT);
    painter.SetBrush(__zk_rgba_{255, 0, 0, 0}, false);
    painter.DrawPolyline(m_figure.Points(), m_figure.GetType() == ScaleFigure::Polygon);
    for (const __zk_point_f64_& p : m_figure.Points())
        painter.DrawHandle(p.x, p.y, __zk_rgba_{0, 0, 255, 0});
}
