// The camera view: the image view of a sight with its unit exchange, work mode and overlays.
#pragma once

#include "CEasyRuler.h"
#include "CGridCv.h"
#include "CPickBox.h"
#include "CRealView.h"
#include "CRulerCv.h"
#include "CUnitExchange.h"

#include <atomic>
#include <functional>

/// Overlay ids for `SetToolVisible`.
enum ZkViewTool : int { ZVT_GRID = 16, ZVT_RULERS = 32, ZVT_MAGNIFIER = 64 };

/// The view of one sight. Its view type is the work mode (-5 inspection, -1/-2 manual
/// measuring, -3 ROI analysis, -4 dynamic sub-window, 3 cross-hair, 7 magnifier): in -2 the
/// mouse draws with the manual ruler, in -3 and -4 it drags the pick boxes, in 3 and 7 it
/// moves the cross-hair or the magnifier (`SetMagnifySize`: diameter in screen pixels and zoom),
/// otherwise it edits the display list. Thread: the UI thread, except `FeedFrame` (any) and what holds the UI lock.
class CCameraView : public CRealView {
public:
    CCameraView();
    ~CCameraView() override;

    int MsgProc(const ZkInputEvent& event, int* result) override;
    void Render(ZkPainter& painter) override;

    /// The sight's unit exchange; never null.
    CUnitExchange* GetUE() { return &m_unitExchange; }
    /// Whether the window should repaint every `intervalMs` (the window polls this; a camera
    /// thread only marks the frame changed and never touches the window).
    void EnableAutoRefresh(int on, int intervalMs);
    bool IsAutoRefreshOn() const { return m_autoRefresh; }
    int GetAutoRefreshInterval() const { return m_autoRefreshMs; }
    /// True once after something changed since the last call. Thread: any.
    bool TakeDirty() { return m_dirty.exchange(false); }

    int GetViewType() const { return m_viewType.load(); }  ///< thread: any (the run's worker reads it)
    void SetViewType(int type, int redraw);
    /// Window that receives the sight's notifications (opaque here).
    void SetNotifyWnd(QObject* window) { m_notifyWnd = window; }
    QObject* GetNotifyWnd() const { return m_notifyWnd; }
    /// Called after the manual ruler finished or changed a drawing (view type -2).
    void SetRulerNotify(std::function<void()> notify) { m_rulerNotify = std::move(notify); }
    /// Called on every mouse move over the canvas with the canvas pixel under the cursor and
    /// its colour as 0x00RRGGBB (0 without a frame); the sight forwards it as the cursor-pixel
    /// message. Thread: UI.
    void SetCursorNotify(std::function<void(int x, int y, unsigned rgb)> notify) { m_cursorNotify = std::move(notify); }
    /// Called when the operator released a pick box after dragging it (view types -3 and -4);
    /// the sight asks for the plot viewer of the ROI box from here.
    void SetPickBoxNotify(std::function<void(CPickBox* box)> notify) { m_pickBoxNotify = std::move(notify); }
    /// Colour of a frame pixel as 0x00RRGGBB; 0 outside the frame or without one. Takes the frame lock.
    unsigned GetPixelColor(int x, int y) const;

    void SetToolVisible(int tool, int visible, int redraw);
    bool IsToolVisible(int tool) const;
    void SetMagnifySize(int size, float times);
    int GetMagnifySize() const { return m_magnifySize; }
    float GetMagnifyTimes() const { return m_magnifyTimes; }
    void SetClarityCtrlVisible(int visible) { m_clarityVisible = visible != 0; }
    bool IsClarityCtrlVisible() const { return m_clarityVisible; }

    CGridCv* GetGrid() { return &m_grid; }
    CRulerCv* GetRulerOverlay() { return &m_rulers; }
    CEasyRuler* GetRuler() { return &m_ruler; }
    /// 0: the sub-window box of view type -4; 1: the ROI box of view type -3.
    CPickBox* GetPickBox(int which) { return which == 0 ? &m_subWindowBox : &m_roiBox; }

    int m_areaFillType = 0;  ///< stored for the appearance settings; see the sight's appearance

    void Refresh(int type) override;

private:
    bool HandleRulerMouse(const ZkInputEvent& event);
    /// Fixes a ruler point; true when the drawing is complete.
    bool RulerClick(__zk_point_ point);
    static constexpr int kRulerDragPixels = 3;  ///< a left release this far from its press is a click
    bool HandlePickBoxMouse(const ZkInputEvent& event);
    /// The cross-hair (view type 3) or the magnifier (view type 7) at the mouse.
    void RenderCursorTools(ZkPainter& painter);
    CUnitExchange m_unitExchange;
    bool m_autoRefresh = false;
    int m_autoRefreshMs = 25;
    std::atomic<bool> m_dirty{true};
    std::atomic<int> m_viewType{-5};  // written on the UI thread, read by the inspecting thread too
    QObject* m_notifyWnd = nullptr;
    std::function<void()> m_rulerNotify;
    std::function<void(int, int, unsigned)> m_cursorNotify;
    std::function<void(CPickBox*)> m_pickBoxNotify;
    int m_toolsVisible = 0;
    int m_magnifySize = 32;
    float m_magnifyTimes = 3.0f;
    bool m_clarityVisible = false;
    bool m_rulerDrawing = false;
    __zk_point_ m_rulerPress{0, 0};  ///< window point of the last left press of the ruler
    bool m_mouseInside = false;
    __zk_point_f64_ m_mouse{0, 0};  ///< last mouse position in canvas pixels
    CGridCv m_grid;
    CRulerCv m_rulers;
    CEasyRuler m_ruler;
    CPickBox m_subWindowBox;
    CPickBox m_roiBox;
    CPickBox* m_dragBox = nullptr;
};
