// The image view: pixel bar and centre-scale cursor over the window delegate's canvas.
#include "CRealView.h"
#include "ZkPainter.h"

void CRealView::Refresh(int type) { CWindowDelegate::Refresh(type); }

void CRealView::Render(ZkPainter& painter)
{
    // The canvas is painted first, so the cursor and pixel bar land on top of the image and the
    // canvas objects.
    RenderCanvas(painter);
    RenderOverlays(painter);
}

void CRealView::RenderOverlays(ZkPainter& painter)
{
    const double w = m_canvasWidth, h = m_canvasHeight;
    // Cursor lines cross the canvas centre in canvas coordinates. ZUC_BOTH passes both tests and
    // draws the full cross.
    if (m_cursorType == ZUC_HORIZONTAL || m_cursorType == ZUC_BOTH) {
        painter.SetPen(m_cursorColor, 1, ZLT_DASH);
        painter.DrawLine(0, h / 2.0, w, h / 2.0);
    }
    if (m_cursorType == ZUC_VERTICAL || m_cursorType == ZUC_BOTH) {
        painter.SetPen(m_cursorColor, 1, ZLT_DASH);
        painter.DrawLine(w / 2.0, 0, w / 2.0, h);
    }
    // Text is drawn only for type 1 with non-empty text, since type 2 has already emptied it.
    if (m_pixelBarVisible && m_pixelBarType == 1 && !m_pixelBarText.empty()) {
        const __zk_point_ at = zkgGetViewPos(&m_context);
        const double px = painter.PixelSize();
        // The text sits at the context's view position, pushed in by four painter pixel sizes on
        // each axis.
        painter.DrawText(at.x + 4 * px, at.y + 4 * px, m_pixelBarText, m_pixelBarColor, m_pixelBarFontSize, ZTA_TOPLEFT);
    }
}

void CRealView::SetPixelBarColor(__zk_rgba_ color, int redraw)
{
    m_pixelBarColor = color;
    // Any non-zero redraw repaints the objects layer at once; zero leaves the change for the next
    // repaint.
    if (redraw)
        Refresh(ZRF_OBJECTS);
}

void CRealView::SetPixelBarVisible(int visible, int redraw)
{
    m_pixelBarVisible = visible != 0;
    if (redraw)
        Refresh(ZRF_OBJECTS);
}

void CRealView::SetPixelBarType(int type)
{
    m_pixelBarType = type;
    // After this, switching back to type 1 shows nothing until SetPixelBarText is called again.
    // Neither this setter nor SetPixelBarText asks for a redraw.
    if (type == 2)
        m_pixelBarText.clear();
}

void CRealView::SetPixelBarText(const std::string& text) { m_pixelBarText = text; }

void CRealView::SetUserCursorType(int type, int redraw)
{
    m_cursorType = type;
    if (redraw)
        Refresh(ZRF_OBJECTS);
}

void CRealView::SetUserCursorColor(__zk_rgba_ color, int redraw)
{
    m_cursorColor = color;
    if (redraw)
        Refresh(ZRF_OBJECTS);
}
