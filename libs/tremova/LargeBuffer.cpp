// The blocks a thread keeps from one search's image-sized buffers for the next.
#include "LargeBuffer.h"

#include <cstdlib>

namespace tremova {

namespace {

// A search holds a few image-sized buffers at once (the score matrix's values and marks, a plane or two)
// and the exact products' 2 MiB chunks (TileProducts: ten for a camera image with a 32-pixel template), so
// some sixteen blocks cover the next search of the same size; fewer, and the chunks push the matrices out.
// The bytes kept stay bounded: a camera image's buffers, not every size a thread ever searched.
constexpr int kKeptBlocks = 16;
// The four largest buffers of a 5-megapixel search come to well under this.
constexpr std::size_t kKeptBytes = std::size_t{128} << 20;

struct KeptBlocks {
    void* block[kKeptBlocks] = {};
    std::size_t bytes[kKeptBlocks] = {};
    std::size_t total = 0;

    ~KeptBlocks()
    {
        for (void* b : block) {
            std::free(b);
        }
    }
};

thread_local KeptBlocks t_kept;

}  // namespace

void* TakeKeptLargeBlock(std::size_t bytes)
{
    KeptBlocks& kept = t_kept;
    for (int i = 0; i < kKeptBlocks; ++i) {
        if (kept.block[i] && kept.bytes[i] == bytes) {
            void* b = kept.block[i];
            kept.block[i] = nullptr;
            kept.total -= bytes;
            return b;
        }
    }
    return nullptr;
}

bool KeepLargeBlock(void* block, std::size_t bytes)
{
    KeptBlocks& kept = t_kept;
    if (bytes > kKeptBytes) {
        return false;
    }
    int slot = -1;
    for (int i = 0; i < kKeptBlocks; ++i) {
        if (!kept.block[i]) {
            slot = i;
            break;
        }
    }
    // No free slot, or past the bytes kept: earlier blocks make room, from the first slot on.
    for (int i = 0; i < kKeptBlocks && (slot < 0 || kept.total + bytes > kKeptBytes); ++i) {
        if (kept.block[i]) {
            std::free(kept.block[i]);
            kept.block[i] = nullptr;
            kept.total -= kept.bytes[i];
            slot = slot < 0 ? i : slot;
        }
    }
    kept.block[slot] = block;
    kept.bytes[slot] = bytes;
    kept.total += bytes;
    return true;
}

}  // namespace tremova
