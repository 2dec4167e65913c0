// Reading [CAMERA%d] for a camera being bound, and fixing the frame format of its sight.
#include "CameraSetup.h"

#include "AppLog.h"
#include "CameraProfile.h"
#include "Settings.h"

#include <algorithm>
#include <utility>

namespace {

// Saved sizes exist for the first two devices of a module only.
constexpr int kSavedDeviceCount = 2;

// Reads a saved dimension with the camera's size as the default, so a missing key yields the
// camera's size. A value below 1 is logged and replaced by the camera's size, and any other value
// is clipped to it: saved 4000 against a camera width of 2592 gives 2592, while saved 1024 gives
// 1024.
int SavedSize(const QString& section, const char* key, int cameraSize)
{
    const int saved = ProfileReadInt(section, QString::fromLatin1(key), cameraSize);
    if (saved < 1) {
        PostLog(-1, QStringLiteral("[%1] %2=%3 不是有效的图像尺寸，使用相机尺寸 %4")
                        .arg(section, QLatin1String(key)).arg(saved).arg(cameraSize));
        return cameraSize;
    }
    return std::min(saved, cameraSize);
}

}  // namespace

SavedCameraSettings LoadSavedCameraSettings(ZcbCamera camera, const QString& module, int deviceIndex)
{
    SavedCameraSettings settings;
    // The camera's current size is the default, so every early return below still carries a usable
    // size, no rotation and a single resolution.
    settings.width = zcbGetWidth(camera);
    settings.height = zcbGetHeight(camera);
    settings.applySavedSize = ProfileReadInt(QStringLiteral("COMMON"), QStringLiteral("save_camera_params"), 0) != 0;
    if (!settings.applySavedSize || deviceIndex < 0 || deviceIndex >= kSavedDeviceCount)
        return settings;

    const QString params = CameraParamPath(module);
    const QString section = CameraSection(deviceIndex);
    settings.rot90 = ProfileReadInt(section, QStringLiteral("rot90"), 0) != 0;
    // Both keys must be listed; with only one of them, both dimensions stay the camera's.
    if (IsParamFileKey(params, QStringLiteral("width")) && IsParamFileKey(params, QStringLiteral("height"))) {
        settings.width = SavedSize(section, "width", settings.width);
        settings.height = SavedSize(section, "height", settings.height);
    }
    for (const char* key : {"exposure", "gain", "contrast", "bright"}) {
        const QString name = QString::fromLatin1(key);
        // The saved value defaults to 0, so a listed parameter without a saved entry is set to 0
        // on the camera.
        const int value = ProfileReadInt(section, name, 0);
        if (IsParamFileKey(params, name))
            zcbSetParam(camera, key, value);
    }
    // Zero-initialised so that a field the call does not fill reads as 0, which means a single
    // resolution.
    CameraCapability capability{};
    zcbGetCapability(camera, &capability, sizeof capability);
    settings.severalResolutions = capability.multiResolution != 0;
    // Read whether or not the camera has several resolutions; ConfigureCameraFormat uses it only
    // when it has.
    settings.resolutionIndex = ProfileReadInt(section, QStringLiteral("reso_idx"), 0);
    return settings;
}

std::optional<CameraFormat> ConfigureCameraFormat(ZcbCamera camera, const QString& module, bool applySavedSize,
                                                  bool severalResolutions, int resolutionIndex, int width,
                                                  int height, bool rot90)
{
    if (width < 1 || height < 1) {
        PostLog(-1, QStringLiteral("相机%1的图像尺寸 %2x%3 无效，视场图像未更改").arg(module).arg(width).arg(height));
        return std::nullopt;
    }
    int depth = 0;
    // Nothing has been written to the camera before this point, so a refusal here leaves it
    // untouched.
    if (!zcbGetParam(camera, "PixelDepth", &depth))
        return std::nullopt;
    if (module != QLatin1String("Mockgrab"))
        zcbSetParam(camera, "Flip", 2);

    // Without applySavedSize the given size becomes the sight size without asking the camera.
    int sightWidth = width, sightHeight = height;
    if (applySavedSize) {
        if (severalResolutions) {
            zcbSetParam(camera, "ResolutionIndex", resolutionIndex);
        } else {
            zcbSetParam(camera, "width", width);  // camera orientation, as saved
            zcbSetParam(camera, "height", height);
        }
        // Read back so the sight gets the size the camera reports after the write, not the
        // requested one.
        sightWidth = zcbGetWidth(camera);
        sightHeight = zcbGetHeight(camera);
        if (sightWidth < 1 || sightHeight < 1) {
            PostLog(-1, QStringLiteral("相机%1的图像尺寸 %2x%3 无效，视场图像未更改")
                            .arg(module).arg(sightWidth).arg(sightHeight));
            return std::nullopt;
        }
    }
    // Only the sight's dimensions swap and the camera keeps its own orientation, so a 1280x960
    // camera gives a 960x1280 sight.
    if (rot90)
        std::swap(sightWidth, sightHeight);
    // Only a depth of exactly 24 gives an RGB sight; 8, 16 or any other answer gives grey.
    return CameraFormat{depth == 24 ? RIT_RGB : RIT_GRAY, sightWidth, sightHeight};
}
