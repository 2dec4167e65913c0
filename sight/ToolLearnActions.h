// The learn actions of a sight's vision tool: teach, forget and test on the sight's current frame.
#pragma once

#include "CCaliber.h"

#include <QString>

class ZkReadings;

/// The button text of an action: "学习", "清除样本" or "测试".
QString LearnActionText(LearnAction action);

/// What one action did.
struct LearnActionOutcome {
    bool done = false;     ///< the action could run (and, for Learn, taught the tool)
    bool changed = false;  ///< the tool's taught model changed: the project has to be saved
    QString text;          ///< one line for the operator
};

/// Runs `action` on `tool` with its settings as they stand. Learn teaches from the current frame of
/// the sight the tool belongs to, at the tool's place (the state or class its teach setting
/// chooses); Test inspects that frame. Both fail with a text when the tool is in no sight or the
/// sight has no frame; no image is left borrowed by the tool afterwards. Thread: GUI, outside a run.
LearnActionOutcome RunLearnAction(CCaliber* tool, LearnAction action);

/// The readings after "pass" and "error" as "tag=value" items (at most `maxItems`), lists by count.
QString ReadingsSummary(const ZkReadings* record, int maxItems);
