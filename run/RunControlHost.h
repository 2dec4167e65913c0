// What the run control needs of the main window: its sights, their cameras and views, the panes.
#pragma once

#include "RunSight.h"

#include <optional>
#include <vector>

class QObject;
class RunPanes;

/// Implemented by the main window. Thread: GUI for every method.
class RunControlHost {
public:
    virtual ~RunControlHost() = default;
    /// Receiver of the run's posted messages (MsgInspectDone, log lines).
    virtual QObject* MainWindow() = 0;
    /// The active sight, if any.
    virtual std::optional<RunSight> ActiveSight() = 0;
    /// Every sight of the application in array order.
    virtual std::vector<RunSight> AllSights() = 0;
    /// Starts the sight's camera for a monitor run (1) or an inspection run (2); false on failure.
    virtual bool StartCamera(const RunSight& sight, int mode) = 0;
    /// Before a monitor run: the pixel bar by the frame info mode, the view redrawn.
    virtual void PrepareMonitorSight(const RunSight& sight, int frameInfoMode) = 0;
    /// Before an inspection run: view type -5 with the display list rebuilt, the pixel bar, a redraw.
    virtual void PrepareInspectionSight(const RunSight& sight, int frameInfoMode) = 0;
    /// After a run, for every sight: recording ended, pixel bar hidden, camera stopped, redrawn.
    virtual void StopSights() = 0;
    virtual void SetWorkMode(int mode, int rulerType) = 0;
    /// Redraws the views of these sights.
    virtual void RefreshViews(const std::vector<RunSight>& sights) = 0;
    virtual RunPanes& Panes() = 0;
};
