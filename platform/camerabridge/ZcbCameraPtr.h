// RAII ownership of bridge handles and the error of the last failed call, for C++ callers.
#pragma once

#include "CameraBridge.h"

#include <memory>
#include <string>

/// Destroys a camera handle (stops, closes, frees); no callback runs once it has returned.
struct ZcbCameraDestroy {
    void operator()(ZcbCameraRec* camera) const noexcept { zcbDestroy(camera); }
};

/// The one owner of a camera handle. Thread: the owner's; never reset from the frame callback.
using ZcbCameraPtr = std::unique_ptr<ZcbCameraRec, ZcbCameraDestroy>;

/// A bridge error: its code and its text.
struct ZcbErrorInfo {
    int code = ZCB_OK;
    std::string text;
};

/// The last error of a handle, or of the calling thread for null (after a failed zcbCreate).
inline ZcbErrorInfo ZcbLastError(ZcbCamera camera = nullptr)
{
    const int code = zcbGetLastError(camera);
    return {code, zcbGetErrorDescription(camera, code)};
}

/// Creates a camera owned by the result; null (see ZcbLastError()) when the module or source is refused.
inline ZcbCameraPtr ZcbCreateCamera(const std::string& modulePath, const char* source, int flags)
{
    return ZcbCameraPtr(zcbCreate(modulePath.c_str(), source, flags));
}

/// A text of zcbGetResolutionString (index -2 source text, -1 description, 0.. resolutions);
/// empty on failure.
inline std::string ZcbResolutionText(ZcbCamera camera, int index)
{
    char buffer[1024];
    return zcbGetResolutionString(camera, index, buffer, sizeof buffer) > 0 ? std::string(buffer) : std::string();
}
