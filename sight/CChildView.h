// The sight's editing window: hosts the sight model's canvas, its scroll bars, zoom and alignment.
#pragma once

#include "ZkTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class CCaliber;
class CCanvasWidget;
class CSightView;
class CUCObj;
class QScrollBar;
struct SightCommandState;
struct SightEditState;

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

    /// Runs one of the display or editing commands (SightCommands.h); false for an id that is not
    /// this window's (the marks are the sight frame's).
    bool OnCommand(int id);
    /// Enable state, check mark and text of a command's menu item; none of the display commands is
    /// ever disabled.
    SightCommandState CommandState(int id) const;
    /// A replacement menu text for a command, or an empty text to keep the menu's own.
    Q_INVOKABLE QString OnUpdateCmdText(int id) const;
    /// The main window's command routing (see CMainFrame): runs a display command; false for others.
    Q_INVOKABLE bool OnCmdMsg(int id) { return OnCommand(id); }
    /// The routing's update query: -1 for an id that is not this window's, else bit 1 enabled, with
    /// bit 2 and bit 4 carrying the check mark of the commands that show one.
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

    // --- work mode ---
    /// The view's part of a work-mode switch: ruler type (mode -2), view type, display list.
    void ApplyWorkMode(int mode, int rulerType);
    /// Asks the main window to switch every sight; applies the view's part itself when no main
    /// window did.
    void RequestWorkMode(int mode, int rulerType);

    // --- editing commands; each re-checks the rule its menu item shows ---
    /// Creates a tool of the kind at the view's top-left (inspection mode first); null when refused.
    CCaliber* OnCreateTool(int kind);
    void OnDeleteCurrent();
    void OnClearAll();
    /// 0 to the top of its list, 1 up, 2 down, 3 to the bottom.
    void OnChangeZOrder(int how);
    void OnMarksToBottom();
    void OnHideMarks();
    void OnLockEditing();
    void OnNormalizePositions();
    void OnCenterScale(int cursorType);
    void OnSetUnit(int unit);
    void OnUnitOther();
    void OnCopy();
    void OnCut();
    /// Pastes the clipboards of the work mode; the number of elements added.
    int OnPaste();
    /// A finished drawing of the manual ruler becomes a measuring element of its shape.
    void OnRulerNotify();
    /// The key-up shortcuts: Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+N and Delete.
    void OnKeyUp(int key, Qt::KeyboardModifiers modifiers);
    /// The sight frame's image commands that the shortcuts reach.
    enum class ImageCommand { Copy, Paste, NewSight };
    void SetImageCommandHandler(std::function<void(ImageCommand)> handler) { m_imageCommand = std::move(handler); }
    /// The command id that creates a tool kind, 0 for none.
    static int FindToolCommand(int kind);
    /// "阵列当前": the array dialog on a copy of the first selected element; the copies it lays out,
    /// less the one on the element's own place, join the sight. The number added.
    int OnArrayCopy();
    /// "批量处理": elements chosen by name are copied to the sights chosen next, and removed here
    /// for a move. The number of copies made.
    int OnBatchProcess();
    /// How the view reaches the other sights for the batch command (the sight frame sets it).
    struct SightDirectory {
        std::function<QStringList()> otherSightNames;
        std::function<CSightView*(const QString&)> findSight;
    };
    void SetSightDirectory(SightDirectory directory) { m_sightDirectory = std::move(directory); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    SightEditState EditState() const;
    bool OnEditCommand(int id);
    SightCommandState EditCommandState(int id) const;
    void NotifyRemoving(CUCObj* element);
    void NotifyChanged(bool send);
    bool AddCopyToSight(CUCObj* copy);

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
    std::function<void(ImageCommand)> m_imageCommand;
    SightDirectory m_sightDirectory;
    mutable QByteArray m_otherUnitText;  // holds the text CommandState hands out for 33095
};
