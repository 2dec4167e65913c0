// One sight as the run's threads see it: taken at run start, never looked up while the run lasts.
#pragma once

#include "CameraBridge.h"

#include <QString>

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

    bool IsMockgrab() const { return module == QLatin1String("Mockgrab"); }
};
