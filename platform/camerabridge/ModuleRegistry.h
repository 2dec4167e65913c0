// The built-in camera modules, found by exact name; no module is ever loaded from a file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CameraDevice;

/// The module name of a module path: the text after its last '\' or '/'.
std::string ModuleNameOfPath(const std::string& modulePath);

/// Creates the device side of the module `name` (exact, case-sensitive) for a source text (null
/// for none). Returns null with `error` ZCB_E_NO_MODULE for an unknown name, or the module's code
/// when it refuses the source.
std::unique_ptr<CameraDevice> CreateModuleDevice(const std::string& name, const char* source, int& error);

/// Names of the built-in modules, in registry order.
std::vector<std::string> ModuleNames();

/// Makes the device side of a module for a source text; null with `error` set when it refuses.
using ModuleFactory = std::function<std::unique_ptr<CameraDevice>(const char* source, int& error)>;

/// Test seam: `name` becomes a module made by `factory`, found after the built-in modules (so a
/// built-in name keeps its own) and left out of ModuleNames; an empty factory removes it. Thread: any.
void RegisterTestModule(const std::string& name, ModuleFactory factory);
