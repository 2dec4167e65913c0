// Source texts of sight cameras: image-file and image-folder sources, and device indexes in texts.
#pragma once

#include <QString>

#include <optional>

/// Removes a leading "path::". An existing file must have an extension (text after the last ".",
/// not at the first character) whose lower case occurs in `allowedExtensions` ("bmp|jpg|tif|png");
/// then *isFile is true. Anything else becomes "path::" and the text (a folder), *isFile false.
/// `isFile` may be null. False only for an existing file that fails the extension test.
bool NormalizeImageSource(const QString& allowedExtensions, QString* source, bool* isFile);

/// The virtual modules, whose device index is only a port number: Mockgrab, Reelgrab, Netgrab.
bool IsVirtualModule(const QString& module);

/// A camera to open: module, device index within it, and the source text for the bridge (null
/// when `hasSource` is false).
struct CameraTarget {
    QString module;
    int deviceIndex = 0;
    QString source;
    bool hasSource = false;
};

/// The camera a non-simulated source names. Netgrab: device 0 with the link as source. Any other
/// module: the text must hold ":" followed by a device number n counted from 1 (the number read
/// from the start of the text after the last ":"), which opens device n - 1 of `module` without a
/// source. Empty when the text has no ":" or the device index would be below 0.
std::optional<CameraTarget> ParseDeviceSource(const QString& module, const QString& source);

/// The module path a sight's camera is created with: DevicePath, "/" and the module name (the
/// bridge only reads the name).
QString SightModulePath(const QString& module);
