// The shared "framerate" parameter of the paced modules.
#include "FrameRateParam.h"

#include "CameraBridge.h"

namespace FrameRateParam {
namespace {
bool IsFrameRate(const std::string& key) { return key == "framerate"; }
}  // namespace

int Get(const std::atomic<double>& fps, const std::string& key, int& value)
{
    if (!IsFrameRate(key))
        return ZCB_E_UNSUPPORTED;
    // Rounds half up for the non-negative rates kept here, e.g. 29.97 gives 30 and 12.4 gives 12.
    value = static_cast<int>(fps.load() + 0.5);
    return ZCB_OK;
}

int Set(std::atomic<double>& fps, const std::string& key, int value)
{
    if (!IsFrameRate(key))
        return ZCB_E_UNSUPPORTED;
    // The check comes before the store, so a rejected value (0, or 601) leaves the stored rate as
    // it was.
    if (value < kMinFps || value > kMaxFps)
        return ZCB_E_ARGUMENT;
    // The int becomes a double and is stored atomically, so a reader on another thread sees either
    // the old rate or the new one.
    fps = value;
    return ZCB_OK;
}

int Range(const std::string& key, int& min, int& max)
{
    if (!IsFrameRate(key))
        return ZCB_E_UNSUPPORTED;
    min = kMinFps;
    max = kMaxFps;
    return ZCB_OK;
}

}  // namespace FrameRateParam
