// Mockgrab: the virtual camera over an image folder or one image file, needing no hardware.
#pragma once

#include "CameraDevice.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// Frames are the folder's images in natural name order, looping. The format (size, depth) is fixed
/// by the first image that decodes at the first open and kept for the handle's life: later images of
/// another size sit at (0,0) on a white canvas of that size, never rescaled, so calibration holds.
/// Each open rescans the folder and starts again at its first image. Files that fail to decode are
/// skipped. Decoded images are kept while they fit a memory budget.
class MockgrabDevice : public CameraDevice {
public:
    /// Source: "path::" and a folder, a bare folder or an image file; null or empty for an
    /// enumeration handle, which cannot open. Refuses (ZCB_E_SOURCE) a path naming neither.
    static std::unique_ptr<CameraDevice> Create(const char* source, int& error);
    MockgrabDevice(std::string path, bool isFolder);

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
    std::string SourceText() const override;
    std::string Description() const override;

private:
    cv::Mat Decode(std::size_t index);

    const std::string m_path;  // empty for an enumeration handle
    const bool m_isFolder;
    bool m_open = false;
    bool m_formatFixed = false;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    std::atomic<double> m_fps{10.0};
    std::vector<std::string> m_files;
    std::vector<cv::Mat> m_cache;  // decoded images by file index while they fit the budget
    std::size_t m_cacheBytes = 0;
    std::size_t m_next = 0;
    std::chrono::steady_clock::time_point m_epoch;
    mutable std::mutex m_currentMutex;  // guards m_current, read beside the delivery thread
    std::string m_current;
};
