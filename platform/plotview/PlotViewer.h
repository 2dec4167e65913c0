// The analysis window that shows an image region of a sight.
#pragma once

#include "ZkTypes.h"

#include <QString>

class CWindowDelegate;
class QWidget;

/// Shows the frame of `view` under `rect` in the top-level analysis window called `name`: a
/// window of that name already open is brought to the front with the new region, otherwise one
/// is made (it deletes itself when closed). Only the raw picture is drawn (`flags` 0). Null, and
/// nothing shown, when the view has no frame there. Thread: GUI.
QWidget* zolShowPlotViewer(CWindowDelegate* view, const QString& name, const __zk_rect& rect, int flags);
