// The record behind a ZkImage handle; only the image layer's own files see it.
#pragma once

#include <cstdint>
#include <vector>

struct ZkImageRec {
    int type = 0;
    int width = 0;
    int height = 0;
    int stride = 0;                     // bytes per row, a multiple of 4
    std::vector<std::uint8_t> pixels;   // stride * height bytes, top row first
};
