// V4L2 capture: node discovery with VIDIOC_QUERYCAP, capture with OpenCV, controls with VIDIOC_*CTRL.
#include "V4l2Device.h"

#include "CameraBridge.h"
#include "SourcePath.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Opens the node only long enough to ask its capabilities, and fills `node` only on success, so a
// refused path leaves the caller's Node as it was. It answers false when the open fails, when the
// query fails, or when the node cannot capture video.
bool QueryNode(const std::string& path, V4l2Device::Node& node)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability cap{};
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
    ::close(fd);
    // When the driver sets V4L2_CAP_DEVICE_CAPS, device_caps describes this one node while
    // capabilities covers the whole device. Testing the device-wide set would also accept sibling
    // nodes of a capture device that cannot capture themselves.
    const unsigned caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!ok || !(caps & V4L2_CAP_VIDEO_CAPTURE))
        return false;
    node.path = path;
    // card and bus_info are fixed byte arrays; they are taken up to their first zero byte.
    node.card = reinterpret_cast<const char*>(cap.card);
    node.bus = reinterpret_cast<const char*>(cap.bus_info);
    return true;
}

// stat follows symbolic links, so a link that points to a character device passes as well.
bool IsCharDevice(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// The control id of a module key; 0 for a key that is no V4L2 control.
unsigned ControlOf(const std::string& key)
{
    if (key == "bright") return V4L2_CID_BRIGHTNESS;
    if (key == "contrast") return V4L2_CID_CONTRAST;
    if (key == "gain") return V4L2_CID_GAIN;
    if (key == "exposure") return V4L2_CID_EXPOSURE_ABSOLUTE;  // 100 us units, shown in ms
    return 0;
}

// Exposure is kept in 100 us units and shown in ms: raw 250 reads as 25, and setting 25 writes
// 250. Integer division drops the remainder, so raw 255 also reads as 25.
int ToUser(const std::string& key, int raw) { return key == "exposure" ? raw / 10 : raw; }
int ToRaw(const std::string& key, int user) { return key == "exposure" ? user * 10 : user; }

}  // namespace

// A null or empty source means the device is chosen by index at Open. A non-empty source must be a
// character device now, else `error` gets ZCB_E_SOURCE and the answer is null; `error` is left
// untouched on success.
std::unique_ptr<CameraDevice> V4l2Device::Create(const char* module, const char* source, int& error)
{
    if (!source || !*source)
        return std::make_unique<V4l2Device>(module, std::string());
    if (!IsCharDevice(source)) {
        error = ZCB_E_SOURCE;
        return nullptr;
    }
    return std::make_unique<V4l2Device>(module, source);
}

V4l2Device::V4l2Device(std::string module, std::string node) : m_module(std::move(module)), m_node(std::move(node)) {}

// Rescans on every call, so indices reflect the nodes present at that moment. The error_code form
// of the iterator turns an unreadable /dev into an empty list instead of an exception.
std::vector<V4l2Device::Node> V4l2Device::ListNodes()
{
    std::vector<std::string> paths;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/dev", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, 5, "video") == 0)
            paths.push_back(it->path().string());
    }
    // Natural order puts video2 before video10, so index order follows node numbers.
    std::sort(paths.begin(), paths.end(), NaturalLess);
    std::vector<Node> nodes;
    for (const std::string& path : paths) {
        Node node;
        if (QueryNode(path, node))
            nodes.push_back(node);
    }
    return nodes;
}

int V4l2Device::CountDevices() { return static_cast<int>(ListNodes().size()); }

bool V4l2Device::DeviceString(int index, std::string& text)
{
    const std::vector<Node> nodes = ListNodes();
    if (index < 0 || index >= static_cast<int>(nodes.size()))
        return false;
    const Node& node = nodes[static_cast<std::size_t>(index)];
    text = "name=" + node.card + ",path=" + node.path + ",bus=" + node.bus;
    return true;
}

// With a node from the source text, the index is ignored. Otherwise it indexes a fresh
// ListNodes(); ZcbCameraRec::Open has already refused negative indices.
int V4l2Device::Open(int index)
{
    Node node;
    if (!m_node.empty()) {
        if (!QueryNode(m_node, node))
            return ZCB_E_SOURCE;
    } else {
        const std::vector<Node> nodes = ListNodes();
        if (index >= static_cast<int>(nodes.size()))
            return ZCB_E_NO_DEVICE;
        node = nodes[static_cast<std::size_t>(index)];
    }
    if (!m_capture.open(node.path, cv::CAP_V4L2))
        return ZCB_E_DEVICE;
    m_capture.set(cv::CAP_PROP_READ_TIMEOUT_MSEC, 2000);  // ignored by back ends without it
    m_openNode = node.path;
    m_card = node.card;
    // A second descriptor on the same node serves the control ioctls. If this open fails it stays
    // -1, and every control key then answers ZCB_E_UNSUPPORTED.
    m_controlFd = ::open(node.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ReadSize();
    // A zero size counts as failure; the comma expression closes both the capture and the control
    // descriptor before answering.
    return m_width > 0 && m_height > 0 ? ZCB_OK : (Close(), ZCB_E_DEVICE);
}

void V4l2Device::ReadSize()
{
    m_width = static_cast<int>(m_capture.get(cv::CAP_PROP_FRAME_WIDTH));
    m_height = static_cast<int>(m_capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    const double fps = m_capture.get(cv::CAP_PROP_FPS);
    // A frame rate outside (0, 600] is replaced: a driver reporting 0 yields 30.
    m_fps = fps > 0.0 && fps <= 600.0 ? fps : 30.0;
}

void V4l2Device::Close()
{
    m_streaming = false;
    m_capture.release();
    if (m_controlFd >= 0)
        ::close(m_controlFd);
    // Resetting to -1 keeps a second Close from closing the descriptor number again.
    m_controlFd = -1;
}

// No device call is made here; Read pulls the frames, and the flag only stops framerate changes
// while the delivery thread reads.
int V4l2Device::StartStream(bool)
{
    if (!m_capture.isOpened())
        return ZCB_E_NOT_OPEN;
    m_streaming = true;
    return ZCB_OK;
}

// The timeout is not used; reads are bounded by the read timeout set in Open. Assigning the
// cv::Mat shares m_frame's buffer rather than copying pixels.
ReadResult V4l2Device::Read(RawFrame& frame, std::chrono::milliseconds, int& error)
{
    if (!m_capture.isOpened() || !m_capture.read(m_frame) || m_frame.empty()) {
        error = ZCB_E_DEVICE;
        return ReadResult::Failed;
    }
    frame.image = m_frame;
    // The position is converted from ms to seconds, and negative values become 0.
    frame.timestamp = std::max(0.0, m_capture.get(cv::CAP_PROP_POS_MSEC) / 1000.0);
    return ReadResult::Frame;
}

int V4l2Device::GetParam(const std::string& key, int& value)
{
    if (key == "framerate") {
        // Rounds to the nearest whole rate: 29.97 gives 30.
        value = static_cast<int>(m_fps + 0.5);
        return ZCB_OK;
    }
    const unsigned id = ControlOf(key);
    if (!id || m_controlFd < 0)
        return ZCB_E_UNSUPPORTED;
    v4l2_control control{};
    control.id = id;
    if (::ioctl(m_controlFd, VIDIOC_G_CTRL, &control) != 0)
        return ZCB_E_UNSUPPORTED;
    value = ToUser(key, control.value);
    return ZCB_OK;
}

int V4l2Device::SetParam(const std::string& key, int value)
{
    // Requests the size, then reads back what the driver chose. If it picks another size, the
    // answer is ZCB_E_ARGUMENT even though the size may have changed.
    if (key == "width" || key == "height") {
        m_capture.set(key == "width" ? cv::CAP_PROP_FRAME_WIDTH : cv::CAP_PROP_FRAME_HEIGHT, value);
        ReadSize();
        return (key == "width" ? m_width : m_height) == value ? ZCB_OK : ZCB_E_ARGUMENT;
    }
    if (key == "framerate") {
        if (m_streaming)
            return ZCB_E_STATE;
        m_capture.set(cv::CAP_PROP_FPS, value);
        ReadSize();
        return ZCB_OK;
    }
    const unsigned id = ControlOf(key);
    if (!id || m_controlFd < 0)
        return ZCB_E_UNSUPPORTED;
    v4l2_control control{};
    control.id = id;
    control.value = ToRaw(key, value);
    // A rejected value, for example one outside the control's range, answers ZCB_E_ARGUMENT.
    return ::ioctl(m_controlFd, VIDIOC_S_CTRL, &control) == 0 ? ZCB_OK : ZCB_E_ARGUMENT;
}

int V4l2Device::ParamRange(const std::string& key, int& min, int& max)
{
    const unsigned id = ControlOf(key);
    if (!id || m_controlFd < 0)
        return ZCB_E_UNSUPPORTED;
    v4l2_queryctrl query{};
    query.id = id;
    // A control the driver reports as disabled counts as unsupported.
    if (::ioctl(m_controlFd, VIDIOC_QUERYCTRL, &query) != 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED))
        return ZCB_E_UNSUPPORTED;
    // The bounds go through the same unit conversion as values, so exposure raw 1..5000 reads as
    // 0..500.
    min = ToUser(key, query.minimum);
    max = ToUser(key, query.maximum);
    return ZCB_OK;
}

// Reads "card (path)", or just the path when the driver gave no card name.
std::string V4l2Device::Description() const { return m_card.empty() ? m_openNode : m_card + " (" + m_openNode + ")"; }
