// Media samples and the media time base.
#include "MediaSample.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>

namespace {

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<AvClock> g_clock{nullptr};

}  // namespace

void ResetVideoDescEx(MqVideoDesc* desc, int format, int width, int height, int bitRate, int bitCount)
{
    if (!desc)
        return;
    desc->format = format;
    desc->width = width;
    desc->height = height;
    desc->bitCount = bitCount;
    // Rounds each row up to a multiple of 4 bytes, e.g. width 10 at 24 bits: 10 * 3 = 30, plus 3
    // is 33, masked to 32.
    desc->stride = (width * (bitCount / 8) + 3) & ~3;
    // With the padded stride, e.g. 32 bytes by 5 rows gives 160; mqCreateSample demands exactly
    // this many bytes.
    desc->dataSize = desc->stride * height;
    desc->bitRate = bitRate;
}

MqSample* mqCreateSample(const MqVideoDesc* desc, int descSize, const void* data, int size)
{
    // The byte count must equal the descriptor's dataSize exactly, so a frame with unpadded rows
    // is refused rather than copied short.
    if (!desc || descSize != static_cast<int>(sizeof(MqVideoDesc)) || !data || size <= 0 || size != desc->dataSize)
        return nullptr;
    auto* sample = new (std::nothrow) MqSample;
    if (!sample)
        return nullptr;
    sample->desc = *desc;
    // assign throws on allocation failure; the sample is deleted and null returned, so no
    // exception leaves the C interface and nothing leaks.
    try {
        sample->data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    } catch (const std::bad_alloc&) {
        delete sample;
        return nullptr;
    }
    return sample;
}

int mqSetSampleOptions(MqSample* sample, double timestamp, const void*, const void*)
{
    if (!sample)
        return 0;
    sample->timestamp = timestamp;
    return 1;
}

void mqDestroySample(MqSample* sample) { delete sample; }

double GetAvTime()
{
    // The clock is loaded once, so a SetAvClock(nullptr) on another thread between the test and
    // the call cannot make it call null.
    const AvClock clock = g_clock.load();
    return clock ? clock() : SteadySeconds();
}

void SetAvClock(AvClock clock) { g_clock = clock; }
