// The application object: start-up, shut-down and the list of sights.
#pragma once

#include <QApplication>

#include <memory>

class CMainFrame;

class CQuelmarkApp : public QApplication {
    Q_OBJECT
public:
    CQuelmarkApp(int& argc, char** argv);
    ~CQuelmarkApp() override;

    /// Runs start-up, the event loop and shut-down; returns the process exit code. Thread: GUI.
    int Run();

private:
    bool InitInstance();
    int ExitInstance();

    std::unique_ptr<CMainFrame> m_mainFrame;
};
