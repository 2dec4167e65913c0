// A sight's canvas objects and query picture as the script pages see them.
#pragma once

#include "ScriptPageHost.h"

#include <vector>

class CSightView;

/// The view's display list in order (name, kind, reading record, vision-tool flag). Thread: GUI.
std::vector<ScriptCanvasObject> SightScriptObjects(const CSightView& view);
/// A copy of the ROI pick box's image while that box is shown, else of the current frame (under
/// the frame lock); null without a frame. Thread: GUI.
ScriptImage SightQueryImage(CSightView& view);
