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
#include <map>
#include <mutex>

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

std::mutex& TestModulesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, ModuleFactory>& TestModules()
{
    static std::map<std::string, ModuleFactory> modules;
    return modules;
}

ModuleFactory FindTestModule(const std::string& name)
{
    const std::lock_guard<std::mutex> guard(TestModulesLock());
    const auto it = TestModules().find(name);
    return it == TestModules().end() ? ModuleFactory() : it->second;
}

}  // namespace

std::string ModuleNameOfPath(const std::string& modulePath)
{
    const std::size_t cut = modulePath.find_last_of("\\/");
    return cut == std::string::npos ? modulePath : modulePath.substr(cut + 1);
}

std::unique_ptr<CameraDevice> CreateModuleDevice(const std::string& name, const char* source, int& error)
{
    ModuleFactory create;
    for (const ModuleEntry& entry : kModules)
        if (name == entry.name) {
            create = entry.create;
            break;
        }
    if (!create)
        create = FindTestModule(name);
    if (!create) {
        error = ZCB_E_NO_MODULE;
        return nullptr;
    }
    error = ZCB_OK;
    std::unique_ptr<CameraDevice> device = create(source, error);
    if (!device && error == ZCB_OK)
        error = ZCB_E_SOURCE;
    return device;
}

std::vector<std::string> ModuleNames()
{
    std::vector<std::string> names;
    for (const ModuleEntry& entry : kModules)
        names.emplace_back(entry.name);
    return names;
}

void RegisterTestModule(const std::string& name, ModuleFactory factory)
{
    const std::lock_guard<std::mutex> guard(TestModulesLock());
    if (factory)
        TestModules()[name] = std::move(factory);
    else
        TestModules().erase(name);
}
