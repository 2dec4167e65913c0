// The registry of built-in camera modules: each name with the factory of its device side.
#include "ModuleRegistry.h"

#include "CameraBridge.h"
#include "GigegrabDevice.h"
#include "MockgrabDevice.h"
#include "NetgrabDevice.h"
#include "ReelgrabDevice.h"
#include "SmartgrabDevice.h"
#include "V4l2Device.h"

#include <iterator>

namespace {

using Factory = std::unique_ptr<CameraDevice> (*)(const char* source, int& error);

struct ModuleEntry {
    const char* name;
    Factory create;
};

template <typename Device>
std::unique_ptr<CameraDevice> Make(const char* source, int& error)
{
    return Device::Create(source, error);
}

std::unique_ptr<CameraDevice> MakeCapgrab(const char* source, int& error)
{
    return V4l2Device::Create("Capgrab", source, error);
}

std::unique_ptr<CameraDevice> MakeFiltergrab(const char* source, int& error)
{
    return V4l2Device::Create("Filtergrab", source, error);
}

constexpr ModuleEntry kModules[] = {
    {"Mockgrab", &Make<MockgrabDevice>},
    {"Reelgrab", &Make<ReelgrabDevice>},
    {"Gigegrab", &Make<GigegrabDevice>},
    {"Capgrab", &MakeCapgrab},
    {"Filtergrab", &MakeFiltergrab},
    {"Netgrab", &Make<NetgrabDevice>},
    {"Smartgrab", &Make<SmartgrabDevice>},
};

}  // namespace

std::string ModuleNameOfPath(const std::string& modulePath)
{
    const std::size_t cut = modulePath.find_last_of("\\/");
    return cut == std::string::npos ? modulePath : modulePath.substr(cut + 1);
}

std::unique_ptr<CameraDevice> CreateModuleDevice(const std::string& name, const char* source, int& error)
{
    for (const ModuleEntry& entry : kModules) {
        if (name == entry.name) {
            error = ZCB_OK;
            std::unique_ptr<CameraDevice> device = entry.create(source, error);
            if (!device && error == ZCB_OK)
                error = ZCB_E_SOURCE;
            return device;
        }
    }
    error = ZCB_E_NO_MODULE;
    return nullptr;
}

std::vector<std::string> ModuleNames()
{
    std::vector<std::string> names;
    for (const ModuleEntry& entry : kModules)
        names.emplace_back(entry.name);
    return names;
}
