// The canvas window: a thin widget that paints a delegate and forwards mouse and keys to it.
#pragma once

#include "ZkCanvasHost.h"

#include <QImage>
#include <QWidget>

class CWindowDelegate;
class QTimer;

/// Paints its delegate with QPainter and forwards input to `CDelegate::MsgProc`. While another
/// thread holds the delegate's UI lock (a tool inspecting) it shows its last picture and
/// paints again on the next tick instead of blocking the GUI thread. For a
/// `CCameraView` with auto refresh on it polls the view's changed flag on a UI timer (25 ms by
/// default), so camera threads only touch the view under its frame lock and never this widget.
/// Keys the delegate does not use go on to the parent. Thread: GUI.
class CCanvasWidget : public QWidget, public ZkCanvasHost {
    Q_OBJECT
public:
    /// `delegate` is borrowed and must outlive the widget (or be detached with `SetDelegate(nullptr)`).
    explicit CCanvasWidget(CWindowDelegate* delegate, QWidget* parent = nullptr);
    ~CCanvasWidget() override;

    void SetDelegate(CWindowDelegate* delegate);
    CWindowDelegate* Delegate() const { return m_delegate; }

    /// Thread: any; the repaint is queued to the GUI thread.
    void RequestRepaint() override;
    int HostWidth() const override { return width(); }
    int HostHeight() const override { return height(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void OnTimer();
    bool Forward(QMouseEvent* event, int type);
    CWindowDelegate* m_delegate;
    QTimer* m_timer;
    QImage m_picture;  // the last complete paint, shown while a tool holds the UI lock
};

/// Makes canvas prints (`CWindowDelegate::GetWindowPrint`) draw with Qt, so texts in every
/// script survive; falls back to the built-in painter while no QGuiApplication exists.
/// `CreateCanvasWindow` installs it; call it yourself only for prints without any window.
void InstallQtPrintRenderer();

/// Creates the canvas window for `delegate` inside `parent` and binds the delegate to it
/// (`CDelegate::Create` with the widget as window and host); installs the Qt print renderer. Returns the widget, owned by
/// `parent`, or null when the delegate refused the binding.
CCanvasWidget* CreateCanvasWindow(CWindowDelegate* delegate, QWidget* parent, const char* name, int width, int height,
                                  const QRect& rect);
