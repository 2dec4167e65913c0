// The main window's run commands: monitor, inspection, stop, single inspection and the done message.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "MainFramePanes.h"
#include "MainFrameRunHost.h"
#include "RunControl.h"
#include "ScriptGlobals.h"

// The host is made before the RunControl because the controller keeps a reference to it. Both are
// built on first use and live as long as the frame.
RunControl& CMainFrame::Run()
{
    if (!m_run) {
        m_runHost = std::make_unique<MainFrameRunHost>(*this);
        m_run = std::make_unique<RunControl>(*m_runHost, AppVars, ScriptEngine);
    }
    return *m_run;
}

// Panes handed in through SetRunPanes take precedence; the frame's own panes are built only when
// none were handed in. Passing null to SetRunPanes returns to them.
RunPanes& CMainFrame::Panes()
{
    if (m_runPanes)
        return *m_runPanes;
    if (!m_framePanes)
        m_framePanes = std::make_unique<MainFramePanes>(*this);
    return *m_framePanes;
}

void CMainFrame::SetRunPanes(RunPanes* panes) { m_runPanes = panes; }

void CMainFrame::OnMonitorRun()
{
    Run().OnMonitorRun();
    UpdateCommandUi();
}

void CMainFrame::OnInspectRun()
{
    Run().OnInspectRun();
    UpdateCommandUi();
}

void CMainFrame::OnStopRun()
{
    if (RunState.load() == 0)
        return;
    Run().OnStopRun();
    UpdateCommandUi();
}

void CMainFrame::OnInspectCurrent()
{
    Run().OnInspectCurrent();
    UpdateCommandUi();
}

void CMainFrame::OnInspectDone(CAppMessageEvent* message)
{
    Run().OnInspectDone(message);
    UpdateCommandUi();
}

// Only stops a controller that already exists, without creating one, and skips the command-state
// update because the window is closing.
void CMainFrame::StopRunForClosing()
{
    if (m_run)
        m_run->OnStopRun();
}
