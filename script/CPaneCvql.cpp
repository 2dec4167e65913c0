// The query page's pane: a client widget the page fills whenever it changes size.
#include "CPaneCvql.h"

#include "CPageCvql.h"

#include <QApplication>
#include <QEvent>

CPaneCvql::CPaneCvql(ScriptPageHost* host, QWidget* parent) : QDockWidget(QStringLiteral("查询语言"), parent), m_host(host)
{
    setObjectName(QStringLiteral("CPaneCvql"));
}

bool CPaneCvql::OnCreate()
{
    // A second call keeps the existing page instead of building another one.
    if (m_page)
        return true;
    m_client = new QWidget(this);
    m_page = new CPageCvql(m_host, m_client);
    m_page->show();
    m_page->setEnabled(false);
    m_page->setFont(QApplication::font());
    // Watching the client's resize events lets AdjustLayout follow every size change of the dock's
    // client.
    m_client->installEventFilter(this);
    setWidget(m_client);
    AdjustLayout();
    return true;
}

void CPaneCvql::AdjustLayout()
{
    if (m_page)
        m_page->setGeometry(m_client->rect());
}

bool CPaneCvql::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        AdjustLayout();
    // The resize still passes through to normal processing; the filter only observes it.
    return QDockWidget::eventFilter(watched, event);
}
