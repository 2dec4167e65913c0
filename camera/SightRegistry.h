// The application's list of sights, as the layers below the application object reach it.
#pragma once

#include "CameraBridge.h"

#include <QString>

class CChildFrame;

/// The sight array and the only ways to open and remove sights. The application object implements
/// it; the main frame and the sight code reach it through `Sights()`. Thread: GUI.
class SightRegistry {
public:
    virtual ~SightRegistry() = default;

    virtual int GetSightCount() const = 0;
    /// Null for an index below 0 or not below the count.
    virtual CChildFrame* GetSight(int index) const = 0;
    /// The first sight in array order whose name equals `name` exactly; null when none.
    virtual CChildFrame* FindSightByName(const QString& name) const = 0;
    /// A sight shows that module's device (exact module name).
    virtual bool IsCameraOpen(const QString& module, int deviceIndex) const = 0;

    /// Creates and opens the camera and a new sight window bound to it; a virtual module moves
    /// *deviceIndex on to its next free index. Returns the camera (owned by the sight; for
    /// information only) or null. `sight` may be null; `source` may be null.
    virtual ZcbCamera OpenCameraSight(const QString& module, int profileIndex, int* deviceIndex, CChildFrame** sight,
                                      const char* source) = 0;
    /// A sight of a project record; falls back to the default image folder when the camera cannot
    /// be opened. True when some sight was opened; *sight is then set.
    virtual bool OpenProjectSight(int kind, const QString& module, const QString& source, CChildFrame** sight,
                                  bool addToNavigator) = 0;
    /// A sight from the add-camera choice (kind 0 physical, 1 image folder or video file, 2 smart);
    /// tells the user when it fails.
    virtual bool CreateCameraSight(int kind, const QString& module, const QString& source) = 0;
    /// Asks, then removes the sight.
    virtual void DeleteSight(CChildFrame* sight) = 0;
    /// Removes without asking; the window, and with it the camera, is destroyed at once.
    virtual void RemoveSight(CChildFrame* sight, bool removeFromArray) = 0;
    /// Removes every sight, also when one removal fails; the array is empty afterwards.
    virtual void CloseAllSights() = 0;
};

/// The application's registry, or null when the application object is not the program's.
SightRegistry* Sights();
