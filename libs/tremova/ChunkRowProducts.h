// One template row's products with the image bytes of 64 neighbouring windows, for the exact-sum chunks.
#pragma once

#if defined(__x86_64__) || defined(__i386__)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Intrinsics.h"

namespace tremova {

/// Loads of up to 16 groups of four bytes from one shift: the bytes at offset and at offset + 64, each
/// masked to what the groups read and to the bytes available.
struct ChunkRowLoads {
    __mmask64 first;
    __mmask64 second;
};

/// The masks of the loads for `groups` 4-byte groups of a row and the four shifts, in blocks of 16 groups:
/// loads[4 block + shift]. `available` bytes from the row's first byte (at least what the groups read
/// when `masked` is false). Holds at most 8 blocks' loads.
inline void ChunkRowMasks(int groups, int available, bool masked, ChunkRowLoads* loads)
{
    const auto low = [](int bytes) { return bytes >= 64 ? ~0ull : (bytes <= 0 ? 0ull : (1ull << bytes) - 1ull); };
    for (int g0 = 0; g0 < groups; g0 += 16) {
        const int count = std::min(16, groups - g0);
        for (int s = 0; s < 4; ++s) {
            const int left = masked ? available - 4 * g0 - s : 128;
            // Group G reads bytes 4 G .. 4 G + 63 of the two loads side by side.
            loads[g0 / 4 + s] = {low(left), low(std::min(4 * (count - 1), left - 64))};
        }
    }
}

namespace chunk_detail {

#define TREMOVA_CHUNK_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"), always_inline))

template <int G>
TREMOVA_CHUNK_TARGET inline void AddGroup(__m512i& even, __m512i& odd, __m512i first, __m512i second, const std::int32_t* templ)
{
    __m512i bytes = first;
    if constexpr (G > 0) {
        bytes = _mm512_alignr_epi32(second, first, G);
    }
    __m512i& dot = G % 2 == 0 ? even : odd;
    dot = _mm512_dpbusd_epi32(dot, bytes, _mm512_set1_epi32(templ[G]));
}

template <int S, int... G>
TREMOVA_CHUNK_TARGET inline void AddShift(const unsigned char* p, const std::int32_t* templ, const ChunkRowLoads* loads,
                                          __m512i* dot, std::integer_sequence<int, G...>)
{
    const __m512i first = _mm512_maskz_loadu_epi8(loads[S].first, p + S);
    const __m512i second = _mm512_maskz_loadu_epi8(loads[S].second, p + S + 64);
    (AddGroup<G>(dot[2 * S], dot[2 * S + 1], first, second, templ), ...);
}

// The block's Count groups, Count known to the compiler: no test between the products.
template <int Count>
TREMOVA_CHUNK_TARGET inline void AddBlock(const unsigned char* p, const std::int32_t* templ, int count,
                                          const ChunkRowLoads* loads, __m512i* dot)
{
    if (count == Count) {
        const auto groups = std::make_integer_sequence<int, Count>();
        AddShift<0>(p, templ, loads, dot, groups);
        AddShift<1>(p, templ, loads, dot, groups);
        AddShift<2>(p, templ, loads, dot, groups);
        AddShift<3>(p, templ, loads, dot, groups);
    } else if constexpr (Count > 1) {
        AddBlock<Count - 1>(p, templ, count, loads, dot);
    }
}

#undef TREMOVA_CHUNK_TARGET

}  // namespace chunk_detail

/// Adds to dot[2 s], dot[2 s + 1] (s the shift, 0 .. 3) the products of a template row's groups (their
/// four t - 128 in templ[g]) with the bytes at row + 4 g + s: lane j then gathers window 4 j + s's terms.
/// A shift's 16 groups come from two loads and their dword alignments, not 16 loads (most of which would
/// cross a cache line). The two accumulators of a shift take alternate groups, so the additions overlap.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline void
AddChunkRow(const unsigned char* row, const std::int32_t* templ, int groups, const ChunkRowLoads* loads, __m512i* dot)
{
    for (int g0 = 0; g0 < groups; g0 += 16) {
        chunk_detail::AddBlock<16>(row + 4 * g0, templ + g0, std::min(16, groups - g0), loads + g0 / 4, dot);
    }
}

}  // namespace tremova

#endif
