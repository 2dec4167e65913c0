// The query pane: its page as a child and the layout that keeps the page over the client area.
#include "CPaneCvql.h"

#include "CPageCvql.h"


CPaneCvql::CPaneCvql(ScriptPageHost* host, QWidget* parent) : PageDockPane(parent), m_host(host)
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
    InstallPage(client, m_page);
    return true;
}
