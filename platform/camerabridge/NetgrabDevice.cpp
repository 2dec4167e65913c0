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

// True when an option of the link's query ("?a=1&b") makes the decoder wait for a peer to connect
// instead of connecting itself: "listen" (tcp, http and others) or an srt "mode" of listener or
// rendezvous. udp and rtp receive on a local port by nature and have neither option.
bool AsksToListen(const std::string& link)
{
    const std::size_t query = link.find('?');
    if (query == std::string::npos)
        return false;
    std::size_t pos = query + 1;
    while (pos <= link.size()) {
        std::size_t end = link.find_first_of("&?", pos);
        if (end == std::string::npos)
            end = link.size();
        const std::string option = ParamKey(link.substr(pos, end - pos));
        const std::size_t eq = option.find('=');
        const std::string key = option.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
        if (key == "listen" || (key == "mode" && (value == "listener" || value == "server" || value == "rendezvous")))
            return true;
        pos = end + 1;
    }
    return false;
}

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
           link.find_first_of("\r\n") == std::string::npos && !AsksToListen(link);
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
