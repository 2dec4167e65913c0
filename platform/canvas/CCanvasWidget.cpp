// The canvas window: painting through the Qt painter, input forwarding and the auto-refresh timer.
#include "CCanvasWidget.h"
#include "CCameraView.h"
#include "CWindowDelegate.h"
#include "ZkInputEvent.h"
#include "ZkQtPainter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cstring>

namespace {

// Maps Qt's button flags onto the ZBTN_ bit mask; only the left, right and middle buttons carry
// over, so an event that involves only another button gives 0.
int Buttons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? ZBTN_LEFT : 0) | (b & Qt::RightButton ? ZBTN_RIGHT : 0) |
           (b & Qt::MiddleButton ? ZBTN_MIDDLE : 0);
}

// Only Shift, Control and Alt carry over into ZMOD_ bits; every other Qt modifier flag is dropped.
int Modifiers(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? ZMOD_SHIFT : 0) | (m & Qt::ControlModifier ? ZMOD_CONTROL : 0) |
           (m & Qt::AltModifier ? ZMOD_ALT : 0);
}

}  // namespace

CCanvasWidget::CCanvasWidget(CWindowDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_timer(new QTimer(this))
{
    // Tracking is on so moves without a pressed button still reach mouseMoveEvent and the
    // delegate.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the widget before paintEvent, which is why paintEvent itself fills the
    // whole rectangle before drawing the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_timer, &QTimer::timeout, this, &CCanvasWidget::OnTimer);
    // Starts at 25 ms for every delegate; OnTimer switches to a camera view's own interval once
    // auto refresh is on.
    m_timer->start(25);
}

CCanvasWidget::~CCanvasWidget()
{
    // a delegate that outlives its window must not repaint through a dead host
    if (m_delegate && m_delegate->GetHost() == this)
        m_delegate->Destroy();
}

// Swaps the delegate without unbinding or destroying the previous one and without passing it the
// display size; the new delegate first hears of the size on the next resize. With null, paintEvent
// shows only the background.
void CCanvasWidget::SetDelegate(CWindowDelegate* delegate)
{
    m_delegate = delegate;
    update();
}

void CCanvasWidget::RequestRepaint()
{
    // Queued to this widget's thread so any thread may call it; update() there merges repeated
    // requests into one paint.
    QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

void CCanvasWidget::OnTimer()
{
    // Only a camera view drives the timer; for any other delegate, or with auto refresh off, each
    // tick returns here.
    auto* camera = dynamic_cast<CCameraView*>(m_delegate);
    if (!camera || !camera->IsAutoRefreshOn())
        return;
    // setInterval restarts a running timer, so it is called only when the view's interval actually
    // differs.
    if (m_timer->interval() != camera->GetAutoRefreshInterval())
        m_timer->setInterval(camera->GetAutoRefreshInterval());
    // Paints only when the view reports a change, so a camera with no new frame costs no paint.
    if (camera->TakeDirty())
        update();
}

// TryLockUI does not block: on success the delegate renders into m_picture, otherwise the previous
// m_picture is shown again and another update is scheduled.
void CCanvasWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_delegate) {
        painter.fillRect(rect(), QColor(64, 64, 64));
        return;
    }
    if (m_delegate->TryLockUI()) {
        const qreal dpr = devicePixelRatioF();
        // The image is sized in device pixels and rebuilt only on a size or ratio change; a 400 by
        // 300 widget at ratio 1.5 gives a 600 by 450 image.
        if (m_picture.size() != size() * dpr || m_picture.devicePixelRatio() != dpr) {
            m_picture = QImage(size() * dpr, QImage::Format_RGB32);  // device pixels, sharp on HiDPI screens
            m_picture.setDevicePixelRatio(dpr);
        }
        // Cleared on every paint because the image is reused and Render draws over whatever is
        // already in it.
        m_picture.fill(QColor(64, 64, 64));
        {
            // This painter and its wrapper end with the block, before UnlockUI and before the
            // image is drawn, so rendering is complete while the lock is held.
            QPainter onPicture(&m_picture);
            ZkQtPainter zk(&onPicture, m_delegate->GetLayout());
            m_delegate->Render(zk);
        }
        m_delegate->UnlockUI();
    } else {
        QTimer::singleShot(25, this, [this] { update(); });  // try again on the next tick
    }
    // Covers the widget where no picture exists yet, for example when the very first paint found
    // the lock taken.
    painter.fillRect(rect(), QColor(64, 64, 64));
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
}

// The delegate gets the size in logical pixels, not the device pixels of m_picture.
void CCanvasWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_delegate)
        m_delegate->SetDisplaySize(width(), height(), 0);
}

// Builds a ZkInputEvent from a Qt mouse event and returns whether the delegate used it; only a
// used event triggers a repaint.
bool CCanvasWidget::Forward(QMouseEvent* event, int type)
{
    if (!m_delegate)
        return false;
    ZkInputEvent e;
    e.type = static_cast<ZkInputType>(type);
    const QPointF p = event->position();
    // Positions are truncated toward zero: 10.7 becomes 10.
    e.x = static_cast<int>(p.x());
    e.y = static_cast<int>(p.y());
    // button is the one that caused the event, buttons every button held at that moment.
    e.button = Buttons(event->button());
    e.buttons = Buttons(event->buttons());
    e.modifiers = Modifiers(event->modifiers());
    int result = 0;
    const bool used = m_delegate->MsgProc(e, &result) != 0;
    if (used)
        update();
    return used;
}

void CCanvasWidget::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken before forwarding so the key releases that follow a click reach this widget.
    setFocus(Qt::MouseFocusReason);
    Forward(event, static_cast<int>(ZkInputType::MousePress));
}

void CCanvasWidget::mouseMoveEvent(QMouseEvent* event) { Forward(event, static_cast<int>(ZkInputType::MouseMove)); }
void CCanvasWidget::mouseReleaseEvent(QMouseEvent* event) { Forward(event, static_cast<int>(ZkInputType::MouseRelease)); }
void CCanvasWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    Forward(event, static_cast<int>(ZkInputType::MouseDoubleClick));
}

// Key presses are not forwarded; the base class ignores them, so they go on to the parent.
void CCanvasWidget::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

void CCanvasWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases are skipped, so holding a key delivers one release to the delegate.
    if (m_delegate && !event->isAutoRepeat()) {
        ZkInputEvent e;
        e.type = ZkInputType::KeyRelease;
        e.key = event->key();
        e.modifiers = Modifiers(event->modifiers());
        int result = 0;
        if (m_delegate->MsgProc(e, &result)) {
            update();
            return;
        }
    }
    QWidget::keyReleaseEvent(event);  // ignored here, so the parent (the sight's view) sees it
}

namespace {

// Renders the delegate's whole canvas, at canvas size rather than widget size, into a new ZkImage;
// null tells the caller to use the built-in painter.
ZkImage RenderWithQt(CWindowDelegate& delegate)
{
    // fonts need a GUI application; without one the built-in painter takes over
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    const int w = delegate.GetCanvasWidth(), h = delegate.GetCanvasHeight();
    QImage canvas(w, h, QImage::Format_RGB32);
    if (canvas.isNull())
        return nullptr;
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        ZkQtPainter zk(&painter, ZkViewLayout{});  // one canvas pixel per image pixel
        delegate.Render(zk);
    }
    ZkImage print = zkCreateImage(RIT_RGB, w, h);
    if (!print)
        return nullptr;
    // BGR888 rows hold three bytes per pixel; rows are copied one by one because the QImage's row
    // padding and zkiGetWidthStep may differ, and only w times 3 bytes of each row are copied.
    const QImage bgr = canvas.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        std::memcpy(zkiGetData(print) + static_cast<std::size_t>(y) * zkiGetWidthStep(print), bgr.constScanLine(y),
                    static_cast<std::size_t>(w) * 3);
    return print;
}

}  // namespace

// Registers RenderWithQt as the print renderer; calling it again only sets the same pointer again.
void InstallQtPrintRenderer() { CWindowDelegate::SetPrintRenderer(&RenderWithQt); }

// The widget is created first because it serves as both window and host in the delegate's Create;
// on refusal it is deleted, and its destructor calls Destroy if the delegate already reports this
// widget as its host.
CCanvasWidget* CreateCanvasWindow(CWindowDelegate* delegate, QWidget* parent, const char* name, int width, int height,
                                  const QRect& rect)
{
    if (!delegate)
        return nullptr;
    InstallQtPrintRenderer();  // a canvas window means a GUI application: prints can use Qt
    auto* widget = new CCanvasWidget(delegate, parent);
    widget->setGeometry(rect);
    // __zk_rect holds right and bottom as left plus width and top plus height, unlike
    // QRect::right(): QRect(10, 20, 100, 50) becomes {10, 20, 110, 70}.
    const __zk_rect r{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    if (!delegate->Create(widget, widget, name, width, height, r)) {
        delete widget;
        return nullptr;
    }
    return widget;
}
