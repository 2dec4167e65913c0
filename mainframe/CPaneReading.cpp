// The readings pane: its caption and its (still empty) page.
#include "CPaneReading.h"

CPaneReading::CPaneReading(QWidget* parent) : QDockWidget(QStringLiteral("控件读数"), parent)
{
    setWidget(new QWidget(this));
}
