// Netgrab: a network camera stream (RTSP, RTMP, HTTP, ...) through OpenCV's FFmpeg back end.
#pragma once

#include "CameraDevice.h"

#include <opencv2/videoio.hpp>

#include <chrono>
#include <memory>
#include <string>

/// Network cameras come from the IP-camera register, not from enumeration: the module offers no
/// devices and opens the link given as source on any index >= 0. Only network schemes are taken,
/// so a link can never make the decoder read a local file or run another protocol handler, and a
/// link that would make the program listen for connections is refused.
class NetgrabDevice : public CameraDevice {
public:
    static std::unique_ptr<CameraDevice> Create(const char* source, int& error);
    explicit NetgrabDevice(std::string link);

    /// True when the link starts with one of the network schemes and "://" and asks the decoder to
    /// connect, never to accept connections (no "listen", no srt listener mode, any letter case).
    static bool IsNetworkLink(const std::string& link);

    int CountDevices() override { return 0; }
    bool DeviceString(int, std::string&) override { return false; }
    int Open(int index) override;
    void Close() override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int NativeDepth() const override { return m_depth; }
    double FrameRate() const override { return m_fps; }
    int StartStream(bool triggered) override;
    void StopStream() override {}
    ReadResult Read(RawFrame& frame, std::chrono::milliseconds timeout, int& error) override;
    std::string SourceText() const override { return m_link; }
    std::string Description() const override;  ///< the link with its password masked

private:
    const std::string m_link;
    cv::VideoCapture m_capture;
    cv::Mat m_frame;
    bool m_pending = false;
    bool m_formatFixed = false;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 24;
    double m_fps = 25.0;
    std::chrono::steady_clock::time_point m_epoch;
};
