// The main window's side of the script pages over one real sight view, for the page tests.
#pragma once

#include "CLineGauge.h"
#include "CSightView.h"
#include "ElementFactory.h"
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

/// Makes `view` the sight "sight1" showing `frame` in view type -1, with one line element "gap1"
/// of length 5 on its display list; returns the element.
inline CLineGauge* SetUpGapSight(CSightView& view, ZkImage frame)
{
    view.SetName(QStringLiteral("sight1"));
    view.FeedFrame(frame, 0);
    view.SetViewType(-1, 0);
    auto* line = static_cast<CLineGauge*>(CreateLineElement(2306));
    line->Create(&view, "", -1, -1);
    const double geometry[] = {10, 20, 13, 24};  // 5 pixels long
    for (int i = 0; i < 4; ++i)
        line->SetGeometryAt(i, geometry[i], i == 3);
    view.AddMeasureElement(line, QStringLiteral("gap"), false);  // named gap1
    view.RebuildDisplayList(false);
    return line;
}
