// The application object: start-up, shut-down and the single-instance guard.
#pragma once

#include <QApplication>

#include <memory>

class CMainFrame;
class DesktopLauncher;
class SingleInstance;
class WidgetMessageBoxHost;

/// Thread: GUI. Other layers reach it through CQuelmarkApp::Instance() and the main frame through
/// MainFrame().
class CQuelmarkApp : public QApplication {
    Q_OBJECT
public:
    /// The application title, which also names the executable the program-folder rule accepts.
    static constexpr const char* kAppTitle = "Velto";

    CQuelmarkApp(int& argc, char** argv);
    ~CQuelmarkApp() override;

    static CQuelmarkApp* Instance();
    CMainFrame* MainFrame() const { return m_mainFrame.get(); }

    /// Runs start-up, the event loop and shut-down; returns the process exit code: 0 after a
    /// normal end and when an earlier instance was brought to the front, 1 when start-up failed.
    int Run();

    /// True when start-up may go on; false when an earlier instance was asked to come to the front.
    bool CheckSingleInstance();
    /// Reads the run globals from plorin.ini.
    void LoadRunSettings();

private:
    bool InitInstance();
    int ExitInstance();
    void BringMainFrameToFront();
    void OpenStartupSights();
    void WatchTerminationSignals();

    std::unique_ptr<WidgetMessageBoxHost> m_messageBoxes;
    std::unique_ptr<DesktopLauncher> m_launcher;
    std::unique_ptr<SingleInstance> m_singleInstance;
    std::unique_ptr<CMainFrame> m_mainFrame;
    int m_exitCode = 0;
};
