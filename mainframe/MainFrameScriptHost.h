// The main window as the script pages' host: modes, the active sight and the reading picker.
#pragma once

#include "ScriptPageHost.h"

class CMainFrame;
class CSightView;

/// Reaches the active sight through the MDI area's current sight window. Thread: GUI.
class MainFrameScriptHost : public ScriptPageHost {
public:
    explicit MainFrameScriptHost(CMainFrame& frame) : m_frame(frame) {}
    int WorkMode() const override;
    int RunState() const override;
    bool HasActiveSight() const override { return ActiveView() != nullptr; }
    std::vector<ScriptCanvasObject> ActiveSightObjects() const override;
    ScriptImage ActiveSightImage() const override;
    void RefreshActiveSight() override;
    bool PickReading(QString& reading) override;

private:
    CSightView* ActiveView() const;
    CMainFrame& m_frame;
};
