// The application object: start-up, shut-down and the single-instance guard.
#pragma once

#include "SightRegistry.h"

#include <QApplication>

#include <memory>
#include <vector>

class CChildFrame;
class CMainFrame;
struct SightOptionValues;
class DesktopLauncher;
class DlgTriggerPromptHost;
class QTranslator;
class SingleInstance;
class WidgetFileDialogHost;
class WidgetMessageBoxHost;

/// Thread: GUI. Other layers reach it through CQuelmarkApp::Instance() and the main frame through
/// MainFrame(); the layers below it reach its sights through Sights().
class CQuelmarkApp : public QApplication, public SightRegistry {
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
    /// Qt's own texts in Chinese whatever LANG says; one stderr line when the file is missing.
    void InstallQtTranslation();
    /// Associates ".extension" with this program for the user (see CRegRelateExt); silent.
    void RegisterFileAssociation(const QString& extension);
    /// The program's icon in its resource folder (title bars and the desktop entry).
    static QString ProgramIconPath();

    // --- sights (CQuelmarkApp_Sights.cpp) ---
    int GetSightCount() const override;
    CChildFrame* GetSight(int index) const override;
    CChildFrame* FindSightByName(const QString& name) const override;
    bool IsCameraOpen(const QString& module, int deviceIndex) const override;
    ZcbCamera OpenCameraSight(const QString& module, int profileIndex, int* deviceIndex, CChildFrame** sight,
                              const char* source) override;
    bool OpenProjectSight(int kind, const QString& module, const QString& source, CChildFrame** sight,
                          bool addToNavigator) override;
    bool CreateCameraSight(int kind, const QString& module, const QString& source) override;
    void DeleteSight(CChildFrame* sight) override;
    void RemoveSight(CChildFrame* sight, bool removeFromArray) override;
    void CloseAllSights() override;
    /// Asks for a camera (the add-camera dialog, "新建视场" when `newSight`) and opens it as a new
    /// sight; false after Cancel or when the sight could not be created (which said so). The New
    /// commands and 33276 share it.
    bool AddCameraSight(bool newSight);
    /// Commands 33275 "删除当前" (the active sight), 33276 "添加相机" and 57600 "新建" with their
    /// enable rules, for the main frame's routing.
    Q_INVOKABLE bool OnCmdMsg(int id);
    Q_INVOKABLE int OnUpdateCmdUi(int id);

    // --- program-wide commands (CQuelmarkApp_Commands.cpp) ---
    /// 32841 "设置": the Options dialog; after OK the run globals, the result pages and every open
    /// sight take the new settings.
    void OnOptions();
    void OnAppAbout();
    /// 32842 "退出": closes the main window the way its close button does.
    void OnExit();

private:
    bool OnAppCommand(int id);
    int AppCommandUi(int id) const;
    void ApplyOptionsToSights(const SightOptionValues& values);
    bool InitInstance();
    int ExitInstance();
    void BringMainFrameToFront();
    void OpenStartupSights();
    void WatchTerminationSignals();
    /// A termination signal arrived (GUI thread): every dialog closes, every event loop ends and
    /// Run() shuts down through the main frame's close, asking nothing.
    void OnTerminationRequested();
    bool eventFilter(QObject* watched, QEvent* event) override;
    CMainFrame* SightHost() const;
    void AddToNavigator(const CChildFrame* sight) const;
    void OnDeleteSight();
    void OnFileNewSight();

    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<WidgetMessageBoxHost> m_messageBoxes;
    std::unique_ptr<WidgetFileDialogHost> m_fileDialogs;
    std::unique_ptr<DlgTriggerPromptHost> m_triggerPrompt;
    std::unique_ptr<DesktopLauncher> m_launcher;
    std::unique_ptr<SingleInstance> m_singleInstance;
    std::unique_ptr<CMainFrame> m_mainFrame;
    int m_exitCode = 0;
    bool m_frameShown = false;    // the main window stands: a later start may raise it
    bool m_raisePending = false;  // a later start asked before it stood
    bool m_terminating = false;   // a termination signal came: start-up stops, the program ends
    std::vector<CChildFrame*> m_sights;  // in creation order; the windows belong to the MDI area
};
