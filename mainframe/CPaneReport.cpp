// The inspection report pane: its caption and its (still empty) page.
#include "CPaneReport.h"

CPaneReport::CPaneReport(QWidget* parent) : QDockWidget(QStringLiteral("检测结果"), parent)
{
    setWidget(new QWidget(this));
}
