// The bound flags of a word's cells as they come back packed from an evaluation, turned into bits.
#pragma once

#include "Intrinsics.h"

#include <cstdint>

namespace tremova {

#if defined(__x86_64__) || defined(__i386__)

struct PackedFlags {
    std::uint64_t packed;     // bit j: the j-th cell of the word is a bound
    std::uint64_t deposited;  // the same bits at their cells' places in the word
};

/// bounded[j] for the j-th set bit of cells, read in one masked load and moved to its cell by a bit deposit.
__attribute__((target("avx512f,avx512bw,popcnt,bmi2"), always_inline)) inline PackedFlags
FlagsOfPacked(std::uint64_t cells, const std::uint8_t* bounded)
{
    const int count = __builtin_popcountll(cells);
    const __m512i flags = _mm512_maskz_loadu_epi8(count >= 64 ? ~0ull : (1ull << count) - 1ull, bounded);
    const std::uint64_t packed = _cvtmask64_u64(_mm512_test_epi8_mask(flags, flags));
    return {packed, _pdep_u64(packed, cells)};
}

#endif

/// Bit w - from set where words[w] holds a cell, for w = from .. to - 1 (at most 64 words), found without
/// branches: sparse floods leave about every other word of a row empty, in no pattern a branch could follow.
inline std::uint64_t HeldWords(const std::uint64_t* words, int from, int to)
{
    std::uint64_t held = 0;
    for (int w = from; w < to; ++w) {
        held |= static_cast<std::uint64_t>(words[w] != 0) << (w - from);
    }
    return held;
}

}  // namespace tremova
