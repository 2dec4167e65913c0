// Gigegrab: GigE Vision cameras through Aravis.
#pragma once

#include "CameraDevice.h"

#include <atomic>
#include <memory>
#include <string>

typedef struct _ArvCamera ArvCamera;
typedef struct _ArvStream ArvStream;
typedef struct _ArvBuffer ArvBuffer;

/// Devices are the GigE Vision cameras Aravis discovers, in its order. A source text (the Aravis
/// device id, as index -2 gives it) opens that camera whatever index is given. Mono8 frames whose
/// width is a multiple of 4 go to the callback straight from the stream buffer; other pixel
/// formats (RGB8, BGR8, Bayer 8-bit, Mono10/12/16) are converted once.
class GigegrabDevice : public CameraDevice {
public:
    static std::unique_ptr<CameraDevice> Create(const char* source, int& error);
    explicit GigegrabDevice(std::string deviceId);
    ~GigegrabDevice() override;

    int CountDevices() override;
    bool DeviceString(int index, std::string& text) override;
    int Open(int index) override;
    void Close() override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int NativeDepth() const override { return m_depth; }
    double FrameRate() const override { return m_fps.load(); }
    int StartStream(bool triggered) override;
    void StopStream() override;
    int FireTrigger() override;
    ReadResult Read(RawFrame& frame, std::chrono::milliseconds timeout, int& error) override;
    int GetParam(const std::string& key, int& value) override;
    int SetParam(const std::string& key, int value) override;
    int ParamRange(const std::string& key, int& min, int& max) override;
    /// A GenICam feature of that name: integer, float (rounded), boolean or enumeration (by the
    /// entry's value).
    int GetFeature(const std::string& name, int& value) override;
    int SetFeature(const std::string& name, int value) override;
    int FeatureRange(const std::string& name, int& min, int& max) override;
    std::string SourceText() const override { return m_openId; }
    std::string Description() const override { return m_description; }
    bool SupportsRoi() const override { return true; }
    int Balance() override;

private:
    void ReadFormat();
    bool WrapBuffer(ArvBuffer* buffer, RawFrame& frame);

    const std::string m_deviceId;  // from the source text; empty: by index
    std::string m_openId;
    std::string m_description;
    ArvCamera* m_camera = nullptr;
    ArvStream* m_stream = nullptr;
    ArvBuffer* m_held = nullptr;  // the buffer the last frame points into; back to the stream on the next read
    cv::Mat m_converted;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 8;
    std::atomic<double> m_fps{0.0};
};
