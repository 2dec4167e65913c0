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
    m_strip->Refresh(3);
}

void CPageInspectImagelist::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width(), h = event->size().height();
    if (!m_canvas || w < kMinWidth || h < kMinHeight)
        return;
    m_canvas->setGeometry(0, 0, w, h);
    m_strip->SetSightFormat(RIT_RGBA, w, h);
    m_strip->SetDisplaySize(w, h, 0);
    m_strip->LayoutSlots();
    m_strip->Refresh(3);
}
