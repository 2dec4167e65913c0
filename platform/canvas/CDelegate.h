// The delegate: the logic behind a canvas window, which the window paints and feeds input to.
#pragma once

#include "ViewTransform.h"
#include "ZkTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CUCObj;
class QObject;
class ZkCanvasHost;
class ZkPainter;
struct ZkInputEvent;

/// Refresh types (`Refresh`): what changed. Every type repaints the window; 3 is used after
/// any change of objects or frame.
enum ZkRefreshType : int { ZRF_OBJECTS = 1, ZRF_RULER = 2, ZRF_FULL = 3, ZRF_BACKGROUND = 4 };

/// Base of all delegates. Holds the bound window (an opaque QObject: the widget that paints,
/// never touched here beyond identity), its repaint host and the drawing context. Thread: the
/// UI thread unless an operation says otherwise.
class CDelegate {
public:
    CDelegate();
    virtual ~CDelegate();
    CDelegate(const CDelegate&) = delete;
    CDelegate& operator=(const CDelegate&) = delete;

    // --- virtual operations, in slot order ---
    virtual int Initialize();
    virtual void Finalize();
    /// Asks the window to repaint (`ZkRefreshType`). Thread: any.
    virtual void Refresh(int type);
    virtual void SetDesignMode(int mode, int redraw);
    /// Object events (`ZkObjectEvent` codes) raised by editing on the canvas; returns 0.
    virtual int EventProc(CUCObj* object, int code, std::intptr_t wParam, std::intptr_t lParam);
    /// Binds the delegate to its window. `window` is the widget as a QObject (may be null for
    /// an off-screen canvas), `host` its repaint interface; the canvas gets `width` by
    /// `height` (values below 1: 720 by 576) and the display the size of `rect`. Returns 1.
    virtual int Create(QObject* window, ZkCanvasHost* host, const char* name, int width, int height,
                       const __zk_rect& rect);
    /// As `Create`; `flags` is kept for callers and has no effect.
    virtual int CreateEx(QObject* window, ZkCanvasHost* host, const char* name, int width, int height,
                         const __zk_rect& rect, int flags);
    /// Unbinds the window; the delegate stays usable off-screen.
    virtual void Destroy();
    /// Input from the window. Returns non-zero when the event was used (`*result` 1).
    virtual int MsgProc(const ZkInputEvent& event, int* result);

    // --- further virtual operations ---
    /// Paints the whole canvas through `painter` (canvas coordinates). Thread: the window's.
    virtual void Render(ZkPainter& painter);
    /// An object is being destroyed: drop every reference to it. Called by `CUCObj`'s destructor.
    virtual void ForgetUC(CUCObj* object);

    /// Bookkeeping of the objects bound to this delegate (called by `CUCObj::BindDelegate`).
    void AttachObject(CUCObj* object);
    void DetachObject(CUCObj* object);

    // --- non-virtual ---
    /// The drawing context with the current view layout; never null. Thread: UI.
    ZkgContext* GetDC()
    {
        SyncContext();
        return &m_context;
    }
    QObject* GetBindWnd() const { return m_window; }
    ZkCanvasHost* GetHost() const { return m_host; }
    const std::string& GetCanvasName() const { return m_canvasName; }
    int GetDesignMode() const { return m_designMode; }
    bool IsCreated() const { return m_created; }

protected:
    /// Brings `m_context` up to date before it is handed out.
    virtual void SyncContext() {}
    ZkgContext m_context;
    QObject* m_window = nullptr;
    ZkCanvasHost* m_host = nullptr;
    std::string m_canvasName;
    std::vector<CUCObj*> m_bound;  // objects bound to this delegate; unbound when it dies
    int m_designMode = 1;
    bool m_created = false;
};
