// The main window.
#include "CMainFrame.h"

#include "AppLog.h"

#include <QMdiArea>

namespace {
void LogNotBuilt(const char* what)
{
    const QString text = QStringLiteral("%1: not built yet").arg(QLatin1String(what));
    if (!PostLog(0, text))
        qWarning("%s", qPrintable(text));
}
} // namespace

CMainFrame::CMainFrame()
{
    SetMainWindowReceiver(this);
}

CMainFrame::~CMainFrame()
{
    SetMainWindowReceiver(nullptr);
}

bool CMainFrame::LoadFrame()
{
    m_mdiArea = new QMdiArea(this);
    setCentralWidget(m_mdiArea);
    setWindowTitle(QStringLiteral("Velto"));
    return true;
}

void CMainFrame::CreateStartupCameraSights(int)
{
    LogNotBuilt("CreateStartupCameraSights");
}

bool CMainFrame::ReadProjectFile(const QString&)
{
    LogNotBuilt("ReadProjectFile");
    return false;
}

void CMainFrame::ApplyMenuCustomisation()
{
    LogNotBuilt("ApplyMenuCustomisation");
}

void CMainFrame::RestoreToolWindowState()
{
    LogNotBuilt("RestoreToolWindowState");
}
