// The main window's side of the calculator and the query page.
#include "MainFrameScriptHost.h"

#include "AppGlobals.h"
#include "CChildFrame.h"
#include "CDlgElem2Readings.h"
#include "CMainFrame.h"
#include "CPageCalcElem2.h"
#include "CSightView.h"
#include "SightScriptObjects.h"

// Both read application-wide state rather than the frame; the run state is an atomic load.
int MainFrameScriptHost::WorkMode() const { return ::WorkMode; }

int MainFrameScriptHost::RunState() const { return ::RunState.load(); }

CSightView* MainFrameScriptHost::ActiveView() const
{
    // Null when no sub-window is active or the active one is not a sight frame.
    auto* sight = qobject_cast<CChildFrame*>(m_frame.ActiveSight());
    return sight ? sight->GetSightView() : nullptr;
}

std::vector<ScriptCanvasObject> MainFrameScriptHost::ActiveSightObjects() const
{
    CSightView* view = ActiveView();
    // No active sight gives an empty list, and a null image below, rather than an error.
    return view ? SightScriptObjects(*view) : std::vector<ScriptCanvasObject>{};
}

ScriptImage MainFrameScriptHost::ActiveSightImage() const
{
    CSightView* view = ActiveView();
    return view ? SightQueryImage(*view) : nullptr;
}

void MainFrameScriptHost::RefreshActiveSight()
{
    if (CSightView* view = ActiveView())
        view->Refresh(ZRF_FULL);
}

bool MainFrameScriptHost::PickReading(QString& reading)
{
    // Cleared first, so every false return leaves the reading empty.
    reading.clear();
    CSightView* view = ActiveView();
    if (!view)
        return false;
    // The dialog is parented to the calculator while it is visible, so it opens over it; otherwise
    // it is parented to the main window.
    QWidget* parent = m_frame.Calculator() && m_frame.Calculator()->isVisible() ? static_cast<QWidget*>(m_frame.Calculator())
                                                                              : static_cast<QWidget*>(&m_frame);
    CDlgElem2Readings dialog(SightScriptObjects(*view), parent);
    // The dialog runs modally, and any result other than Accepted counts as a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    reading = dialog.m_strReading;
    return true;
}
