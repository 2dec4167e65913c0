// The page of inspection images.
#include "CPageInspectImagelist.h"

#include "CInspectImageListView.h"

#include <QResizeEvent>

CPageInspectImagelist::CPageInspectImagelist(QWidget* parent)
    : QWidget(parent), m_strip(std::make_unique<CInspectImageListView>()),
      m_host(m_strip.get(), this, "my quel inspect image navi")
{
}

CPageInspectImagelist::~CPageInspectImagelist() = default;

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
    if (size == m_laidOut || !m_host.Fit(size))
        return;
    m_laidOut = size;
    m_strip->LayoutSlotsKeepingImages();
    m_strip->Refresh(3);
}
