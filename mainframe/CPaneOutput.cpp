// The output pane and its three tabs.
#include "CPaneOutput.h"

#include "CPageInspectImagelist.h"
#include "CPageOutput.h"
#include "CPageThumbImage.h"

#include <QTabWidget>

// The constructor only sets the title; the tabs and pages exist only after OnCreate, so each page
// accessor returns null until it has run.
CPaneOutput::CPaneOutput(QWidget* parent) : QDockWidget(QStringLiteral("输出"), parent) {}

// Makes the three pages children of the tab widget, so they are freed with it. The order of addTab
// fixes each page's tab index: debug log 0, captured images 1, inspected images 2.
bool CPaneOutput::OnCreate()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("outputTabs"));
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);  // the flat look of the pane's tabs
    m_logPage = new CPageOutput(m_tabs);
    m_thumbPage = new CPageThumbImage(m_tabs);
    m_inspectPage = new CPageInspectImagelist(m_tabs);
    m_tabs->addTab(m_logPage, QStringLiteral("调试"));
    m_tabs->addTab(m_thumbPage, QStringLiteral("采集图"));
    m_tabs->addTab(m_inspectPage, QStringLiteral("检测图"));
    setWidget(m_tabs);
    return true;
}
