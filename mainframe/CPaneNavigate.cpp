// The sight navigator pane: its caption and its (still empty) page.
#include "CPaneNavigate.h"

CPaneNavigate::CPaneNavigate(QWidget* parent) : QDockWidget(QStringLiteral("视场导航"), parent)
{
    setWidget(new QWidget(this));
}
