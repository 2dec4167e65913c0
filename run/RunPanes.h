// What the run shows in the main window's panes, as one interface the main window forwards.
#pragma once

#include "ProjectPanes.h"
#include "ZkImage.h"

class CAppVarsManager;

/// The report, readings, record and image-strip panes as the run control drives them. Thread: GUI.
class RunPanes : public ProjectPanes {
public:
    /// The inspection image strip is emptied (inspection run start).
    virtual void ClearInspectionImages() = 0;
    /// The thumbnail strip of grabbed images is emptied (monitor run start).
    virtual void ClearThumbnails() = 0;
    /// The report pane's page of a task type 0..5; -1 the standby page.
    virtual void ShowPage(int taskType) = 0;
    virtual void ShowInspecting() = 0;
    virtual void ShowIdle() = 0;
    virtual void LockButtons(bool running) = 0;
    virtual void UpdateResult(CAppVarsManager* store) = 0;
    virtual void UpdateReadingValues() = 0;
    virtual void AddRecord(CAppVarsManager* store) = 0;
    /// The strip keeps a copy; the caller keeps `image`. Verdict 0 none, 1 good, 2 not good.
    virtual void PushImage(ZkImage image, int verdict) = 0;
};
