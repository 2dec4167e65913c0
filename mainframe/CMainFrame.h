// The main window: the MDI area that holds the sights, its toolbars, status bar, panes and commands.
#pragma once

#include <QMainWindow>

#include <map>
#include <memory>
#include <vector>

class CAppMessageEvent;
class CChildFrame;
class CSightView;
class CUCObj;
class CLabelUrl;
class CMyToolBar;
class CPageCalcElem2;
class CPaneNavigate;
class CPaneOutput;
class CPaneReading;
class CPaneRecord;
class CPaneReport;
class MainFramePanes;
class MainFrameRunHost;
class MainFrameScriptHost;
class RunControl;
class RunPanes;
class ScriptPageHost;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
struct CommandEntry;
struct ProfileKey;
struct FrameCommandState;
struct ZcbCameraRec;
typedef struct ZcbCameraRec* ZcbCamera;

/// The program's single main window. Thread: GUI for every method.
///
/// Command routing, as in an MDI program: a command goes first to the current sight's widget, then to
/// its sight window (the QMdiSubWindow), then to this window's command table, then to the application
/// object. A routed object takes part by declaring two Q_INVOKABLE methods:
///   bool OnCmdMsg(int id)         handles the command; false when it does not handle it;
///   int  OnUpdateCmdUi(int id)    -1 when it does not handle the command, otherwise bit 1 enabled,
///                                 bit 2 sets the check mark and bit 4 is its value.
/// A command that nothing handles is disabled.
///
/// Layers below this one (sight frames, the run) call the Q_INVOKABLE methods by name through
/// QMetaObject::invokeMethod on MainWindowReceiver(), so they need no header of this folder.
///
/// A sight window feeds the enable rules through properties it may declare: `editionLocked` (bool)
/// and `rulerType` (int). The status timer reads the active sight frame (CChildFrame) itself.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    /// Builds the window, its bars and panes; false (after a qWarning) when any of them fails.
    bool LoadFrame();
    /// Creates the start-up sights: the cameras of profile.cam, or one virtual sight.
    void CreateStartupCameraSights(int reserved);
    /// Opens a sight for each device (at most 12) of a module; the number of sights afterwards, or
    /// 0 when the module cannot be loaded (its error shown unless it is an unknown module).
    int OpenModuleDevices(int interfaceType, int profileIndex, const QString& module, const QString& description,
                          int reserved);
    /// Opens one device of a module as a new sight; nothing for an empty module name.
    void OpenCameraDevice(const QString& module, int profileIndex, int deviceIndex);
    /// The active sight: with a camera, status panes 1 to 5 show it and the calculator is enabled;
    /// with none the calculator is cleared and disabled and the panes keep their texts.
    void OnSightActivated(CSightView* view, ZcbCamera camera, int profileIndex);
    /// Writes status panes 2, 1, 3, 4 and 5 for a camera; nothing without one.
    void UpdateCameraStatus(ZcbCamera camera, const QString& profilePath, int profileIndex);
    /// Connects a new sight's requests (activation, run stop, status texts) to this window.
    void AdoptSight(CChildFrame* sight);
    /// The sight's root in the navigator, under the name it has now; each path that makes a sight
    /// calls it once the sight is named.
    void AddToNavigator(const CChildFrame* sight);
    /// Opens a project file's sights in addition to those open and reports its own errors; false
    /// when it cannot be read (the sights opened before the failure stay). On success the project
    /// is open, unchanged, titled by its file, and every sight is shown (AfterProjectRead).
    bool ReadProjectFile(const QString& path);
    /// Writes the project; "保存文件错误" and false on any failure, the old file kept as it was.
    bool WriteProjectFile(const QString& path);

    // --- project commands (GUI thread, no run active) ---
    /// 33113: the open dialog, then Close (which may first offer to save) and the read; a failed
    /// read closes every sight.
    void OnOpenProject();
    /// 33114: Save As while the project has no file yet; true when the file was written.
    bool OnSaveProject();
    /// 33307: the save dialog, then the write; path, title and flag change only on success.
    bool OnSaveProjectAs();
    /// 32790: closes every sight and empties the project; false (nothing closed) when the user
    /// chose to save and the save failed or was cancelled.
    bool CloseProject();
    /// New's steps after the add-camera choice: Close, then one sight of that camera.
    bool NewProjectFromChoice(int kind, const QString& module, const QString& source);
    /// 33309: the add-camera question ("新建视场"), then NewProjectFromChoice.
    void OnNewProject();
    /// 33137 "编辑脚本": the three event texts and the task type in the script editor; on OK they
    /// become the project's and the project is modified.
    void OnEditScripts();
    /// 33351 "检测参数": the project parameters dialog (no inspection run holds the store).
    void OnProjectParams();
    /// Hides the menus and menu items that the settings name ([SHOWMENU]); positions count the
    /// menus and items shown for the present sight count.
    void ApplyMenuCustomisation();
    /// Restores pane and bar visibility, the work mode, task type and tile type saved at the last
    /// exit; a stored work mode that is not one of the sights' modes starts in -1.
    void RestoreToolWindowState();
    /// Saves what RestoreToolWindowState restores (the work mode only when it is a valid one);
    /// called when the window closes, and a no-op until the restore has run.
    void SaveToolWindowState();
    /// The shut-down for a signal: closes like the close button, but a modified project is not
    /// asked about; it is written as a recovery copy into the program folder instead (its path,
    /// or why it failed, on stderr). Opens no dialog.
    void CloseWithoutQuestions();
    /// From now on no question is asked (a signal came): a question already open counts as not
    /// answered, and the callers of AskSaveProject stop.
    void EndQuestions() { m_noQuestions = true; }
    /// The recovery copy of a modified project: `<name>-recovery-<time>.ybx` in the program
    /// folder; empty when nothing was modified or it could not be written (the reason on stderr).
    QString WriteRecoveryCopy();
    /// Command 32893: the toolbar chooser, then the bars shown or hidden as ticked.
    void OnToolbarChooser();
    /// The start-up notice, modal (at creation when it is due, and command 32783).
    void OpenStartupNotice();

    /// Applies a work mode (and in mode -2 the ruler type) to every sight; shows it in status pane 7.
    Q_INVOKABLE void SetWorkMode(int mode, int rulerType);
    /// A sight exists, the active one is not edit-locked and no inspection run is on.
    Q_INVOKABLE bool IsManualMeasureAllowed() const;

    /// Sets the text of status pane 0 to 8 and repaints it at once.
    Q_INVOKABLE void SetStatusText(int pane, const QString& text);
    Q_INVOKABLE QString StatusText(int pane) const;
    /// The once-a-second step: while the active sight runs, pane 4 shows its camera's frame rate
    /// and, while its clarity curve shows, pane 5 the curve's current value; then the command
    /// states. Public so that tests need not wait for the timer.
    void OnTimer();
    /// Title "name Vversion", with ", 当前文件：" and the project's file title when it is not empty.
    Q_INVOKABLE void UpdateTitle(const QString& fileTitle);

    /// Routes a command as described above; false when nothing handled it.
    Q_INVOKABLE bool ExecuteCommand(int id);
    /// Runs every command's enable rule; call after a state change that a rule reads.
    Q_INVOKABLE void UpdateCommandUi();
    /// The action of a command id (menus and toolbars share it), or nullptr.
    QAction* CommandAction(int id) const;

    /// Stops a monitor or inspection run; nothing while idle.
    Q_INVOKABLE void OnStopRun();
    /// Command "监视运行": the run sights' cameras show live frames.
    void OnMonitorRun();
    /// Command "检测运行": device, variables and script opened, cameras, worker and trigger started.
    void OnInspectRun();
    /// Command "检测当前": the active sight's current frame inspected once with the project script.
    void OnInspectCurrent();
    /// The run control behind the run commands (made on first use).
    RunControl& Run();
    /// The panes the run drives: the window's own forwards, or those SetRunPanes installed.
    RunPanes& Panes();
    /// Installs the panes the run drives instead of the window's (borrowed; nullptr restores them).
    void SetRunPanes(RunPanes* panes);
    /// Offers to save a modified project ("当前检测设计已经更改，是否需要保存?"); false only when the
    /// user chose to save and the save failed or was cancelled, which stops the caller, and once
    /// questions have ended (EndQuestions), whatever the answer.
    bool AskSaveProject();

    QMdiArea* MdiArea() const { return m_mdiArea; }
    /// The sight whose commands the window routes: the MDI area's current sub-window, or nullptr.
    QMdiSubWindow* ActiveSight() const;
    Q_INVOKABLE int SightCount() const;

    CPaneNavigate* Navigator() const { return m_navigator; }
    CPaneReport* ReportPane() const { return m_reportPane; }
    CPaneRecord* RecordPane() const { return m_recordPane; }
    CPaneReading* ReadingPane() const { return m_readingPane; }
    CPaneOutput* OutputPane() const { return m_outputPane; }
    CPageCalcElem2* Calculator() const { return m_calculator; }
    /// What the calculator and the query page use of this window (modes, active sight, picker).
    ScriptPageHost* ScriptHost() const;
    CLabelUrl* LinkLabel() const { return m_linkLabel; }
    /// The toolbars in creation order: general, edit, run, tools, locating, measure, marks, view.
    const std::vector<CMyToolBar*>& ToolBars() const { return m_toolBars; }

    /// The sight-window arrangement every resize re-applies: -1 none, 0 cascade, 1 stacked, 2 side by side.
    int TileType() const { return m_tileType; }
    void SetTileType(int tileType) { m_tileType = tileType; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    bool OnCreate();
    bool CreateToolBars();
    bool CreateDockingWindows();
    bool CreateStatusBar();
    bool DockPanesAndBars();
    void CreateCommands();
    void CreateMenus();
    void LayoutStatusBar();
    void RefreshCaption();
    void ApplyTileType();

    FrameCommandState CommandState() const;
    void RunCommand(const CommandEntry& entry);
    void TogglePane(int pane);
    void ArrangeSights(int tileType);
    void SingleView();
    /// The twelve panes and bars whose visibility is kept over restarts, with their keys.
    std::vector<std::pair<const ProfileKey*, QWidget*>> ToolWindows() const;
    /// Shows the sights a project read opened: titles, navigator entries, a full refresh.
    void AfterProjectRead();
    static bool AwaitsItsDialog(int id);
    void StopRunForClosing();
    void ApplyWorkModeToSights(int mode, int rulerType);

    // messages of the program, by number (see AppMessages.h)
    void OnAppMessage(CAppMessageEvent* message);
    void OnLogLine(CAppMessageEvent* message);
    void OnUndoLastResult(CAppMessageEvent* message);
    void OnCursorPixel(CAppMessageEvent* message);
    void OnShowPlotViewer(CAppMessageEvent* message);
    void OnSightElementsChanged(CAppMessageEvent* message);
    void OnElementAdded(CAppMessageEvent* message);
    /// The element's navigator entry and the readings' rows; the design counts as changed.
    void OnElementAdded(CSightView* view, CUCObj* element);
    void OnElementsRemoving(CAppMessageEvent* message);
    void OnReadingsChanged(CAppMessageEvent* message);
    void OnNewImageSight(CAppMessageEvent* message);
    void OnThumbnailPicked(CAppMessageEvent* message);
    void OnFrameGrabbed(CAppMessageEvent* message);
    void OnInspectDone(CAppMessageEvent* message);
    void OnMotionCommError(CAppMessageEvent* message);
    void OnMotionEmergency(CAppMessageEvent* message);
    void OnMotionPaused(CAppMessageEvent* message);

    QMdiArea* m_mdiArea = nullptr;
    CPaneNavigate* m_navigator = nullptr;
    CPaneReport* m_reportPane = nullptr;
    CPageCalcElem2* m_calculator = nullptr;
    CPaneRecord* m_recordPane = nullptr;
    CPaneReading* m_readingPane = nullptr;
    CPaneOutput* m_outputPane = nullptr;
    std::vector<QLabel*> m_statusPanes;
    std::vector<CMyToolBar*> m_toolBars;
    CLabelUrl* m_linkLabel = nullptr;
    QTimer* m_timer = nullptr;
    std::map<int, QAction*> m_actions;
    std::vector<QMenu*> m_menus;
    QString m_title;
    int m_tileType = -1;
    bool m_created = false;  // true from the end of creation until closing starts; gates re-tiling
    bool m_toolWindowStateRestored = false;  // the start-up restore ran: the state is worth saving
    bool m_noQuestions = false;              // closing for a signal: no dialog may open
    bool m_closeAccepted = false;            // the window has closed; a second close does nothing
    std::unique_ptr<MainFrameRunHost> m_runHost;
    std::unique_ptr<MainFrameScriptHost> m_scriptHost;
    std::unique_ptr<MainFramePanes> m_framePanes;
    RunPanes* m_runPanes = nullptr;
    std::unique_ptr<RunControl> m_run;  // declared last: destroyed first, while its host still lives
};
