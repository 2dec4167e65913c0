// The calculator pane: its page as a child, the layout and the focus hand-over.
#include "CPaneCalculator.h"

#include "CPageCalcElem2.h"

#include <QFocusEvent>

CPaneCalculator::CPaneCalculator(QWidget* parent) : PageDockPane(parent)
{
    setObjectName(QStringLiteral("calculatorPane"));
    setWindowTitle(QStringLiteral("计算器"));
    setFocusPolicy(Qt::StrongFocus);
}

CPaneCalculator::~CPaneCalculator() = default;

bool CPaneCalculator::OnCreate()
{
    if (m_page)
        return true;
    auto* container = new QWidget(this);
    m_page = new CPageCalcElem2(container);
    m_page->setWindowFlags(Qt::Widget);  // a page inside the pane, not a window of its own
    InstallPage(container, m_page);
    return true;
}

void CPaneCalculator::focusInEvent(QFocusEvent* event)
{
    QDockWidget::focusInEvent(event);
    if (m_page)
        m_page->setFocus();
}
