// Normalising image sources and reading device numbers out of source texts.
#include "SightSource.h"

#include "AppGlobals.h"
#include "DeviceSource.h"
#include "FolderHelpers.h"

namespace {
const QString kPathPrefix = QStringLiteral("path::");
}  // namespace

bool NormalizeImageSource(const QString& allowedExtensions, QString* source, bool* isFile)
{
    if (source->startsWith(kPathPrefix))
        source->remove(0, kPathPrefix.size());
    if (IsExistingFile(*source)) {
        const qsizetype dot = source->lastIndexOf(QLatin1Char('.'));
        if (dot < 1)
            return false;
        const QString extension = source->mid(dot + 1).toLower();
        if (extension.isEmpty() || !allowedExtensions.contains(extension))
            return false;
        if (isFile)
            *isFile = true;
        return true;
    }
    source->prepend(kPathPrefix);
    if (isFile)
        *isFile = false;
    return true;
}

bool IsVirtualModule(const QString& module)
{
    return module == QLatin1String("Mockgrab") || module == QLatin1String("Reelgrab") ||
           module == QLatin1String("Netgrab");
}

std::optional<CameraTarget> ParseDeviceSource(const QString& module, const QString& source)
{
    CameraTarget target;
    target.module = module;
    if (module == QLatin1String("Netgrab")) {
        target.source = source;  // an empty link is refused by the camera when it is created
        target.hasSource = true;
        return target;
    }
    // the bridge owns the device-index rule for "module:n" texts
    const std::optional<DeviceSource> device = ::ParseDeviceSource(module.toStdString(), source.toStdString());
    if (!device)
        return std::nullopt;
    target.deviceIndex = device->deviceIndex;
    return target;
}

QString SightModulePath(const QString& module) { return DevicePath + QLatin1Char('/') + module; }
