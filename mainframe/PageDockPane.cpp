// A dockable pane whose whole content is one page.
#include "PageDockPane.h"

#include <QApplication>

void PageDockPane::InstallPage(QWidget* client, QWidget* page)
{
    m_page = page;
    setWidget(client);
    page->setFont(QApplication::font());
    page->show();
    page->setEnabled(false);
    // Fitting at once makes the page cover the client area before any resize event arrives.
    AdjustLayout();
}

void PageDockPane::AdjustLayout()
{
    if (m_page && widget())
        m_page->setGeometry(widget()->rect());
}

void PageDockPane::resizeEvent(QResizeEvent* event)
{
    // The page is refitted after the base handling of each resize.
    QDockWidget::resizeEvent(event);
    AdjustLayout();
}
