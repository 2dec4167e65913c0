// The main window's side of the script pages over one real sight view, for the page tests.
#pragma once

#include "CSightView.h"
#include "ScriptPageHost.h"
#include "SightScriptObjects.h"

#include <vector>

/// Work mode and run state as set; the objects and picture of `view` (none while it is null);
/// counts the redraws asked for; the picker gives nothing.
class SightPageHost : public ScriptPageHost {
public:
    int WorkMode() const override { return workMode; }
    int RunState() const override { return runState; }
    bool HasActiveSight() const override { return view != nullptr; }
    std::vector<ScriptCanvasObject> ActiveSightObjects() const override
    {
        return view ? SightScriptObjects(*view) : std::vector<ScriptCanvasObject>{};
    }
    ScriptImage ActiveSightImage() const override { return view ? SightQueryImage(*view) : nullptr; }
    void RefreshActiveSight() override { ++refreshes; }
    bool PickReading(QString& reading) override
    {
        reading.clear();
        return false;
    }

    CSightView* view = nullptr;
    int workMode = -1;
    int runState = 0;
    int refreshes = 0;
};
