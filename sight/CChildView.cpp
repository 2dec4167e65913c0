// The child view: canvas creation, display size and scroll bars, zoom and alignment commands.
#include "CChildView.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "AppMessages.h"
#include "CCanvasWidget.h"
#include "CDlgToolOptions.h"
#include "CSightView.h"
#include "SightCommands.h"
#include "ZoomSteps.h"

#include <QApplication>
#include <QDebug>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <tuple>

// The sight model exists before the body runs, because canvas creation below hands it over.
CChildView::CChildView(QWidget* parent) : QWidget(parent), m_sightView(std::make_unique<CSightView>())
{
    setFocusPolicy(Qt::StrongFocus);
    // The bars stay hidden until SetDisplaySize finds a scroll range above 1.
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_hBar->hide();
    m_vBar->hide();
    // Axis 0 is horizontal and axis 1 vertical, here and in the sight model's scroll calls.
    connect(m_hBar, &QScrollBar::valueChanged, this, [this](int value) { OnScrollValue(0, value); });
    connect(m_vBar, &QScrollBar::valueChanged, this, [this](int value) { OnScrollValue(1, value); });

    m_canvas = CreateCanvasWindow(m_sightView.get(), this, "camera_pro_sight", 720, 576, rect());
    // On failure the rest of the set-up is skipped and m_canvas stays null, so IsCanvasCreated
    // reports false and OnSize and SetDisplaySize do nothing.
    if (!m_canvas) {
        qWarning("Failed to camera_pro_sight view window");
        return;
    }
    m_sightView->EnableAutoRefresh(1, 25);
    // Lets eventFilter see the canvas's own events.
    m_canvas->installEventFilter(this);
    m_sightView->SetRulerNotify([this] { OnRulerNotify(); });
    // The view is configured before its first full refresh.
    InitView();
    m_sightView->Refresh(3);
}

CChildView::~CChildView()
{
    // Auto refresh is switched off with the same interval it was switched on with.
    m_sightView->EnableAutoRefresh(0, 25);
    if (m_canvas) {
        m_canvas->SetDelegate(nullptr);
        delete m_canvas;  // before the model it paints
        m_canvas = nullptr;
    }
    // The model is destroyed only after its canvas is gone; the unique_ptr frees the object
    // afterwards.
    m_sightView->Destroy();
}

void CChildView::InitView()
{
    CSightView& view = *m_sightView;
    view.SetZikLogoAlignment(1, 0);
    view.SetZikLogoVisible(m_logoShown, 0);
    view.SetBlankColor(zkRgba(0, 0, 0), 0);
    view.SetViewMode(0, 0);
    // The starting scale is the zoom table entry at m_zoomIndex, 10 at construction.
    view.SetViewScale(ZoomStepTable[m_zoomIndex], ZoomStepTable[m_zoomIndex]);
    view.SetNotifyWnd(MainWindowReceiver());
    LoadAppearance();
    view.SetPixelBarColor(m_pixelBarColor, 0);
}

bool CChildView::event(QEvent* event)
{
    // Posted application messages arrive as CAppMessageEvent. Only MsgShowToolOptions is taken,
    // with the view and tool pointers in WParam and LParam; it counts as handled whatever the
    // dialog's result.
    if (auto* message = dynamic_cast<CAppMessageEvent*>(event)) {
        if (message->Message() == MsgShowToolOptions) {
            OnShowToolOptions(reinterpret_cast<CSightView*>(message->WParam()),
                              reinterpret_cast<CUCObj*>(message->LParam()));
            return true;
        }
    }
    return QWidget::event(event);
}

void CChildView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void CChildView::OnSize(int cx, int cy)
{
    // Resizes caused by this window's own bar layout, and any resize before a canvas exists, are
    // ignored; zero sizes are skipped.
    if (m_scrollBarUpdate || !m_canvas)
        return;
    if (cx > 0 && cy > 0) {
        SetDisplaySize(cx, cy);
        update();
    }
}

void CChildView::SetDisplaySize(int cx, int cy)
{
    if (!m_canvas || cx < 1 || cy < 1)
        return;
    CSightView& view = *m_sightView;
    // The first pass sizes the display to the whole client area only to learn which bars are
    // needed. wantH and wantV are fixed from it, so one bar taking room cannot make the other
    // appear.
    view.SetDisplaySize(cx, cy, 0);
    view.SetViewType(view.GetViewType(), 0);
    int w = 0, h = 0;
    view.GetScrollBarRange(&w, &h);
    const bool wantH = w > 1, wantV = h > 1;

    // While set, the bars' value signals and the geometry changes below do not feed back through
    // OnScrollValue or OnSize.
    m_scrollBarUpdate = true;
    const int barH = wantH ? m_hBar->sizeHint().height() : 0;
    const int barW = wantV ? m_vBar->sizeHint().width() : 0;
    // With a vertical bar 17 pixels wide in an 800x600 client, the canvas becomes 783 wide and the
    // range is read again for that size.
    const int canvasW = std::max(cx - barW, 1), canvasH = std::max(cy - barH, 1);
    m_canvas->setGeometry(0, 0, canvasW, canvasH);
    view.SetDisplaySize(canvasW, canvasH, 0);  // the bars take their room from the canvas
    view.GetScrollBarRange(&w, &h);
    for (auto [bar, axis, wanted, range] : {std::tuple{m_hBar, 0, wantH, w}, std::tuple{m_vBar, 1, wantV, h}}) {
        bar->setVisible(wanted);
        bar->setEnabled(wanted);
        // A negative range is shown as 0, and the page step is at least 1.
        bar->setRange(0, std::max(range, 0));
        bar->setPageStep(std::max(ScrollPageFor(range), 1));
        bar->setValue(view.GetScrollBarPos(axis));  // the view clamped its position to the new range
    }
    // A hidden bar gets zero thickness beside the canvas.
    m_hBar->setGeometry(0, canvasH, canvasW, barH);
    m_vBar->setGeometry(canvasW, 0, barW, canvasH);
    m_scrollBarUpdate = false;

    // Kept for the wheel, which scrolls only a shown bar.
    m_hBarShown = wantH;
    m_vBarShown = wantV;
    view.Refresh(3);
}

void CChildView::OnScrollValue(int axis, int value)
{
    // Values set during this window's own layout are not passed back to the view.
    if (m_scrollBarUpdate)
        return;
    m_sightView->SetScrollBarPos(value, axis);
    m_sightView->Refresh(1);
}

void CChildView::Scroll(QScrollBar* bar, int axis, int code, int position)
{
    // The bar clamps the computed position; the view is given the bar's value read back after that
    // clamp.
    const int next = NextScrollPosition(code, bar->value(), bar->minimum(), bar->maximum(), bar->pageStep(), position);
    bar->setValue(next);
    OnScrollValue(axis, bar->value());
}

void CChildView::wheelEvent(QWheelEvent* event)
{
    // a touchpad reports exact pixels; a mouse wheel reports angles, scrolled by lines
    const bool exact = !event->pixelDelta().isNull();
    QPoint delta = exact ? event->pixelDelta() : event->angleDelta();
    // Shift turns a vertical-only wheel into a horizontal scroll.
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    const int lines = QApplication::wheelScrollLines();
    for (auto [bar, shown, amount] :
         {std::tuple{m_hBar, m_hBarShown, delta.x()}, std::tuple{m_vBar, m_vBarShown, delta.y()}}) {
        const int pixels = exact ? amount : WheelScrollPixels(amount, lines);
        if (shown && pixels != 0)
            bar->setValue(bar->value() - pixels);  // the bar clamps it and moves the canvas
    }
    event->accept();  // the sight window scrolls nothing else
}

void CChildView::OnHScroll(int code, int position) { Scroll(m_hBar, 0, code, position); }
void CChildView::OnVScroll(int code, int position) { Scroll(m_vBar, 1, code, position); }

int CChildView::DisplayMode() const { return m_sightView->GetViewMode(); }

void CChildView::OnDefaultView()
{
    m_sightView->SetViewMode(0, 0);
    SetDisplaySize(width(), height());
    m_sightView->Refresh(3);
}

void CChildView::ApplyAlignment(int mode)
{
    m_sightView->SetViewMode(mode, 0);
    m_scrollBarUpdate = true;
    m_hBar->hide();
    m_vBar->hide();
    m_scrollBarUpdate = false;
    SetDisplaySize(width(), height());
    m_sightView->Refresh(3);
}

void CChildView::OnCenterView() { ApplyAlignment(1); }
void CChildView::OnFillWindow() { ApplyAlignment(3); }

void CChildView::OnActualSize()
{
    // A mode other than 0 or 1, such as fill window (3), falls back to the default mode; centred
    // mode is kept.
    if (DisplayMode() != 0 && DisplayMode() != 1)
        m_sightView->SetViewMode(0, 0);
    // Later zoom steps continue from the 1:1 entry of the table.
    m_zoomIndex = kZoomActualSizeIndex;
    m_sightView->SetViewScale(1.0, 1.0);
    SetDisplaySize(width(), height());
    m_sightView->Refresh(3);
}

void CChildView::ZoomStep(int delta)
{
    bool modeChanged = false;
    if (DisplayMode() != 0 && DisplayMode() != 1) {
        m_sightView->SetViewMode(0, 0);
        modeChanged = true;
    }
    const int next = m_zoomIndex + delta;
    // Past either end of the table the scale stays as it is: at index 0, zoom out changes nothing
    // unless the mode was reset.
    if (next < 0 || next >= kZoomStepCount) {
        if (modeChanged) {
            SetDisplaySize(width(), height());  // the scroll bars follow the mode change too
            m_sightView->Refresh(3);
        }
        return;
    }
    m_zoomIndex = next;
    m_sightView->SetViewScale(ZoomStepTable[m_zoomIndex], ZoomStepTable[m_zoomIndex]);
    SetDisplaySize(width(), height());
    m_sightView->Refresh(3);
}

void CChildView::OnZoomIn() { ZoomStep(1); }
void CChildView::OnZoomOut() { ZoomStep(-1); }

void CChildView::OnToggleLogo()
{
    m_logoShown = !m_logoShown;
    m_sightView->SetZikLogoVisible(m_logoShown, 1);
}

// The menu text comes from CommandState, so both logo texts live in one place.
QString CChildView::LogoCommandText() const { return QString::fromUtf8(CommandState(ID_VIEW_TOGGLE_LOGO).text); }

bool CChildView::OnShowToolOptions(CSightView* view, CUCObj* tool)
{
    if (m_sightView->IsEditionLocked())
        return false;
    // An unset query counts as never running; a sight that has not been fed a frame is refused
    // too.
    if ((m_isRunning && m_isRunning()) || !m_sightView->IsFrameFeeded())
        return false;
    if (!view || !tool || view->ListOf(tool) != SL_TOOL)
        return false;  // a stale message about a tool that has gone since
    if (!ShowToolOptionsDialog(tool, this))
        return false;
    // Only a change the dialog reports marks the project modified.
    ProjectModified = true;
    view->Refresh(3);
    // The view's notify window is told its readings changed, with the view pointer as the
    // parameter.
    PostAppMessage(view->GetNotifyWnd(), MsgReadingsChanged, reinterpret_cast<std::intptr_t>(view));
    return true;
}
