// The run's view of the main window's panes: forwards to the report, record, reading and image panes.
#pragma once

#include "RunPanes.h"

class CMainFrame;

/// The default RunPanes of the main window: every call reaches the pane the run names.
/// Thread: GUI.
class MainFramePanes : public RunPanes {
public:
    explicit MainFramePanes(CMainFrame& frame) : m_frame(frame) {}
    void ClearInspectionImages() override;
    void ClearThumbnails() override;
    void ShowPage(int taskType) override;
    void ShowInspecting() override;
    void ShowIdle() override;
    void ResetColumns(int taskType, CAppVarsManager* store) override;
    void ClearView() override;
    void Refresh() override;
    void LockButtons(bool running) override;
    void UpdateResult(CAppVarsManager* store) override;
    void UpdateReadingValues() override;
    void AddRecord(CAppVarsManager* store) override;
    void PushImage(ZkImage image, int verdict) override;

private:
    CMainFrame& m_frame;
};
