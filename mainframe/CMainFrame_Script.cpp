// The main window's script commands: the script editor and the project parameters.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "CDlgProjParams.h"
#include "CDlgScript.h"

void CMainFrame::OnEditScripts()
{
    if (RunState.load() == 2)
        return;
    CDlgScript dialog(this);
    dialog.EventText(0) = BeforeInspectScript;
    dialog.EventText(1) = AfterInspectScript;
    dialog.EventText(2) = StartupScript;
    dialog.SetTaskType(InspectTaskType.load());
    if (dialog.exec() != QDialog::Accepted)
        return;
    BeforeInspectScript = dialog.EventText(0);
    AfterInspectScript = dialog.EventText(1);
    StartupScript = dialog.EventText(2);
    InspectTaskType = dialog.TaskType();
    ProjectModified = true;
}

void CMainFrame::OnProjectParams()
{
    if (RunState.load() == 2)
        return;  // the run's store holds the file
    CDlgProjParams dialog(this);
    dialog.exec();
}
