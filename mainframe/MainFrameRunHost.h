// The main window as the run control's host: the application's sights and the window's panes.
#pragma once

#include "RunControlHost.h"

class CMainFrame;

/// Reaches the sights through the application's registry (none without one). Thread: GUI.
class MainFrameRunHost : public RunControlHost {
public:
    explicit MainFrameRunHost(CMainFrame& frame) : m_frame(frame) {}
    QObject* MainWindow() override;
    std::optional<RunSight> ActiveSight() override;
    std::vector<RunSight> AllSights() override;
    bool StartCamera(const RunSight& sight, int mode) override;
    void PrepareMonitorSight(const RunSight& sight, int frameInfoMode) override;
    void PrepareInspectionSight(const RunSight& sight, int frameInfoMode) override;
    void StopSights() override;
    void SetWorkMode(int mode, int rulerType) override;
    void RefreshViews(const std::vector<RunSight>& sights) override;
    RunPanes& Panes() override;

private:
    CMainFrame& m_frame;
};
