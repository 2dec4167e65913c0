// The network-stream camera: link checks, opening with time limits, reading frames.
#include "NetgrabDevice.h"

#include "LinkText.h"

#include "CameraBridge.h"
#include "ParamKey.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kOpenTimeoutMs = 5000;
constexpr int kReadTimeoutMs = 2000;

}  // namespace

std::unique_ptr<CameraDevice> NetgrabDevice::Create(const char* source, int& error)
{
    if (!source || !*source)
        return std::make_unique<NetgrabDevice>(std::string());
    if (!IsNetworkLink(source)) {
        error = ZCB_E_SOURCE;
        return nullptr;
    }
    return std::make_unique<NetgrabDevice>(source);
}

NetgrabDevice::NetgrabDevice(std::string link) : m_link(std::move(link)) {}

std::string NetgrabDevice::Description() const { return MaskLinkCredentials(m_link); }

bool NetgrabDevice::IsNetworkLink(const std::string& link)
{
    static const char* const kSchemes[] = {"rtsp", "rtsps", "rtmp", "rtmps", "http", "https", "udp", "rtp", "srt", "tcp"};
    const std::size_t colon = link.find("://");
    if (colon == std::string::npos || colon + 3 >= link.size())
        return false;
    const std::string scheme = ParamKey(link.substr(0, colon));
    return std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](const char* s) { return scheme == s; }) &&
           link.find_first_of("\r\n") == std::string::npos;
}

int NetgrabDevice::Open(int)
{
    if (m_link.empty())
        return ZCB_E_NO_DEVICE;
    const std::vector<int> limits = {cv::CAP_PROP_OPEN_TIMEOUT_MSEC, kOpenTimeoutMs, cv::CAP_PROP_READ_TIMEOUT_MSEC,
                                     kReadTimeoutMs};
    if (!m_capture.open(m_link, cv::CAP_FFMPEG, limits))
        return ZCB_E_DEVICE;
    if (!m_capture.read(m_frame) || m_frame.empty()) {
        m_capture.release();
        return ZCB_E_DEVICE;
    }
    m_pending = true;
    if (!m_formatFixed) {
        m_width = m_frame.cols;
        m_height = m_frame.rows;
        m_depth = m_frame.channels() == 1 ? 8 : 24;
        const double fps = m_capture.get(cv::CAP_PROP_FPS);
        m_fps = fps > 0.0 && fps <= 600.0 ? fps : 25.0;
        m_formatFixed = true;
    }
    m_epoch = std::chrono::steady_clock::now();
    return ZCB_OK;
}

void NetgrabDevice::Close()
{
    m_capture.release();
    m_pending = false;
}

int NetgrabDevice::StartStream(bool)
{
    return m_capture.isOpened() ? ZCB_OK : ZCB_E_NOT_OPEN;
}

ReadResult NetgrabDevice::Read(RawFrame& frame, std::chrono::milliseconds, int& error)
{
    if (!m_capture.isOpened()) {
        error = ZCB_E_NOT_OPEN;
        return ReadResult::Failed;
    }
    if (!m_pending && (!m_capture.read(m_frame) || m_frame.empty())) {
        error = ZCB_E_DEVICE;  // the stream stalled or dropped; the handle tries again
        return ReadResult::Failed;
    }
    m_pending = false;
    frame.image = m_frame;
    frame.timestamp = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_epoch).count();
    return ReadResult::Frame;
}
