// The window delegate: display list, frame under its lock, UI lock, view transform, selection.
#pragma once

#include "CDelegate.h"
#include "ZkImage.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

/// Callback of `RemoveUC`/`RemoveAll`, called for each object taken off the list.
using ZkRemoveProc = std::function<void(CUCObj*)>;

class CWindowDelegate;
/// Renders a delegate's canvas into a new 24-bit image at canvas size; null when it cannot.
using ZkPrintRenderer = ZkImage (*)(CWindowDelegate& delegate);

/// A delegate that shows an image frame and a display list of canvas objects.
///
/// Locks: the frame lock guards the current frame (`FeedFrame` from a camera thread, copies by
/// the inspection worker); the UI lock is held while painting and by each tool's inspection, so
/// an object is never drawn half-changed. Both are recursive; take the UI lock before the
/// frame lock. The display list, selection, view settings and edit lock belong to the UI thread.
class CWindowDelegate : public CDelegate {
public:
    CWindowDelegate();
    ~CWindowDelegate() override;

    int Create(QObject* window, ZkCanvasHost* host, const char* name, int width, int height,
               const __zk_rect& rect) override;
    int MsgProc(const ZkInputEvent& event, int* result) override;
    void Render(ZkPainter& painter) override;
    void ForgetUC(CUCObj* object) override;

    // --- display list ---
    /// Appends an object (drawn above the earlier ones); one already on the list is not added
    /// twice. `flag` 1 also selects it alone.
    void AddUC(CUCObj* object, int flag);
    /// Takes an object off the list without destroying it; `proc` (may be empty) sees it.
    void RemoveUC(CUCObj* object, const ZkRemoveProc& proc);
    void RemoveAll(const ZkRemoveProc& proc);
    /// Objects on the list (`selectedOnly` 0) or the selected ones, in display order.
    int GetUCCount(int selectedOnly) const;
    /// Object `index` among all or the selected ones; null when out of range.
    CUCObj* GetUCAt(int index, int selectedOnly) const;
    bool HasUC(const CUCObj* object) const;
    /// Selects (state 1) or deselects (0) every object; refused while editing is locked
    /// unless it deselects.
    void SelectAll(int state);
    /// Selects one object alone (`add` false) or in addition.
    void SelectUC(CUCObj* object, bool add);

    // --- frame ---
    /// Copies `image` in as the current frame and adopts its size and type as the canvas
    /// format. `flag` 1 also refreshes at once; 0 leaves it to the auto refresh. False for a
    /// null image or no memory (the old frame stays). Thread: any.
    bool FeedFrame(ZkImage image, int flag);
    /// As FeedFrame, but takes the image over instead of copying it (a decoded still frame);
    /// the delegate destroys it. False (image destroyed) for a null image. Thread: any.
    bool AdoptFrame(ZkImage image, int flag);
    bool IsFrameFeeded() const;
    /// The current frame, owned by the delegate; valid while the frame lock is held (or on the
    /// UI thread while no camera feeds). Null before the first feed.
    ZkImage GetCurFrame() const { return m_frame; }
    void LockFrame(int flag);
    void UnlockFrame(int flag);
    /// A new copy of the current frame under `r` (inclusive, clipped to the frame; caller owns
    /// it); null without a frame or when nothing of `r` lies on it. Takes the frame lock.
    ZkImage CopyFrameRect(const __zk_rect& r);
    void LockUI();
    void UnlockUI();
    /// Takes the UI lock only when it is free at once (the window then paints; otherwise it
    /// shows its last picture rather than wait for an inspecting tool).
    bool TryLockUI();
    /// Canvas format without a frame: type, width, height (bad values ignored).
    void SetSightFormat(int type, int width, int height);
    int GetCanvasWidth() const { return m_canvasWidth; }   ///< thread: any
    int GetCanvasHeight() const { return m_canvasHeight; }
    int GetCanvasFormat() const { return m_canvasType; }
    int GetImageWidth() const;
    int GetImageHeight() const;
    int GetImageType() const;
    /// Drops the frame (the canvas shows the blank colour); `flag` 1 refreshes.
    void ClearCanvas(int flag);
    /// The canvas as drawn (frame and visible objects) as a new 24-bit image at canvas size,
    /// owned by the caller; null without memory. Uses the installed print renderer (the Qt one
    /// draws every script), else the built-in image painter (ASCII text only).
    ZkImage GetWindowPrint();  ///< thread: any (takes the UI and frame locks)
    /// Installs the renderer `GetWindowPrint` prefers; null restores the built-in one.
    /// Thread: call once at start-up, before any print.
    static void SetPrintRenderer(ZkPrintRenderer renderer);
    /// Writes `GetWindowPrint` to an image file (type by extension); false on failure.
    bool SaveCanvas(const char* path);

    // --- view ---
    void SetViewMode(int mode, int redraw);
    int GetViewMode() const { return m_view.mode; }
    void SetViewScale(double x, double y);
    double GetViewScale(int axis) const { return axis == 0 ? m_view.scaleX : m_view.scaleY; }
    void SetDisplaySize(int width, int height, int redraw);
    void SetDisplayRect(const __zk_rect& rect, int redraw);
    __zk_rect GetDisplayRect() const;
    /// Scroll ranges (0: no scrolling needed in that direction).
    void GetScrollBarRange(int* width, int* height);
    /// `bar` 0 horizontal, 1 vertical; clamped to the range.
    void SetScrollBarPos(int position, int bar);
    int GetScrollBarPos(int bar) const;
    /// The current layout (window = origin + canvas * scale). Thread: UI.
    const ZkViewLayout& GetLayout() { return GetDC()->layout; }

    // --- editing and appearance ---
    /// Locks (non-zero) or unlocks editing; locking also blocks selection on the canvas.
    void SetEditionState(int locked);
    bool IsEditionLocked() const { return m_editLocked; }
    void SetBlankColor(__zk_rgba_ color, int redraw);
    __zk_rgba_ GetBlankColor() const { return m_blankColor; }
    /// Background as 0xRRGGBB.
    void SetBackgroundStyle(unsigned rgb, int redraw);
    /// The component maker's logo is not drawn; the setting is kept for callers.
    void SetZikLogoVisible(int visible, int redraw);
    bool IsZikLogoVisible() const { return m_logoVisible; }
    void SetZikLogoAlignment(int horizontal, int vertical);

protected:
    /// Draws the frame or blank canvas, then the display list and the selection handles.
    void RenderCanvas(ZkPainter& painter);
    void UpdateLayout();
    void TakeFrameFormat();
    void SyncContext() override;
    CUCObj* TopObjectAt(double x, double y, int* hit) const;
    bool HandleMouse(const ZkInputEvent& event);
    bool OnPress(const ZkInputEvent& event, __zk_point_f64_ canvas);
    bool OnDrag(__zk_point_f64_ canvas);
    bool OnRelease();

    mutable std::recursive_mutex m_frameMutex;  // guards m_frame, m_frameFed
    ZkImage m_frame = nullptr;
    bool m_frameFed = false;
    mutable std::recursive_mutex m_uiMutex;  // held while painting and while a tool inspects

    std::vector<CUCObj*> m_list;  // the display list, borrowed objects
    ZkViewState m_view;
    // written by FeedFrame on any thread; the layout catches up on the UI thread (SyncContext)
    std::atomic<int> m_canvasType{RIT_RGB};
    std::atomic<int> m_canvasWidth{720};
    std::atomic<int> m_canvasHeight{576};
    std::atomic<bool> m_layoutStale{false};
    bool m_editLocked = false;
    __zk_rgba_ m_blankColor{0, 0, 0, 0};
    bool m_logoVisible = false;

    // a drag on the canvas in progress
    CUCObj* m_dragObject = nullptr;
    int m_dragHit = -1;
    __zk_point_ m_dragLast{0, 0};
    bool m_dragMoved = false;
};
