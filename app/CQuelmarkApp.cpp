// Start-up and shut-down of the program.
#include "CQuelmarkApp.h"

#include "CMainFrame.h"

CQuelmarkApp::CQuelmarkApp(int& argc, char** argv) : QApplication(argc, argv) {}

CQuelmarkApp::~CQuelmarkApp() = default;

int CQuelmarkApp::Run()
{
    if (!InitInstance())
        return ExitInstance();
    exec();
    return ExitInstance();
}

bool CQuelmarkApp::InitInstance()
{
    m_mainFrame = std::make_unique<CMainFrame>();
    if (!m_mainFrame->LoadFrame())
        return false;
    m_mainFrame->showMaximized();
    return true;
}

int CQuelmarkApp::ExitInstance()
{
    m_mainFrame.reset();
    return 0;
}
