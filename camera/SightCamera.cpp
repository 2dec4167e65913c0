// Opening sight cameras and enumerating modules: the one place that reads these bridge results.
#include "SightCamera.h"

#include "SightSource.h"

#include <algorithm>

ZcbCameraPtr OpenSightCamera(const QString& module, int deviceIndex, const char* source, void* mainWindow)
{
    ZcbCameraPtr camera = ZcbCreateCamera(SightModulePath(module).toStdString(), source, ZCB_CREATE_SIGHT);
    if (!camera)
        return nullptr;
    if (module == QLatin1String("Capgrab"))
        zcbSetParam(camera.get(), "id", 327);  // the result is not used: the id only tags the handle
    if (!zcbOpen(camera.get(), deviceIndex, mainWindow))
        return nullptr;
    return camera;
}

int CountModuleDevices(const QString& modulePath, int cap, QString* errorText)
{
    const ZcbCameraPtr handle = ZcbCreateCamera(modulePath.toStdString(), nullptr, ZCB_CREATE_ENUMERATE);
    if (!handle) {
        const ZcbErrorInfo error = ZcbLastError();
        if (errorText)
            *errorText = error.code == ZCB_E_NO_MODULE ? QString() : QString::fromStdString(error.text);
        return -1;
    }
    return std::min(zcbEnumerateDevice(handle.get()), cap);
}
