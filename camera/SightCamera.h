// Creating and opening cameras for sights, and counting a module's devices, over the camera bridge.
#pragma once

#include "ZcbCameraPtr.h"

#include <QString>

/// Creates a sight's camera of `module` (at SightModulePath) with the source (null for none) and
/// opens device `deviceIndex`; a Capgrab camera gets "id" 327 first. Null when the module refuses
/// the source or the device does not open (the handle is then destroyed). Thread: GUI.
ZcbCameraPtr OpenSightCamera(const QString& module, int deviceIndex, const char* source, void* mainWindow);

/// The devices a module at `modulePath` offers, at most `cap`; -1 when the module cannot be created,
/// with *errorText the bridge's text, or empty for a name no module has (not worth telling the user).
int CountModuleDevices(const QString& modulePath, int cap, QString* errorText);
