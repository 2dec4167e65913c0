// The interface every camera module implements; the handle drives it and owns the frame format.
#pragma once

#include <opencv2/core/mat.hpp>

#include <chrono>
#include <string>
#include <vector>

/// One frame as the module produced it: 8-bit grey, BGR or BGRA (or 16-bit grey), any row step.
/// The pixels may belong to the module and stay valid until its next Read or StopStream.
struct RawFrame {
    cv::Mat image;
    double timestamp = 0.0;  ///< seconds, >= 0
};

enum class ReadResult { Frame, Timeout, End, Failed };

/// A camera module's device side. Thread: the handle calls Read from its delivery thread (free
/// running) or from the caller's thread (trigger, capture), never two calls at once except the
/// const getters, which must be safe beside Read. Status results are ZCB_OK or a ZCB_E_ code.
class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    virtual int CountDevices() = 0;
    virtual bool DeviceString(int index, std::string& text) = 0;

    virtual int Open(int index) = 0;
    virtual void Close() = 0;

    /// Native frame format while open: size in camera orientation, depth 8 or 24.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int NativeDepth() const = 0;
    virtual double FrameRate() const = 0;
    /// True when the handle must pace free running at FrameRate() (image and video files).
    virtual bool Paced() const { return false; }

    virtual int StartStream(bool triggered) = 0;
    virtual void StopStream() = 0;
    virtual int FireTrigger() { return 0; }
    /// Waits at most `timeout` for the next frame; `error` gets a code on Failed.
    virtual ReadResult Read(RawFrame& frame, std::chrono::milliseconds timeout, int& error) = 0;
    /// One frame while stopped; by default a short free-running stream.
    virtual ReadResult CaptureOne(RawFrame& frame, std::chrono::milliseconds timeout, int& error);

    /// Module parameters; `key` is lower-case ASCII. Defaults answer ZCB_E_UNSUPPORTED.
    virtual int GetParam(const std::string& key, int& value);
    virtual int SetParam(const std::string& key, int value);
    virtual int ParamRange(const std::string& key, int& min, int& max);

    /// Keys outside the module's own set, with the case the caller wrote (a GigE camera's GenICam
    /// features). Defaults answer ZCB_E_UNSUPPORTED.
    virtual int GetFeature(const std::string& name, int& value);
    virtual int SetFeature(const std::string& name, int value);
    virtual int FeatureRange(const std::string& name, int& min, int& max);

    /// Resolution names; by default the one current size.
    virtual std::vector<std::string> Resolutions() const;
    virtual std::string SourceText() const = 0;
    virtual std::string Description() const = 0;
    virtual bool SupportsRoi() const { return false; }
    virtual bool SupportsStillCapture() const { return true; }
    virtual int Balance();
};
