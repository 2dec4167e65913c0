// The "framerate" parameter that the paced file modules (image folder, video file) share.
#pragma once

#include <atomic>
#include <string>

namespace FrameRateParam {

constexpr int kMinFps = 1;
constexpr int kMaxFps = 600;

/// Each answers ZCB_E_UNSUPPORTED for any key but "framerate".
int Get(const std::atomic<double>& fps, const std::string& key, int& value);
/// ZCB_E_ARGUMENT, with `fps` unchanged, for a rate outside kMinFps..kMaxFps.
int Set(std::atomic<double>& fps, const std::string& key, int value);
int Range(const std::string& key, int& min, int& max);

}  // namespace FrameRateParam
