// The smart-camera module that has no devices here.
#include "SmartgrabDevice.h"

#include "CameraBridge.h"

std::unique_ptr<CameraDevice> SmartgrabDevice::Create(const char*, int&)
{
    return std::make_unique<SmartgrabDevice>();
}

int SmartgrabDevice::Open(int) { return ZCB_E_NO_DEVICE; }

int SmartgrabDevice::StartStream(bool) { return ZCB_E_NOT_OPEN; }

ReadResult SmartgrabDevice::Read(RawFrame&, std::chrono::milliseconds, int& error)
{
    error = ZCB_E_NOT_OPEN;
    return ReadResult::Failed;
}
