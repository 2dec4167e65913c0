// The window delegate: display list, selection, frame and UI locks, view layout and canvas editing.
#include "CWindowDelegate.h"
#include "CUCObj.h"
#include "ObjectEvents.h"
#include "ZkImageFile.h"
#include "ZkImagePainter.h"
#include "ZkInputEvent.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

// Lays out the default 720x576 canvas against the default view, so scroll ranges exist before
// Create.
CWindowDelegate::CWindowDelegate() { UpdateLayout(); }

CWindowDelegate::~CWindowDelegate()
{
    // The list only borrows its objects, so they are dropped without being destroyed; only the
    // frame is owned and released here.
    m_list.clear();
    zkDestroyImage(m_frame);
}

int CWindowDelegate::Create(QObject* window, ZkCanvasHost* host, const char* name, int width, int height,
                            const __zk_rect& rect)
{
    // A width or height below 1 falls back to 720 or 576. SetSightFormat still rejects a type
    // whose stride for that width is zero.
    SetSightFormat(m_canvasType, width >= 1 ? width : 720, height >= 1 ? height : 576);
    const __zk_rect r = zkgNormalizeRect(rect);
    m_view.displayWidth = r.right - r.left;
    m_view.displayHeight = r.bottom - r.top;
    UpdateLayout();
    return CDelegate::Create(window, host, name, width, height, rect);
}

void CWindowDelegate::ForgetUC(CUCObj* object)
{
    // Erases every occurrence and ends a drag on the object. Unlike RemoveUC, it calls no
    // callback.
    m_list.erase(std::remove(m_list.begin(), m_list.end(), object), m_list.end());
    if (m_dragObject == object)
        m_dragObject = nullptr;
}

void CWindowDelegate::AddUC(CUCObj* object, int flag)
{
    if (!object)
        return;
    // Duplicates are not appended, yet flag 1 still selects an object that was already on the
    // list.
    if (!HasUC(object))
        m_list.push_back(object);
    if (flag == 1)
        SelectUC(object, false);
}

void CWindowDelegate::RemoveUC(CUCObj* object, const ZkRemoveProc& proc)
{
    const auto it = std::find(m_list.begin(), m_list.end(), object);
    if (it == m_list.end())
        return;
    // The object leaves the list and the drag before proc runs, so proc may destroy it.
    m_list.erase(it);
    if (m_dragObject == object)
        m_dragObject = nullptr;
    if (proc)
        proc(object);
}

void CWindowDelegate::RemoveAll(const ZkRemoveProc& proc)
{
    std::vector<CUCObj*> old;
    // Swapping first means each proc call already sees an empty list and no drag.
    old.swap(m_list);
    m_dragObject = nullptr;
    if (proc) {
        for (CUCObj* obj : old)
            proc(obj);
    }
}

int CWindowDelegate::GetUCCount(int selectedOnly) const
{
    if (!selectedOnly)
        return static_cast<int>(m_list.size());
    return static_cast<int>(std::count_if(m_list.begin(), m_list.end(), [](CUCObj* o) { return o->IsSelected(); }));
}

CUCObj* CWindowDelegate::GetUCAt(int index, int selectedOnly) const
{
    if (index < 0)
        return nullptr;
    int seen = 0;
    for (CUCObj* obj : m_list) {
        if (selectedOnly && !obj->IsSelected())
            continue;
        // Only objects that pass the filter are counted: with selected objects at list positions 2
        // and 5, index 1 with selectedOnly returns position 5.
        if (seen++ == index)
            return obj;
    }
    return nullptr;
}

bool CWindowDelegate::HasUC(const CUCObj* object) const
{
    return std::find(m_list.begin(), m_list.end(), object) != m_list.end();
}

void CWindowDelegate::SelectAll(int state)
{
    // Deselecting works while editing is locked; only selecting is refused.
    if (state && m_editLocked)
        return;
    for (CUCObj* obj : m_list)
        obj->SetSelectState(state ? ZSS_MULTI : ZSS_NONE);
    // A lone object gets the single state and so draws white handles.
    if (state && m_list.size() == 1)
        m_list.front()->SetSelectState(ZSS_SINGLE);
}

void CWindowDelegate::SelectUC(CUCObj* object, bool add)
{
    if (!add) {
        for (CUCObj* obj : m_list)
            obj->SetSelectState(ZSS_NONE);
    }
    if (object && HasUC(object))
        object->SetSelectState(GetUCCount(1) == 0 ? ZSS_SINGLE : ZSS_MULTI);
}

bool CWindowDelegate::FeedFrame(ZkImage image, int flag)
{
    if (!image)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_frameMutex);
        // The first feed clones the image, and later feeds copy into the existing frame. A failed
        // copy returns false and keeps the previous frame.
        if (!m_frame)
            m_frame = zkCloneImage(image);
        else if (!zkiClone(image, m_frame))
            return false;
        if (!m_frame)
            return false;
        TakeFrameFormat();
    }
    // Refresh runs after the frame lock is released; only flag 1 asks for a full refresh.
    Refresh(flag == 1 ? ZRF_FULL : 0);
    return true;
}

bool CWindowDelegate::AdoptFrame(ZkImage image, int flag)
{
    if (!image)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_frameMutex);
        // After the swap, `image` holds the replaced frame (null on the first adoption), which is
        // destroyed outside the lock.
        std::swap(m_frame, image);
        TakeFrameFormat();
    }
    zkDestroyImage(image);  // the frame it replaced
    Refresh(flag == 1 ? ZRF_FULL : 0);
    return true;
}

// Under the frame lock: the fed frame's size and type become the canvas format.
void CWindowDelegate::TakeFrameFormat()
{
    m_frameFed = true;
    // Only a real change of type or size marks the layout stale, so frames of the same format
    // cause no relayout.
    if (m_canvasType != zkiGetImageType(m_frame) || m_canvasWidth != zkiGetWidth(m_frame) ||
        m_canvasHeight != zkiGetHeight(m_frame)) {
        m_canvasType = zkiGetImageType(m_frame);
        m_canvasWidth = zkiGetWidth(m_frame);
        m_canvasHeight = zkiGetHeight(m_frame);
        m_layoutStale = true;  // this may be a camera thread: the UI thread lays out again
    }
}

bool CWindowDelegate::IsFrameFeeded() const
{
    std::lock_guard<std::recursive_mutex> lock(m_frameMutex);
    return m_frameFed;
}

void CWindowDelegate::LockFrame(int) { m_frameMutex.lock(); }

ZkImage CWindowDelegate::CopyFrameRect(const __zk_rect& wanted)
{
    LockFrame(0);
    __zk_rect r = wanted;  // inclusive, kept inside the frame
    if (m_frame) {
        // Example: on a 720x576 frame, the wanted rect (-5, 10, 800, 20) clips to (0, 10, 719,
        // 20).
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, zkiGetWidth(m_frame) - 1);
        r.bottom = std::min(r.bottom, zkiGetHeight(m_frame) - 1);
    }
    // A rect lying wholly off the frame clips to right < left or bottom < top and yields null.
    // IsFrameFeeded relocks the recursive mutex this thread already holds.
    ZkImage cut = m_frame && IsFrameFeeded() && r.right >= r.left && r.bottom >= r.top
                      ? zkCreateImage(zkiGetImageType(m_frame), zkgGetRectWidth(r), zkgGetRectHeight(r))
                      : nullptr;
    if (cut)
        zkCopyPixels(m_frame, r.left, r.top, zkgGetRectWidth(r), zkgGetRectHeight(r), cut, 0, 0);
    // Pairs with LockFrame above; neither uses its flag argument.
    UnlockFrame(1);
    return cut;
}
void CWindowDelegate::UnlockFrame(int) { m_frameMutex.unlock(); }
void CWindowDelegate::LockUI() { m_uiMutex.lock(); }
void CWindowDelegate::UnlockUI() { m_uiMutex.unlock(); }
// Never blocks, so the window can skip a paint while a tool holds the UI lock.
bool CWindowDelegate::TryLockUI() { return m_uiMutex.try_lock(); }

void CWindowDelegate::SetSightFormat(int type, int width, int height)
{
    // A zero stride from zkiStrideFor rejects the type and width together. A rejected call leaves
    // the format and layout untouched.
    if (zkiStrideFor(type, width) == 0 || height < 1)
        return;
    m_canvasType = type;
    m_canvasWidth = width;
    m_canvasHeight = height;
    UpdateLayout();
}

int CWindowDelegate::GetImageWidth() const
{
    std::lock_guard<std::recursive_mutex> lock(m_frameMutex);
    // Before any feed, or after ClearCanvas, these read 0 rather than the canvas format.
    return m_frameFed ? zkiGetWidth(m_frame) : 0;
}

int CWindowDelegate::GetImageHeight() const
{
    std::lock_guard<std::recursive_mutex> lock(m_frameMutex);
    return m_frameFed ? zkiGetHeight(m_frame) : 0;
}

int CWindowDelegate::GetImageType() const
{
    std::lock_guard<std::recursive_mutex> lock(m_frameMutex);
    return m_frameFed ? zkiGetImageType(m_frame) : 0;
}

void CWindowDelegate::ClearCanvas(int flag)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_frameMutex);
        // The frame is freed and the fed flag reset under one lock, so a reader never sees the
        // flag set with a freed frame.
        zkDestroyImage(m_frame);
        m_frame = nullptr;
        m_frameFed = false;
    }
    if (flag)
        Refresh(ZRF_FULL);
}

bool CWindowDelegate::SaveCanvas(const char* path)
{
    ZkImage print = GetWindowPrint();
    // The print is destroyed whether or not the save succeeded; a null print gives false.
    const bool ok = print && zkSaveImage(print, path) != 0;
    zkDestroyImage(print);
    return ok;
}

void CWindowDelegate::SetViewMode(int mode, int redraw)
{
    m_view.mode = mode;
    UpdateLayout();
    if (redraw)
        Refresh(ZRF_FULL);
}

void CWindowDelegate::SetViewScale(double x, double y)
{
    // Each axis ignores a non-finite or non-positive value on its own. No refresh is requested
    // here.
    if (std::isfinite(x) && x > 0.0)
        m_view.scaleX = x;
    if (std::isfinite(y) && y > 0.0)
        m_view.scaleY = y;
    UpdateLayout();
}

void CWindowDelegate::SetDisplaySize(int width, int height, int redraw)
{
    m_view.displayWidth = std::max(width, 0);
    m_view.displayHeight = std::max(height, 0);
    UpdateLayout();
    if (redraw)
        Refresh(ZRF_FULL);
}

void CWindowDelegate::SetDisplayRect(const __zk_rect& rect, int redraw)
{
    const __zk_rect r = zkgNormalizeRect(rect);
    SetDisplaySize(r.right - r.left, r.bottom - r.top, redraw);
}

__zk_rect CWindowDelegate::GetDisplayRect() const { return {0, 0, m_view.displayWidth, m_view.displayHeight}; }

void CWindowDelegate::GetScrollBarRange(int* width, int* height)
{
    // Catches up on a format change from a feeding thread before reporting the ranges.
    SyncContext();
    if (width)
        *width = m_context.layout.rangeX;
    if (height)
        *height = m_context.layout.rangeY;
}

void CWindowDelegate::SetScrollBarPos(int position, int bar)
{
    // Clamped against the last computed range; UpdateLayout then clamps again against the
    // recomputed one.
    if (bar == 0)
        m_view.scrollX = std::clamp(position, 0, m_context.layout.rangeX);
    else
        m_view.scrollY = std::clamp(position, 0, m_context.layout.rangeY);
    UpdateLayout();
}

int CWindowDelegate::GetScrollBarPos(int bar) const { return bar == 0 ? m_view.scrollX : m_view.scrollY; }

void CWindowDelegate::SyncContext()
{
    // exchange reads and clears the flag in one step. A change set by another thread is laid out
    // once, and one arriving after the exchange stays pending for the next sync.
    if (m_layoutStale.exchange(false))
        UpdateLayout();
}

void CWindowDelegate::UpdateLayout()
{
    m_view.canvasWidth = m_canvasWidth;
    m_view.canvasHeight = m_canvasHeight;
    m_context.layout = zkvComputeLayout(m_view);
    // A smaller canvas or a larger display can shrink the ranges, so stored scroll positions are
    // clamped to them.
    m_view.scrollX = std::clamp(m_view.scrollX, 0, m_context.layout.rangeX);
    m_view.scrollY = std::clamp(m_view.scrollY, 0, m_context.layout.rangeY);
    m_context.canvasWidth = m_canvasWidth;
    m_context.canvasHeight = m_canvasHeight;
}

void CWindowDelegate::SetEditionState(int locked)
{
    m_editLocked = locked != 0;
    // Locking ends a drag in progress but keeps the selection.
    if (m_editLocked)
        m_dragObject = nullptr;
}

void CWindowDelegate::SetBlankColor(__zk_rgba_ color, int redraw)
{
    m_blankColor = color;
    if (redraw)
        Refresh(ZRF_FULL);
}

void CWindowDelegate::SetBackgroundStyle(unsigned rgb, int redraw)
{
    // Example: 0x1E90FF unpacks to red 30, green 144 and blue 255, with alpha always 0.
    SetBlankColor(zkRgba((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0), redraw);
}

void CWindowDelegate::SetZikLogoVisible(int visible, int redraw)
{
    // Only stored: RenderCanvas never reads it.
    m_logoVisible = visible != 0;
    if (redraw)
        Refresh(ZRF_FULL);
}

void CWindowDelegate::SetZikLogoAlignment(int, int) {}

void CWindowDelegate::Render(ZkPainter& painter) { RenderCanvas(painter); }

void CWindowDelegate::RenderCanvas(ZkPainter& painter)
{
    // no SyncContext here: prints render on worker threads, and the window syncs in GetDC
    std::lock_guard<std::recursive_mutex> ui(m_uiMutex);
    {
        std::lock_guard<std::recursive_mutex> frame(m_frameMutex);
        // The rect is inclusive, so a 720x576 canvas spans 0..719 by 0..575.
        const __zk_rect canvas{0, 0, m_canvasWidth - 1, m_canvasHeight - 1};
        if (m_frameFed && m_frame) {
            painter.DrawImage(m_frame, canvas);
        } else {
            painter.SetPen(m_blankColor, 1, ZLT_SOLID);
            painter.SetBrush(m_blankColor, true);
            painter.DrawRect(0, 0, m_canvasWidth, m_canvasHeight);
        }
    }
    // All objects draw first and the handles in a second pass, so handles stay above every object.
    for (CUCObj* obj : m_list)
        obj->Show(&painter, 1);
    for (CUCObj* obj : m_list) {
        if (!obj->IsSelected() || !obj->IsVisible())
            continue;
        const __zk_rgba_ handle = obj->GetSelectState() == ZSS_SINGLE ? zkRgba(255, 255, 255) : zkRgba(160, 160, 160);
        for (int i = 0; i < obj->GetHandleCount(); ++i) {
            const __zk_point_f64_ h = obj->GetHandlePos(i);
            painter.DrawHandle(h.x, h.y, handle);
        }
        // An object without handles gets one marker at the centre of its current rect.
        if (obj->GetHandleCount() == 0) {
            const __zk_rect r = obj->GetCurRect();
            painter.DrawHandle((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, handle);
        }
    }
}

CUCObj* CWindowDelegate::TopObjectAt(double x, double y, int* hit) const
{
    // Converts four window pixels into canvas units: at view scale 2 the margin is 2 canvas
    // pixels. The floor on the scale avoids a division by zero.
    const double margin = 4.0 / std::max(m_context.layout.scaleX, 1e-6);
    // Walks back from the topmost drawn object, so the first visible hit wins.
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it) {
        if (!(*it)->IsVisible())
            continue;
        const int h = (*it)->HitTest({x, y}, margin);
        // handles count only on selected objects, so a click near a corner of another object selects it
        if (h > 0 && !(*it)->IsSelected()) {
            *hit = 0;
            return *it;
        }
        // 0 means a hit on the body and h > 0 a handle numbered from 1. A negative result is a
        // miss, and the search goes on.
        if (h >= 0) {
            *hit = h;
            return *it;
        }
    }
    *hit = -1;
    return nullptr;
}

int CWindowDelegate::MsgProc(const ZkInputEvent& event, int* result)
{
    SyncContext();
    if (event.button == ZBTN_LEFT &&
        (event.type == ZkInputType::MousePress || event.type == ZkInputType::MouseRelease)) {
        // Left presses and releases first go to EventProc with the canvas point packed into one
        // value. A non-zero answer consumes the event and skips selection and dragging.
        const __zk_point_f64_ c = zkvWindowToCanvas(m_context.layout, event.x, event.y);
        // Coordinates are floored and kept as 16-bit two's complement: x -3.2 floors to -4 and
        // packs as 65532 in the low half, with y in the high half.
        const auto x = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::floor(c.x)));
        const auto y = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::floor(c.y)));
        const int code = event.type == ZkInputType::MousePress ? ZOE_LEFT_PRESS : ZOE_LEFT_RELEASE;
        if (EventProc(nullptr, code, 0, static_cast<std::intptr_t>(x | (static_cast<std::uint32_t>(y) << 16)))) {
            if (result)
                *result = 1;
            return 1;
        }
    }
    const bool used = HandleMouse(event);
    if (result)
        *result = used ? 1 : 0;
    return used ? 1 : 0;
}

bool CWindowDelegate::HandleMouse(const ZkInputEvent& event)
{
    const __zk_point_f64_ c = zkvWindowToCanvas(m_context.layout, event.x, event.y);
    switch (event.type) {
    case ZkInputType::MousePress: return OnPress(event, c);
    case ZkInputType::MouseMove: return OnDrag(c);
    case ZkInputType::MouseRelease: return event.button == ZBTN_LEFT && OnRelease();
    case ZkInputType::MouseDoubleClick: {
        // A double click on an object asks for its options; on empty canvas it goes unused.
        if (event.button != ZBTN_LEFT || m_editLocked)
            return false;
        int hit = -1;
        CUCObj* obj = TopObjectAt(c.x, c.y, &hit);
        if (obj)
            EventProc(obj, ZOE_OPTIONS, 0, 0);
        return obj != nullptr;
    }
    case ZkInputType::KeyRelease:
        // Enter or Return on key release opens the options of the first selected object in display
        // order.
        if ((event.key == ZKEY_ENTER || event.key == ZKEY_RETURN) && !m_editLocked && GetUCAt(0, 1)) {
            EventProc(GetUCAt(0, 1), ZOE_OPTIONS, 0, 0);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CWindowDelegate::OnPress(const ZkInputEvent& event, __zk_point_f64_ c)
{
    if (event.button != ZBTN_LEFT || m_editLocked)
        return false;
    int hit = -1;
    CUCObj* obj = TopObjectAt(c.x, c.y, &hit);
    if (!obj) {
        // A click on empty canvas clears the selection and reports it with no object and a count
        // of 0.
        SelectAll(0);
        EventProc(nullptr, ZOE_SELECTION, 0, 0);
        Refresh(ZRF_OBJECTS);
        return true;
    }
    // Ctrl toggles the clicked object in or out of the selection. A plain click on an unselected
    // object selects it alone, while one on a selected object keeps the group so it can be dragged
    // together.
    if (event.modifiers & ZMOD_CONTROL)
        obj->SetSelectState(obj->IsSelected() ? ZSS_NONE : ZSS_MULTI);
    else if (!obj->IsSelected())
        SelectUC(obj, false);
    EventProc(obj, ZOE_SELECTION, GetUCCount(1), 0);
    // A drag starts only on a selected object without the locked style, so a Ctrl click that
    // deselects starts none.
    if (obj->IsSelected() && !(obj->GetStyle() & ZOS_LOCKED)) {
        m_dragObject = obj;
        m_dragHit = hit;
        // The floored canvas point is the base for integer move deltas.
        m_dragLast = {static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y))};
        m_dragMoved = false;
    }
    Refresh(ZRF_OBJECTS);
    return true;
}

bool CWindowDelegate::OnDrag(__zk_point_f64_ c)
{
    if (!m_dragObject || m_editLocked)
        return false;
    // Example: from last (10, 10), a pointer at (12.7, 9.2) floors to (12, 9) and moves each
    // object by (2, -1). Motion within the same pixel moves nothing and skips the refresh.
    const __zk_point_ ci{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y))};
    std::lock_guard<std::recursive_mutex> ui(m_uiMutex);  // a tool may be inspecting
    // A handle drag passes the exact point, using m_dragHit - 1 because hits number handles from
    // 1.
    if (m_dragHit > 0) {
        m_dragObject->MoveHandle(m_dragHit - 1, c);
    } else if (ci.x != m_dragLast.x || ci.y != m_dragLast.y) {
        // a body drag moves every selected object that is not locked
        for (CUCObj* obj : m_list) {
            if (obj->IsSelected() && !(obj->GetStyle() & ZOS_LOCKED))
                obj->Move(ci.x - m_dragLast.x, ci.y - m_dragLast.y);
        }
    } else {
        return true;
    }
    m_dragLast = ci;
    m_dragMoved = true;
    Refresh(ZRF_OBJECTS);
    return true;
}

bool CWindowDelegate::OnRelease()
{
    if (!m_dragObject)
        return false;
    CUCObj* obj = m_dragObject;
    m_dragObject = nullptr;
    // A press and release without motion counts as a click and sends no change event.
    if (!m_dragMoved)
        return true;
    if (m_dragHit > 0) {
        // A handle drag reshapes only the dragged object, which is reported once as changed.
        EventProc(obj, ZOE_CHANGED, 0, 0);
        return true;
    }
    const std::vector<CUCObj*> moved = m_list;  // EventProc may change the list
    for (CUCObj* o : moved) {
        // HasUC skips objects that an earlier callback took off the list.
        if (o->IsSelected() && !(o->GetStyle() & ZOS_LOCKED) && HasUC(o))
            EventProc(o, ZOE_MOVED, 0, 0);
    }
    return true;
}

namespace {
std::atomic<ZkPrintRenderer> g_printRenderer{nullptr};  // set on the GUI thread, read by any printing thread
}

void CWindowDelegate::SetPrintRenderer(ZkPrintRenderer renderer) { g_printRenderer = renderer; }

ZkImage CWindowDelegate::GetWindowPrint()
{
    if (const ZkPrintRenderer renderer = g_printRenderer.load()) {
        // A renderer that returns null falls back to the built-in painter.
        if (ZkImage print = renderer(*this))
            return print;
    }
    // The built-in print is an RGB image at canvas size drawn through Render, which takes the UI
    // lock and then the frame lock.
    ZkImage print = zkCreateImage(RIT_RGB, m_canvasWidth, m_canvasHeight);
    if (!print)
        return nullptr;
    ZkImagePainter painter(print);
    Render(painter);
    return print;
}
