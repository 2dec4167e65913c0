// The run's view of the main window's panes: forwards that the result panes fill in.
#pragma once

#include "RunPanes.h"

class CMainFrame;

/// The default RunPanes of the main window. Every call reaches the pane the run names; the panes
/// take no run results yet, so the forwards do nothing. Thread: GUI.
class MainFramePanes : public RunPanes {
public:
    explicit MainFramePanes(CMainFrame& frame) : m_frame(frame) {}
    void ClearInspectionImages() override;
    void ClearThumbnails() override;
    void ShowPage(int taskType) override;
    void ShowInspecting() override;
    void ShowIdle() override;
    void ResetColumns(int taskType, CAppVarsManager* store) override;
    void LockButtons(bool running) override;
    void UpdateResult(CAppVarsManager* store) override;
    void UpdateReadingValues() override;
    void AddRecord(CAppVarsManager* store) override;
    void PushImage(ZkImage image, int verdict) override;

private:
    CMainFrame& m_frame;
};
