// The bound flags of a word's cells as they come back packed from an evaluation, turned into bits.
#pragma once

#include "Intrinsics.h"

#include <cstdint>

namespace tremova {

#if defined(__x86_64__) || defined(__i386__)

/// bounded[j] for the j-th set bit of cells, read in one masked load and moved to its cell by a bit deposit:
/// bit i of the result is set where cell i of the word is a bound.
__attribute__((target("avx512f,avx512bw,popcnt,bmi2"), always_inline)) inline std::uint64_t
FlagsOfPacked(std::uint64_t cells, const std::uint8_t* bounded)
{
    const int count = __builtin_popcountll(cells);
    const __m512i flags = _mm512_maskz_loadu_epi8(count >= 64 ? ~0ull : (1ull << count) - 1ull, bounded);
    return _pdep_u64(_cvtmask64_u64(_mm512_test_epi8_mask(flags, flags)), cells);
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

/// True where some word of words[lo .. hi - 1] holds a cell.
inline bool AnyHeld(const std::uint64_t* words, int lo, int hi)
{
    std::uint64_t any = 0;
    for (int w = lo; w < hi; ++w) {
        any |= words[w];
    }
    return any != 0;
}

/// fn(w) for each w = lo .. hi - 1, rising, where words[w] holds a cell, sixty-four words to a HeldWords.
/// A lambda takes no target from the function around it: one using intrinsics names its own.
template <typename Fn>
__attribute__((always_inline)) inline void ForEachHeldWord(const std::uint64_t* words, int lo, int hi, Fn&& fn)
{
    for (int from = lo; from < hi; from += 64) {
        for (std::uint64_t held = HeldWords(words, from, hi - from < 64 ? hi : from + 64); held != 0; held &= held - 1) {
            fn(from + __builtin_ctzll(held));
        }
    }
}

}  // namespace tremova
