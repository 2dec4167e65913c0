// One sight as the run's threads see it: taken at run start, never looked up while the run lasts.
#pragma once

#include "CameraBridge.h"

#include <QString>

#include <functional>

class CSightView;
class SightImage;

/// Borrowed parts of a sight window; the sight outlives the run (no sight is removed during a run).
struct RunSight {
    int index = -1;               ///< position in the application's sight array
    QString name;
    QString module;               ///< camera module name ("Mockgrab", ...)
    CSightView* view = nullptr;
    SightImage* image = nullptr;
    ZcbCamera camera = nullptr;
    /// Rewrites the sight's pixel-bar text for a frame-info mode; callable from the worker, it hands
    /// the change to the GUI thread. Unset where nothing shows a pixel bar.
    std::function<void(int frameInfoMode)> updatePixelBarText;

    bool IsMockgrab() const { return module == QLatin1String("Mockgrab"); }
};
