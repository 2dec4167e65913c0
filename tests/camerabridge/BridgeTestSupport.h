// Shared fixtures of the camera bridge tests: a temporary folder, image writers and a frame recorder.
#pragma once

#include "CameraBridge.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

/// A folder removed with everything in it when the test ends.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zcbtest-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// Writes a grey image of one value, so a frame tells which file it came from.
inline void WriteGrey(const std::string& path, int width, int height, int value)
{
    cv::imwrite(path, cv::Mat(height, width, CV_8UC1, cv::Scalar(value)));
}

inline void WriteColour(const std::string& path, int width, int height, cv::Scalar bgr)
{
    cv::imwrite(path, cv::Mat(height, width, CV_8UC3, bgr));
}

/// Collects frames delivered to the callback; records a violation when one arrives while closed.
class FrameRecorder {
public:
    struct Frame {
        std::vector<std::uint8_t> bytes;  // empty for the end-of-source mark
        double timestamp = 0.0;
    };

    static void Callback(const void* data, int size, double timestamp, void* user)
    {
        auto* self = static_cast<FrameRecorder*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (self->m_closed)
            ++self->m_late;
        Frame frame;
        if (data)
            frame.bytes.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        frame.timestamp = timestamp;
        self->m_frames.push_back(std::move(frame));
        self->m_arrived.notify_all();
    }

    void Attach(ZcbCamera camera)
    {
        zcbSetUserData(camera, this);
        zcbSetFrameArrivalCallback(camera, &FrameRecorder::Callback);
    }

    /// Waits (at most `timeout`) until `count` frames or marks have arrived.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
    }

    /// From now on every arrival is a contract violation (call right after stop/close returned).
    void MarkClosed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }

    std::vector<Frame> Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    int LateArrivals()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_late;
    }

private:
    std::mutex m_mutex;  // guards everything below
    std::condition_variable m_arrived;
    std::vector<Frame> m_frames;
    bool m_closed = false;
    int m_late = 0;
};
