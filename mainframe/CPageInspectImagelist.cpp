// The page of inspection images.
#include "CPageInspectImagelist.h"

#include "CCanvasWidget.h"
#include "CInspectImageListView.h"
#include "ZkImage.h"

#include <QResizeEvent>

namespace {
constexpr int kMinWidth = 123, kMinHeight = 67;
}

CPageInspectImagelist::CPageInspectImagelist(QWidget* parent)
    : QWidget(parent), m_strip(std::make_unique<CInspectImageListView>())
{
    m_canvas = CreateCanvasWindow(m_strip.get(), this, "my quel inspect image navi", kMinWidth, kMinHeight, rect());
    if (m_canvas)
        m_strip->SetViewMode(0, 0);
}

CPageInspectImagelist::~CPageInspectImagelist()
{
    if (m_canvas) {
        m_canvas->SetDelegate(nullptr);
        delete m_canvas;  // before the strip it paints
        m_canvas = nullptr;
    }
    m_strip->Destroy();
}

void CPageInspectImagelist::ClearImages()
{
    m_strip->Reset(true);
    // a tab that was never shown has no size yet: take the size it will get, so the run's
    // images are kept from the first one on
    if (!isVisible() && parentWidget())
        ApplySize(parentWidget()->size());
    m_strip->Refresh(3);
}

void CPageInspectImagelist::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplySize(event->size());
}

void CPageInspectImagelist::ApplySize(const QSize& size)
{
    const int w = size.width(), h = size.height();
    if (!m_canvas || w < kMinWidth || h < kMinHeight || size == m_laidOut)
        return;
    m_laidOut = size;
    m_canvas->setGeometry(0, 0, w, h);
    m_strip->SetSightFormat(RIT_RGBA, w, h);
    m_strip->SetDisplaySize(w, h, 0);
    m_strip->LayoutSlots();
    m_strip->Refresh(3);
}
