// A sight camera's saved settings ([CAMERA%d] of plorin.ini) and the frame format its set-up fixes.
#pragma once

#include "CameraBridge.h"

#include <QString>

#include <optional>

/// What binding a camera takes from its saved settings.
struct SavedCameraSettings {
    bool applySavedSize = false;  ///< [COMMON] save_camera_params was set
    bool rot90 = false;
    int width = 0;   ///< requested size in camera orientation, never above the camera's
    int height = 0;
    bool severalResolutions = false;
    int resolutionIndex = 0;
};

/// The sight image format a set-up gives: type (8 or 24) and size in sight orientation.
struct CameraFormat {
    int type = 0;
    int width = 0;
    int height = 0;
};

/// Reads the saved settings of a camera about to be bound. Only with [COMMON] save_camera_params
/// set and a device index 0 or 1 is section CAMERA<device> read: rot90 and reso_idx always,
/// width and height only when the module's parameter file lists both (a saved value that is not
/// positive is refused with a log line and the camera's size kept), and exposure, gain, contrast
/// and bright are set on the camera when listed. Otherwise the camera's own size and no rotation.
/// Thread: GUI.
SavedCameraSettings LoadSavedCameraSettings(ZcbCamera camera, const QString& module, int deviceIndex);

/// Fixes a camera's frame format for a sight: needs a positive size (refused with a log line
/// otherwise) and an answer to "PixelDepth"; sets "Flip" 2 on every module but Mockgrab; with
/// `applySavedSize` sets the resolution index (several resolutions) or the width and height, then
/// reads the size back. A depth other than 8 or 24 is shown as 8-bit. Empty when refused; the
/// caller then keeps its sight image. Thread: GUI, camera stopped.
std::optional<CameraFormat> ConfigureCameraFormat(ZcbCamera camera, const QString& module, bool applySavedSize,
                                                  bool severalResolutions, int resolutionIndex, int width,
                                                  int height, bool rot90);
