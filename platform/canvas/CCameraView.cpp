// The camera view: unit exchange, auto refresh, view type, overlays, manual ruler and pick boxes.
#include "CCameraView.h"
#include "ZkInputEvent.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

// Each overlay and pick box reports to this view as its delegate.
CCameraView::CCameraView() : m_subWindowBox(-4), m_roiBox(-5)
{
    for (CUCObj* overlay : std::initializer_list<CUCObj*>{&m_grid, &m_rulers, &m_ruler, &m_subWindowBox, &m_roiBox})
        overlay->BindDelegate(this);
    m_ruler.BindUE(&m_unitExchange, 1);
}

CCameraView::~CCameraView() = default;

void CCameraView::Refresh(int type)
{
    m_dirty = true;
    // with auto refresh the window's own timer picks the change up
    if (!m_autoRefresh)
        CRealView::Refresh(type);
}

// The interval is limited to 5..1000 ms, e.g. 2 becomes 5. The base Refresh is called directly, so
// the window repaints even when auto refresh is on, where this class's own Refresh would only mark
// the view dirty.
void CCameraView::EnableAutoRefresh(int on, int intervalMs)
{
    m_autoRefresh = on != 0;
    m_autoRefreshMs = std::clamp(intervalMs, 5, 1000);
    m_dirty = true;
    CRealView::Refresh(ZRF_FULL);
}

void CCameraView::SetViewType(int type, int redraw)
{
    // Leaving the current type while a ruler drawing is unfinished drops it and resets the drawing
    // flag, so the next click in -2 starts a new ruler.
    if (type != m_viewType && m_rulerDrawing) {
        m_ruler.Clear();
        m_rulerDrawing = false;
    }
    m_viewType = type;
    m_subWindowBox.SetVisible(type == -4);
    m_roiBox.SetVisible(type == -3);
    // A finished ruler lasts only while the view stays in type -2.
    if (type != -2)
        m_ruler.Clear();
    if (redraw)
        Refresh(ZRF_FULL);
}

void CCameraView::SetToolVisible(int tool, int visible, int redraw)
{
    // `tool` is a bit mask, and only the grid and ruler overlays follow it as widgets.
    m_toolsVisible = visible ? (m_toolsVisible | tool) : (m_toolsVisible & ~tool);
    m_grid.SetVisible(IsToolVisible(ZVT_GRID));
    m_rulers.SetVisible(IsToolVisible(ZVT_RULERS));
    if (redraw)
        Refresh(ZRF_FULL);
}

// Every bit of `tool` must be set: ZVT_GRID | ZVT_RULERS is true only when both are shown.
bool CCameraView::IsToolVisible(int tool) const { return (m_toolsVisible & tool) == tool; }

void CCameraView::SetMagnifySize(int size, float times)
{
    m_magnifySize = std::clamp(size, 8, 512);
    // A NaN or infinite zoom falls back to 3; otherwise the zoom is kept within 1..16.
    m_magnifyTimes = std::isfinite(times) ? std::clamp(times, 1.0f, 16.0f) : 3.0f;
}

void CCameraView::Render(ZkPainter& painter)
{
    RenderCanvas(painter);
    // The overlays are drawn over the rendered canvas while the UI lock is held. The grid and
    // rulers are fitted to the canvas again on each render.
    std::lock_guard<std::recursive_mutex> ui(m_uiMutex);
    const __zk_rect canvas{0, 0, m_canvasWidth - 1, m_canvasHeight - 1};
    for (CUCObj* overlay : std::initializer_list<CUCObj*>{&m_grid, &m_rulers}) {
        overlay->SetClientRect(canvas.left, canvas.top, canvas.right, canvas.bottom);
        overlay->Show(&painter, 1);
    }
    m_subWindowBox.Show(&painter, 1);
    m_roiBox.Show(&painter, 1);
    if (m_viewType == -2)
        m_ruler.Show(&painter, 1);
    RenderOverlays(painter);
    RenderCursorTools(painter);
}

void CCameraView::RenderCursorTools(ZkPainter& painter)
{
    // Drawn only in view types 3 and 7, and only while the last mouse position lay inside the
    // canvas.
    if (!m_mouseInside || (m_viewType != 3 && m_viewType != 7))
        return;
    const double px = painter.PixelSize();
    const __zk_rgba_ colour = m_cursorColor;
    if (m_viewType == 3) {
        painter.SetPen(colour, 1, ZLT_SOLID);
        painter.DrawLine(0, m_mouse.y, m_canvasWidth, m_mouse.y);
        painter.DrawLine(m_mouse.x, 0, m_mouse.x, m_canvasHeight);
        return;
    }
    // the magnifier: a square of the frame around the mouse, shown `times` larger
    const int source = std::max(2, static_cast<int>(m_magnifySize / m_magnifyTimes * px));
    const int left = static_cast<int>(m_mouse.x) - source / 2, top = static_cast<int>(m_mouse.y) - source / 2;
    ZkImage cut = nullptr;
    {
        // Pixels are copied into a private image under the frame lock, so drawing and destroying
        // the copy happen without holding that lock.
        std::lock_guard<std::recursive_mutex> frame(m_frameMutex);
        if (m_frameFed && m_frame) {
            cut = zkCreateImage(zkiGetImageType(m_frame), source, source);
            if (cut)
                zkCopyPixels(m_frame, left, top, source, source, cut, 0, 0);
        }
    }
    if (!cut)
        return;
    // The target square has a side of size × pixel size and is centred on the mouse. With size 32
    // and pixel size 1 it spans mouse ±16, so the 10-pixel source appears about 3.2 times larger.
    const double half = m_magnifySize * px / 2.0;
    const __zk_rect target{static_cast<int>(m_mouse.x - half), static_cast<int>(m_mouse.y - half),
                           static_cast<int>(m_mouse.x + half), static_cast<int>(m_mouse.y + half)};
    painter.DrawImage(cut, target);
    painter.SetPen(colour, 1, ZLT_SOLID);
    painter.SetBrush(colour, false);
    painter.DrawRect(target.left, target.top, target.right + 1, target.bottom + 1);
    zkDestroyImage(cut);
}

// The first click starts the ruler and adds its point. Each later click is accepted and ends the
// ruler once it has enough points; otherwise that point is added as well.
bool CCameraView::RulerClick(__zk_point_ p)
{
    if (!m_rulerDrawing) {
        m_ruler.Start(p);
        m_ruler.Add(p);
        m_rulerDrawing = true;
    } else {
        m_ruler.Accept(p);
        if (m_ruler.IsEnough()) {
            m_ruler.End(p, 0);
            return true;
        }
        m_ruler.Add(p);
    }
    // a single-point ruler is complete with its first click
    if (m_ruler.GetRulerType() >= 7) {
        m_ruler.End(p, 0);
        return true;
    }
    return false;
}

bool CCameraView::HandleRulerMouse(const ZkInputEvent& e)
{
    // The ruler works in window coordinates, unlike the pick boxes, which convert to canvas
    // pixels.
    const __zk_point_ p{e.x, e.y};
    bool finished = false;
    if (e.type == ZkInputType::MousePress && e.button == ZBTN_LEFT) {
        m_rulerPress = p;
        finished = RulerClick(p);
    } else if (e.type == ZkInputType::MouseRelease && e.button == ZBTN_LEFT && m_rulerDrawing) {
        // a release away from its press ends a drag, which counts as a click where it ends
        const int dx = p.x - m_rulerPress.x, dy = p.y - m_rulerPress.y;
        // The squared distance is compared: a release at (2,2) from its press gives 8 < 9 and is
        // swallowed, while one at (3,0) gives 9 and counts as a click.
        if (dx * dx + dy * dy < kRulerDragPixels * kRulerDragPixels)
            return true;
        finished = RulerClick(p);
    } else if (e.type == ZkInputType::MouseMove && m_rulerDrawing) {
        m_ruler.Try(p);
    } else if (e.type == ZkInputType::MouseRelease && e.button == ZBTN_RIGHT && m_rulerDrawing) {
        m_ruler.End(p, 0);
        finished = true;
    } else {
        return false;
    }
    if (finished) {
        m_rulerDrawing = false;
        // The figure is flagged valid when GetDistance(1, 0) is at least 5, or when the ruler is a
        // single-point type. The notify callback runs after the flag is updated.
        const bool valid = m_ruler.GetDistance(1, 0) >= 5.0 || m_ruler.GetRulerType() >= 7;
        m_ruler.SetStyle(valid ? (m_ruler.GetStyle() | ZOS_FIGURE_VALID) : (m_ruler.GetStyle() & ~ZOS_FIGURE_VALID));
        if (m_rulerNotify)
            m_rulerNotify();
    }
    Refresh(ZRF_RULER);
    return true;
}

bool CCameraView::HandlePickBoxMouse(const ZkInputEvent& event)
{
    // View type -4 drags the sub-window box; -3 drags the ROI box.
    CPickBox* box = m_viewType == -4 ? &m_subWindowBox : &m_roiBox;
    const __zk_point_f64_ c = zkvWindowToCanvas(m_context.layout, event.x, event.y);
    const __zk_point_ ci{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y))};
    if (event.type == ZkInputType::MousePress && event.button == ZBTN_LEFT) {
        // A grab margin of 4 window pixels is converted to canvas pixels. The 1e-6 floor keeps a
        // zero scale from dividing by zero.
        const double margin = 4.0 / std::max(m_context.layout.scaleX, 1e-6);
        const int hit = box->HitTest(c, margin);
        // A hit of 0 drags the whole box; a hit n > 0 drags handle n−1; a miss starts no drag and
        // leaves the press unused.
        m_dragBox = hit >= 0 ? box : nullptr;
        m_dragHit = hit;
        m_dragLast = ci;
        return m_dragBox != nullptr;
    }
    if (!m_dragBox)
        return false;
    if (event.type == ZkInputType::MouseMove) {
        if (m_dragHit > 0)
            m_dragBox->MoveHandle(m_dragHit - 1, c);
        else
            m_dragBox->Move(ci.x - m_dragLast.x, ci.y - m_dragLast.y);
        m_dragLast = ci;
        Refresh(ZRF_OBJECTS);
        return true;
    }
    if (event.type == ZkInputType::MouseRelease) {
        // The drag is cleared before the callback runs, so the callback sees no drag in progress.
        CPickBox* released = m_dragBox;
        m_dragBox = nullptr;
        if (m_pickBoxNotify)
            m_pickBoxNotify(released);
        return true;
    }
    return false;
}

unsigned CCameraView::GetPixelColor(int x, int y) const
{
    std::lock_guard<std::recursive_mutex> lock(m_frameMutex);
    if (!m_frameFed || !m_frame || x < 0 || y < 0 || x >= zkiGetWidth(m_frame) || y >= zkiGetHeight(m_frame))
        return 0;
    const int type = zkiGetImageType(m_frame);
    // The row starts at data + y × widthStep, so padding between rows is skipped.
    const std::uint8_t* p = zkiGetData(m_frame) + static_cast<std::size_t>(y) * zkiGetWidthStep(m_frame);
    if (type == RIT_RGB || type == RIT_RGBA) {
        p += x * (type == RIT_RGB ? 3 : 4);
        // Byte 0 lands in the low byte of the result, e.g. bytes 10, 20, 30 give 0x1E140A.
        return static_cast<unsigned>(p[2]) << 16 | static_cast<unsigned>(p[1]) << 8 | p[0];
    }
    // A binary pixel reads as 0 or 255. A single-channel value is copied into all three bytes,
    // e.g. 0x80 gives 0x808080.
    const unsigned v = type == RIT_BIN ? (p[x] ? 255u : 0u) : p[x];
    return v << 16 | v << 8 | v;
}

int CCameraView::MsgProc(const ZkInputEvent& event, int* result)
{
    // The layout is synced first so that the window-to-canvas conversions below use the current
    // view.
    SyncContext();
    if (event.type == ZkInputType::MouseMove && m_cursorNotify) {
        const __zk_point_f64_ c = zkvWindowToCanvas(m_context.layout, event.x, event.y);
        const int x = static_cast<int>(std::floor(c.x)), y = static_cast<int>(std::floor(c.y));
        // The cursor callback fires on moves inside the canvas in every view type, before the
        // event is dispatched.
        if (x >= 0 && y >= 0 && x < m_canvasWidth && y < m_canvasHeight)
            m_cursorNotify(x, y, GetPixelColor(x, y));
    }
    bool used = false;
    if (m_viewType == -2) {
        // With editing locked, ruler events are left unused.
        used = !m_editLocked && HandleRulerMouse(event);
    } else if (m_viewType == 3 || m_viewType == 7) {
        if (event.type == ZkInputType::MouseMove) {
            m_mouse = zkvWindowToCanvas(m_context.layout, event.x, event.y);
            m_mouseInside = m_mouse.x >= 0 && m_mouse.y >= 0 && m_mouse.x < m_canvasWidth && m_mouse.y < m_canvasHeight;
            Refresh(ZRF_OBJECTS);
            used = true;
        }
    } else if (m_viewType == -3 || m_viewType == -4) {
        used = HandlePickBoxMouse(event);
    } else {
        // The other view types edit the display list through the base class, which also sets
        // `result`.
        return CRealView::MsgProc(event, result);
    }
    if (result)
        *result = used ? 1 : 0;
    return used ? 1 : 0;
}
