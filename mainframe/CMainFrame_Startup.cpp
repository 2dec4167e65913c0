// The start-up and closing steps the application object drives: sights, project, tool-window state.
#include "CMainFrame.h"

void CMainFrame::ApplyMenuCustomisation()
{
    LogNotBuilt(QStringLiteral("ApplyMenuCustomisation"));
}

void CMainFrame::RestoreToolWindowState()
{
    LogNotBuilt(QStringLiteral("RestoreToolWindowState"));
}

void CMainFrame::SaveToolWindowState()
{
    // runs at every closing, also in tests; the settings writer is not built yet, so only a trace
    qDebug("SaveToolWindowState: not built yet");
}
