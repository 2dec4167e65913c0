// Smartgrab: smart cameras have no counterpart on this platform; the module offers no device.
#pragma once

#include "CameraDevice.h"

#include <memory>
#include <string>

/// Loads, enumerates no device, and fails every open with ZCB_E_NO_DEVICE.
class SmartgrabDevice : public CameraDevice {
public:
    static std::unique_ptr<CameraDevice> Create(const char* source, int& error);

    int CountDevices() override { return 0; }
    bool DeviceString(int, std::string&) override { return false; }
    int Open(int index) override;
    void Close() override {}
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    int NativeDepth() const override { return 8; }
    double FrameRate() const override { return 0.0; }
    int StartStream(bool triggered) override;
    void StopStream() override {}
    ReadResult Read(RawFrame& frame, std::chrono::milliseconds timeout, int& error) override;
    bool SupportsStillCapture() const override { return false; }
    std::string SourceText() const override { return {}; }
    std::string Description() const override { return {}; }
};
