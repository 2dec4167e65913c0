// Media samples: one video frame's pixels, their descriptor and time stamp, passed from node to node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// The 28-byte video descriptor of a media object's output: the pixel layout of its samples.
struct MqVideoDesc {
    int format = 0;     ///< the media library's format word (0x8018 at creation)
    int width = 0;
    int height = 0;
    int bitCount = 0;   ///< 8 grey or 24 colour (B, G, R), rows padded to 4 bytes, top down
    int stride = 0;     ///< bytes per row
    int dataSize = 0;   ///< stride x height
    int bitRate = 0;
};
static_assert(sizeof(MqVideoDesc) == 28, "the descriptor's size");

/// Fills a descriptor for frames of a type (8 or 24 bits) and size.
void ResetVideoDescEx(MqVideoDesc* desc, int format, int width, int height, int bitRate, int bitCount = 24);

/// One frame: a copy of its pixels with the descriptor and the time stamp in seconds.
struct MqSample {
    MqVideoDesc desc;
    std::vector<std::uint8_t> data;
    double timestamp = 0.0;
};

extern "C" {
/// A sample holding a copy of `size` bytes of `data`; null when `descSize` is not 28, the size does
/// not match the descriptor or memory runs out.
MqSample* mqCreateSample(const MqVideoDesc* desc, int descSize, const void* data, int size);
/// Sets the time stamp (seconds); the two further arguments are accepted and unused.
int mqSetSampleOptions(MqSample* sample, double timestamp, const void* reserved1, const void* reserved2);
void mqDestroySample(MqSample* sample);
}

/// The media time base: seconds on a steady clock. Tests install their own clock (null restores
/// the steady one). Thread: any.
double GetAvTime();
using AvClock = double (*)();
void SetAvClock(AvClock clock);
