// The record pane: its caption and its (still empty) page.
#include "CPaneRecord.h"

CPaneRecord::CPaneRecord(QWidget* parent) : QDockWidget(QStringLiteral("检测记录"), parent)
{
    setWidget(new QWidget(this));
}
