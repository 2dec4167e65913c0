// The video-file camera: open, read on, end of file and rewinding.
#include "ReelgrabDevice.h"

#include "CameraBridge.h"
#include "FrameRateParam.h"
#include "SourcePath.h"

#include <algorithm>

namespace {

using FrameRateParam::kMaxFps;
using FrameRateParam::kMinFps;
constexpr double kDefaultFps = 25.0;

}  // namespace

std::unique_ptr<CameraDevice> ReelgrabDevice::Create(const char* source, int& error)
{
    if (!source || !*source)
        return std::make_unique<ReelgrabDevice>(std::string());
    const std::string path = ResolveLocalPath(source);
    if (!IsRegularFilePath(path)) {
        error = ZCB_E_SOURCE;
        return nullptr;
    }
    return std::make_unique<ReelgrabDevice>(path);
}

ReelgrabDevice::ReelgrabDevice(std::string path) : m_path(std::move(path)) {}

bool ReelgrabDevice::DeviceString(int index, std::string& text)
{
    if (index != 0)
        return false;
    text = "name=Reelgrab,source=" + m_path;
    return true;
}

int ReelgrabDevice::Rewind()
{
    m_capture.release();
    m_pending = false;
    m_ended = false;
    if (!m_capture.open(m_path, cv::CAP_FFMPEG))
        return ZCB_E_SOURCE;
    if (!m_capture.read(m_frame) || m_frame.empty()) {
        m_capture.release();
        return ZCB_E_SOURCE;
    }
    m_pending = true;
    return ZCB_OK;
}

int ReelgrabDevice::Open(int)
{
    if (m_path.empty())
        return ZCB_E_SOURCE;
    const int code = Rewind();
    if (code != ZCB_OK)
        return code;
    if (!m_formatFixed) {
        m_width = m_frame.cols;
        m_height = m_frame.rows;
        m_depth = m_frame.channels() == 1 ? 8 : 24;
        const double fps = m_capture.get(cv::CAP_PROP_FPS);
        m_fps = fps >= kMinFps && fps <= kMaxFps ? fps : kDefaultFps;
        m_formatFixed = true;
    }
    return ZCB_OK;
}

void ReelgrabDevice::Close()
{
    m_capture.release();
    m_pending = false;
}

int ReelgrabDevice::StartStream(bool)
{
    if (!m_capture.isOpened() && !m_ended)
        return ZCB_E_NOT_OPEN;
    return m_ended ? Rewind() : ZCB_OK;
}

ReadResult ReelgrabDevice::Read(RawFrame& frame, std::chrono::milliseconds, int& error)
{
    if (m_ended)
        return ReadResult::End;
    if (!m_capture.isOpened()) {
        error = ZCB_E_NOT_OPEN;
        return ReadResult::Failed;
    }
    if (!m_pending && (!m_capture.read(m_frame) || m_frame.empty())) {
        m_ended = true;
        m_capture.release();
        return ReadResult::End;
    }
    m_pending = false;
    frame.image = m_frame;
    frame.timestamp = std::max(0.0, m_capture.get(cv::CAP_PROP_POS_MSEC) / 1000.0);
    return ReadResult::Frame;
}

ReadResult ReelgrabDevice::CaptureOne(RawFrame& frame, std::chrono::milliseconds timeout, int& error)
{
    ReadResult result = Read(frame, timeout, error);
    if (result != ReadResult::End)
        return result;
    error = Rewind();  // the grab command keeps stepping: after the last frame comes the first
    return error == ZCB_OK ? Read(frame, timeout, error) : ReadResult::Failed;
}

int ReelgrabDevice::GetParam(const std::string& key, int& value) { return FrameRateParam::Get(m_fps, key, value); }
int ReelgrabDevice::SetParam(const std::string& key, int value) { return FrameRateParam::Set(m_fps, key, value); }
int ReelgrabDevice::ParamRange(const std::string& key, int& min, int& max) { return FrameRateParam::Range(key, min, max); }
