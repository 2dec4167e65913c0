// Reelgrab: a video file played through OpenCV's video I/O, paced at its frame rate.
#pragma once

#include "CameraDevice.h"

#include <opencv2/videoio.hpp>

#include <atomic>
#include <memory>
#include <string>

/// The format is fixed by the first frame at the first open. Free running ends at the end of the
/// file (the handle sends the end-of-source callback once); a later start, or a capture while
/// stopped at the end, begins again at the first frame.
class ReelgrabDevice : public CameraDevice {
public:
    /// Source: an existing video file; null or empty for an enumeration handle.
    static std::unique_ptr<CameraDevice> Create(const char* source, int& error);
    explicit ReelgrabDevice(std::string path);

    int CountDevices() override { return 1; }
    bool DeviceString(int index, std::string& text) override;
    int Open(int index) override;
    void Close() override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int NativeDepth() const override { return m_depth; }
    double FrameRate() const override { return m_fps.load(); }
    bool Paced() const override { return true; }
    int StartStream(bool triggered) override;
    void StopStream() override {}
    ReadResult Read(RawFrame& frame, std::chrono::milliseconds timeout, int& error) override;
    ReadResult CaptureOne(RawFrame& frame, std::chrono::milliseconds timeout, int& error) override;
    int GetParam(const std::string& key, int& value) override;
    int SetParam(const std::string& key, int value) override;
    int ParamRange(const std::string& key, int& min, int& max) override;
    std::string SourceText() const override { return m_path; }
    std::string Description() const override { return m_path; }

private:
    int Rewind();

    const std::string m_path;
    cv::VideoCapture m_capture;
    cv::Mat m_frame;  // reused by each read
    bool m_pending = false;  // m_frame holds the first frame, read at open or rewind
    bool m_ended = false;
    bool m_formatFixed = false;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 24;
    std::atomic<double> m_fps{25.0};
};
