// The two scroll bars beside a canvas window that show the frame at 1:1.
#include "CanvasScrollBars.h"

#include "CWindowDelegate.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>

CanvasScrollBars::CanvasScrollBars(CWindowDelegate* view, QWidget* canvas, QScrollBar* horizontal,
                                   QScrollBar* vertical)
    : QObject(canvas), m_view(view), m_canvas(canvas), m_horizontal(horizontal), m_vertical(vertical)
{
    m_canvas->installEventFilter(this);
    connect(m_horizontal, &QScrollBar::valueChanged, this, [this](int position) { OnScrolled(0, position); });
    connect(m_vertical, &QScrollBar::valueChanged, this, [this](int position) { OnScrolled(1, position); });
    UpdateRanges();
}

void CanvasScrollBars::SetFit(bool fit)
{
    m_view->SetViewMode(fit ? 3 : 0, 1);
    m_horizontal->setEnabled(!fit);
    m_vertical->setEnabled(!fit);
    if (!fit)
        UpdateRanges();
}

void CanvasScrollBars::UpdateRanges()
{
    int width = 0, height = 0;
    m_view->GetScrollBarRange(&width, &height);
    // the view has clamped its positions to the new ranges already
    const QSignalBlocker blockH(m_horizontal), blockV(m_vertical);
    m_horizontal->setRange(0, width);
    m_horizontal->setPageStep(std::max(m_canvas->width(), 1));
    m_horizontal->setValue(m_view->GetScrollBarPos(0));
    m_vertical->setRange(0, height);
    m_vertical->setPageStep(std::max(m_canvas->height(), 1));
    m_vertical->setValue(m_view->GetScrollBarPos(1));
}

bool CanvasScrollBars::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas && event->type() == QEvent::Resize) {
        // the window's own handler passes the size on after this filter: the ranges need it now
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        m_view->SetDisplaySize(size.width(), size.height(), 0);
        UpdateRanges();
    }
    return QObject::eventFilter(watched, event);
}

void CanvasScrollBars::OnScrolled(int bar, int position)
{
    m_view->SetScrollBarPos(position, bar);
    m_view->Refresh(ZRF_OBJECTS);
}
