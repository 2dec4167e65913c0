// The main window.
#include "CMainFrame.h"

#include "AppLog.h"

#include <QMdiArea>

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    SetMainWindowReceiver(nullptr);
}

bool CMainFrame::LoadFrame()
{
    m_mdiArea = new QMdiArea(this);
    setCentralWidget(m_mdiArea);
    setWindowTitle(QStringLiteral("Velto"));
    SetMainWindowReceiver(this);
    return true;
}
