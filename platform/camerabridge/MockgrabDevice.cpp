// The image-folder camera: folder scan, format fixing from the first image, stepping and looping.
#include "MockgrabDevice.h"

#include "CameraBridge.h"
#include "FrameRateParam.h"
#include "SourcePath.h"

#include <opencv2/imgcodecs.hpp>

namespace {

constexpr std::size_t kCacheBudgetBytes = 128u << 20;  // per camera: eight 5 MP colour images

}  // namespace

std::unique_ptr<CameraDevice> MockgrabDevice::Create(const char* source, int& error)
{
    if (!source || !*source)
        return std::make_unique<MockgrabDevice>(std::string(), false);
    const std::string path = ResolveLocalPath(StripPathPrefix(source));
    if (IsDirectoryPath(path))
        return std::make_unique<MockgrabDevice>(path, true);
    if (IsRegularFilePath(path) && HasImageExtension(path))
        return std::make_unique<MockgrabDevice>(path, false);
    error = ZCB_E_SOURCE;
    return nullptr;
}

MockgrabDevice::MockgrabDevice(std::string path, bool isFolder) : m_path(std::move(path)), m_isFolder(isFolder) {}

bool MockgrabDevice::DeviceString(int index, std::string& text)
{
    if (index != 0)
        return false;
    text = "name=Mockgrab,source=" + SourceText();
    return true;
}

int MockgrabDevice::Open(int)
{
    if (m_path.empty())
        return ZCB_E_SOURCE;
    m_files = m_isFolder ? ListImageFiles(m_path) : std::vector<std::string>{m_path};
    m_cache.assign(m_files.size(), cv::Mat());
    m_cacheBytes = 0;
    m_next = 0;
    std::size_t first = 0;
    cv::Mat image;
    for (; first < m_files.size() && image.empty(); ++first)
        image = Decode(first);
    if (image.empty())
        return ZCB_E_SOURCE;
    if (!m_formatFixed) {
        m_width = image.cols;
        m_height = image.rows;
        m_depth = image.channels() == 1 ? 8 : 24;
        m_formatFixed = true;
    }
    m_next = first - 1;  // the first frame is the first image that decodes
    m_epoch = std::chrono::steady_clock::now();
    m_open = true;
    return ZCB_OK;
}

void MockgrabDevice::Close()
{
    m_open = false;
    m_cache.clear();
    m_cacheBytes = 0;
}

int MockgrabDevice::StartStream(bool)
{
    return m_open ? ZCB_OK : ZCB_E_NOT_OPEN;
}

cv::Mat MockgrabDevice::Decode(std::size_t index)
{
    if (!m_cache[index].empty())
        return m_cache[index];
    cv::Mat image = cv::imread(m_files[index], cv::IMREAD_ANYCOLOR);
    if (image.empty())
        return image;
    const std::size_t bytes = image.total() * image.elemSize();
    if (m_cacheBytes + bytes <= kCacheBudgetBytes) {
        m_cache[index] = image;
        m_cacheBytes += bytes;
    }
    return image;
}

ReadResult MockgrabDevice::Read(RawFrame& frame, std::chrono::milliseconds, int& error)
{
    if (!m_open || m_files.empty()) {
        error = ZCB_E_NOT_OPEN;
        return ReadResult::Failed;
    }
    for (std::size_t tries = 0; tries < m_files.size(); ++tries) {
        const std::size_t index = m_next;
        m_next = (m_next + 1) % m_files.size();
        cv::Mat image = Decode(index);
        if (image.empty())
            continue;  // a file that no longer decodes is skipped, the loop goes on
        frame.image = image;
        frame.timestamp = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_epoch).count();
        std::lock_guard<std::mutex> lock(m_currentMutex);
        m_current = m_files[index];
        return ReadResult::Frame;
    }
    error = ZCB_E_SOURCE;
    return ReadResult::Failed;
}

ReadResult MockgrabDevice::CaptureOne(RawFrame& frame, std::chrono::milliseconds timeout, int& error)
{
    return Read(frame, timeout, error);  // decoded images are not shared with a stream: no copy needed
}

int MockgrabDevice::GetParam(const std::string& key, int& value) { return FrameRateParam::Get(m_fps, key, value); }
int MockgrabDevice::SetParam(const std::string& key, int value) { return FrameRateParam::Set(m_fps, key, value); }
int MockgrabDevice::ParamRange(const std::string& key, int& min, int& max) { return FrameRateParam::Range(key, min, max); }

std::string MockgrabDevice::SourceText() const
{
    if (m_path.empty())
        return {};
    return m_isFolder ? "path::" + m_path : m_path;
}

std::string MockgrabDevice::Description() const
{
    std::lock_guard<std::mutex> lock(m_currentMutex);
    return m_current.empty() ? m_path : m_current;
}
