// Reading the camera profile list (cameras/profile.cam) and the camera parameter files.
#pragma once

#include <QString>

/// The value FindCameraModuleIndex gives when no line names the module.
inline constexpr int kNoCameraModule = 9999;

/// AppFolder + "/cameras/profile.cam".
QString CameraProfilePath();
/// AppFolder + "/cameras/<module>.param".
QString CameraParamPath(const QString& moduleName);

/// Lines hold ";"-ended fields: device index, module name, ...; empty lines and lines starting
/// with "#" are skipped, and so is a line whose first or second field is empty or not ended by ";".
/// Fields are trimmed. Thread: any.

/// The first field (as a number) of the first line whose module field equals `moduleName`
/// exactly; kNoCameraModule when none does or the file cannot be opened.
int FindCameraModuleIndex(const QString& moduleName);
/// The module of the first line whose first field is `deviceIndex` as "%d" (any first line for a
/// negative index); empty when none. An empty `profilePath` means CameraProfilePath().
QString GetProfileCameraModule(const QString& profilePath, int deviceIndex);
/// True when some line's first ";"-ended field, trimmed, equals `key` without regard to case.
bool IsParamFileKey(const QString& paramFilePath, const QString& key);
