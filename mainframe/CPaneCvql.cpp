// The query pane: its page as a child and the layout that keeps the page over the client area.
#include "CPaneCvql.h"

#include "CPageCvql.h"

#include <QApplication>

CPaneCvql::CPaneCvql(ScriptPageHost* host, QWidget* parent) : QDockWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("cvqlPane"));
    setWindowTitle(QStringLiteral("查询语言"));
}

CPaneCvql::~CPaneCvql() = default;

bool CPaneCvql::OnCreate()
{
    if (m_page)
        return true;
    auto* client = new QWidget(this);
    m_page = new CPageCvql(m_host, client);
    setWidget(client);
    m_page->setFont(QApplication::font());
    m_page->show();
    m_page->setEnabled(false);
    AdjustLayout();
    return true;
}

void CPaneCvql::AdjustLayout()
{
    if (m_page && widget())
        m_page->setGeometry(widget()->rect());
}

void CPaneCvql::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    AdjustLayout();
}
