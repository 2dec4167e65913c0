// Default behaviour of the module interface: no module parameters, one resolution, still capture.
#include "CameraDevice.h"

#include "CameraBridge.h"

// Default still capture for modules without their own: a free-running stream (StartStream(false)),
// one Read, then StopStream. If the start fails, its code is returned through `error` and
// StopStream is not called.
ReadResult CameraDevice::CaptureOne(RawFrame& frame, std::chrono::milliseconds timeout, int& error)
{
    error = StartStream(false);
    if (error != ZCB_OK)
        return ReadResult::Failed;
    ReadResult result = Read(frame, timeout, error);
    if (result == ReadResult::Frame)
        frame.image = frame.image.clone();  // the stream's buffer goes back with StopStream
    StopStream();
    return result;
}

// Modules with no parameters keep these. Every key then answers ZCB_E_UNSUPPORTED and no output is
// written.
int CameraDevice::GetParam(const std::string&, int&) { return ZCB_E_UNSUPPORTED; }
int CameraDevice::SetParam(const std::string&, int) { return ZCB_E_UNSUPPORTED; }
int CameraDevice::ParamRange(const std::string&, int&, int&) { return ZCB_E_UNSUPPORTED; }
int CameraDevice::Balance() { return ZCB_E_UNSUPPORTED; }

std::vector<std::string> CameraDevice::Resolutions() const
{
    // The single entry is built from the current size, e.g. Width 640 and Height 480 give "640 x
    // 480".
    return {std::to_string(Width()) + " x " + std::to_string(Height())};
}

int CameraDevice::GetFeature(const std::string&, int&) { return ZCB_E_UNSUPPORTED; }
int CameraDevice::SetFeature(const std::string&, int) { return ZCB_E_UNSUPPORTED; }
int CameraDevice::FeatureRange(const std::string&, int&, int&) { return ZCB_E_UNSUPPORTED; }
