// Capgrab and Filtergrab: V4L2 capture devices, frames through OpenCV, controls through V4L2 ioctls.
#pragma once

#include "CameraDevice.h"

#include <opencv2/videoio.hpp>

#include <memory>
#include <string>
#include <vector>

/// Devices are the /dev/video* nodes that can capture video, in node order. A source text (a
/// device node path) opens that node whatever index is given.
class V4l2Device : public CameraDevice {
public:
    static std::unique_ptr<CameraDevice> Create(const char* module, const char* source, int& error);
    V4l2Device(std::string module, std::string node);

    int CountDevices() override;
    bool DeviceString(int index, std::string& text) override;
    int Open(int index) override;
    void Close() override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int NativeDepth() const override { return 24; }
    double FrameRate() const override { return m_fps; }
    int StartStream(bool triggered) override;
    void StopStream() override { m_streaming = false; }
    ReadResult Read(RawFrame& frame, std::chrono::milliseconds timeout, int& error) override;
    int GetParam(const std::string& key, int& value) override;
    int SetParam(const std::string& key, int value) override;
    int ParamRange(const std::string& key, int& min, int& max) override;
    std::string SourceText() const override { return m_openNode; }
    std::string Description() const override;
    bool SupportsRoi() const override { return false; }

    struct Node {
        std::string path;
        std::string card;
        std::string bus;
    };
    /// The capture nodes present now.
    static std::vector<Node> ListNodes();

private:
    void ReadSize();

    const std::string m_module;
    const std::string m_node;  // from the source text; empty: by index
    std::string m_openNode;
    std::string m_card;
    cv::VideoCapture m_capture;
    cv::Mat m_frame;
    bool m_streaming = false;  // the capture object is read by the delivery thread: no set() meanwhile
    int m_controlFd = -1;  // the node opened again for its controls
    int m_width = 0;
    int m_height = 0;
    double m_fps = 30.0;
};
