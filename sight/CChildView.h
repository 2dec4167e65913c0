// The sight's editing window: hosts the sight model's canvas, its scroll bars, zoom and alignment.
#pragma once

#include "ZkTypes.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CCanvasWidget;
class CSightView;
class CUCObj;
class QScrollBar;
struct SightCommandState;

/// The client window of one sight frame. It owns the sight model (`GetSightView`), creates the
/// model's canvas window over its client area at construction, keeps the canvas display size and
/// scroll bars in step with its own size, and carries the display commands. Commands that a menu
/// shows as checked or with a changing text expose that state (`DisplayMode`, `LogoCommandText`).
/// Thread: GUI.
class CChildView : public QWidget {
    Q_OBJECT
public:
    explicit CChildView(QWidget* parent = nullptr);
    ~CChildView() override;

    /// The sight model; never null while the window lives.
    CSightView* GetSightView() const { return m_sightView.get(); }
    /// False when the canvas window could not be created (the sight frame then gives up the sight).
    bool IsCanvasCreated() const { return m_canvas != nullptr; }
    CCanvasWidget* GetCanvasWindow() const { return m_canvas; }

    /// Runs one of the display commands (SightCommands.h); false for an id that is not this window's.
    bool OnCommand(int id);
    /// Check mark and text of a command's menu item; none of the display commands is ever disabled.
    SightCommandState CommandState(int id) const;
    /// The main window's command routing (see CMainFrame): runs a display command; false for others.
    Q_INVOKABLE bool OnCmdMsg(int id) { return OnCommand(id); }
    /// The routing's update query: -1 for an id that is not this window's, else 1 (enabled) with
    /// bit 2 and bit 4 carrying the check mark of the three alignment commands.
    Q_INVOKABLE int OnUpdateCmdUi(int id) const;

    // --- display ---
    /// Sizes the canvas display to the client size (cx, cy), shows a scroll bar in each direction
    /// whose scroll range exceeds 1 and shrinks the canvas by it.
    void SetDisplaySize(int cx, int cy);
    void OnDefaultView();
    void OnCenterView();
    void OnFillWindow();
    void OnActualSize();
    void OnZoomIn();
    void OnZoomOut();
    void OnToggleLogo();
    /// The canvas display mode: 0 default alignment, 1 centred, 3 fill window (check marks).
    int DisplayMode() const;
    int ZoomIndex() const { return m_zoomIndex; }
    bool IsLogoShown() const { return m_logoShown; }
    /// "隐藏ZIK标识" while the logo is shown, else "显示ZIK标识".
    QString LogoCommandText() const;
    /// Scroll actions with the window system's codes (0 line up .. 7 bottom); `position` is used by
    /// the thumb codes 4 and 5.
    void OnHScroll(int code, int position);
    void OnVScroll(int code, int position);
    bool IsHorizontalBarShown() const { return m_hBarShown; }
    bool IsVerticalBarShown() const { return m_vBarShown; }

    // --- set-up and appearance ---
    /// Applies section APPEARANCE of the settings file to the view's overlays (read at every call).
    void LoadAppearance();

    // --- elements ---
    /// Adds a mark through the sight model (named uniquely, placed) and refreshes when asked.
    /// Takes ownership of `mark`.
    void AddMark(CUCObj* mark, const QString& name, bool refresh);
    /// Styles a measuring element with the APPEARANCE colours, line style, text and fill, creates it
    /// on the view when asked, and adds it to the sight (placed unless `keepPos`). Takes ownership.
    void AddMeasureElement(CUCObj* element, const QString& name, bool keepPos, bool refresh, bool create);
    /// Opens the options dialog of a tool unless editing is locked, the sight is running or no frame
    /// has been fed yet; afterwards the project is modified and the readings are announced
    /// (MsgReadingsChanged). Returns true when the operator changed the tool.
    bool OnShowToolOptions(CSightView* view, CUCObj* tool);
    /// How the view learns whether its sight frame is acquiring (the frame sets it; none: never).
    void SetRunningQuery(std::function<bool()> query) { m_isRunning = std::move(query); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// The wheel over the image scrolls it vertically, or horizontally with Shift (or a
    /// horizontal wheel), as far as the scroll bars reach.
    void wheelEvent(QWheelEvent* event) override;

private:
    void InitView();
    void OnSize(int cx, int cy);
    void Scroll(QScrollBar* bar, int axis, int code, int position);
    void OnScrollValue(int axis, int value);
    void ZoomStep(int delta);
    void ApplyAlignment(int mode);

    int m_zoomIndex = 10;
    bool m_logoShown = false;
    __zk_rgba_ m_pixelBarColor{255, 0, 0, 0};
    std::unique_ptr<CSightView> m_sightView;
    bool m_hBarShown = false;
    bool m_vBarShown = false;
    bool m_scrollBarUpdate = false;  // set while this window lays out its own scroll bars
    CCanvasWidget* m_canvas = nullptr;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    std::function<bool()> m_isRunning;
};
