// Where the program gets its local digital IO driver: none exists on Linux, tests install a simulator.
#pragma once

#include "CDevice.h"

#include <functional>
#include <memory>
#include <string>

/// The local digital IO card: memory type 0 holds the inputs, 1 the outputs, one bit per address
/// (0 is channel 1). Only data type 0 (bool) is valid.
class DigitalIo : public CDevice {
public:
    virtual bool Open(std::string* error) = 0;
};

using DigitalIoFactory = std::function<std::unique_ptr<DigitalIo>()>;

/// The installed driver's factory; an empty one (the default) means no driver. Thread: GUI.
void SetDigitalIoDriver(DigitalIoFactory factory);
/// A new device, or nullptr without a driver.
std::unique_ptr<DigitalIo> CreateDigitalIo();
