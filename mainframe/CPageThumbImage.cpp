// The page of grabbed images.
#include "CPageThumbImage.h"

#include "CCanvasWidget.h"
#include "CNaviImage.h"
#include "ZkImage.h"

#include <QResizeEvent>

namespace {
constexpr int kMinWidth = 123, kMinHeight = 67;
}

CPageThumbImage::CPageThumbImage(QWidget* parent) : QWidget(parent), m_strip(std::make_unique<CNaviImage>())
{
    m_canvas = CreateCanvasWindow(m_strip.get(), this, "thumb_image_list", kMinWidth, kMinHeight, rect());
    if (m_canvas)
        m_strip->SetViewMode(0, 0);
}

CPageThumbImage::~CPageThumbImage()
{
    if (m_canvas) {
        m_canvas->SetDelegate(nullptr);
        delete m_canvas;  // before the strip it paints
        m_canvas = nullptr;
    }
    m_strip->Destroy();
}

void CPageThumbImage::ClearImages()
{
    m_strip->Reset(true);
    m_strip->Refresh(3);
}

void CPageThumbImage::resizeEvent(QResizeEvent* event)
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
