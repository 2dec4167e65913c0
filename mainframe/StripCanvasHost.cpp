// The canvas window under a page that shows an image strip.
#include "StripCanvasHost.h"

#include "CCanvasWidget.h"
#include "CNaviImage.h"
#include "ZkImage.h"

#include <QWidget>

StripCanvasHost::StripCanvasHost(CNaviImage* strip, QWidget* page, const char* name) : m_strip(strip)
{
    // The canvas starts with the page's size. The strip's view mode is set only when the canvas
    // exists.
    m_canvas = CreateCanvasWindow(m_strip, page, name, kMinWidth, kMinHeight, page->rect());
    if (m_canvas)
        m_strip->SetViewMode(0, 0);
}

StripCanvasHost::~StripCanvasHost()
{
    if (m_canvas) {
        // The delegate is cleared first, so nothing calls back into the canvas while it is
        // deleted.
        m_canvas->SetDelegate(nullptr);
        delete m_canvas;  // before the strip it paints
        m_canvas = nullptr;
    }
    // The strip is destroyed even when no canvas was made.
    m_strip->Destroy();
}

bool StripCanvasHost::Fit(const QSize& size)
{
    const int w = size.width(), h = size.height();
    // A size below the minimum leaves the canvas and the strip unchanged.
    if (!m_canvas || w < kMinWidth || h < kMinHeight)
        return false;
    m_canvas->setGeometry(0, 0, w, h);
    // The strip's format and display size follow the canvas size.
    m_strip->SetSightFormat(RIT_RGBA, w, h);
    m_strip->SetDisplaySize(w, h, 0);
    return true;
}
