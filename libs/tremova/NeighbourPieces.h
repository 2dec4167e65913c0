// The exact-sum pieces of four neighbouring windows (corners x .. x + 3 of one row) from shared loads.
#pragma once

#if defined(__x86_64__) || defined(__i386__)

#include "ExactSumBounds.h"
#include "FourTotals.h"

#include <cstdint>

#include "Intrinsics.h"

namespace tremova {

namespace neighbour_detail {

// Window c's bytes of a piece from the loads at the first window: within each 16-byte lane, bytes c ..
// c + 15 of the lane and the one above it.
template <int C>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline __m512i
Shifted(__m512i low, __m512i high)
{
    if constexpr (C == 0) {
        (void)high;
        return low;
    } else {
        return _mm512_alignr_epi8(high, low, C);
    }
}

}  // namespace neighbour_detail

/// P of the four windows at window0 .. window0 + 3, as the pieces' own kernel gives it, from one load per
/// run piece and window row instead of four (most of which would cross a cache line): a piece's loads take
/// the three bytes after it, which the fourth window's piece reads anyway, and the windows' bytes are
/// shifted out of them. Past a piece's run the template bytes are 0, so the products need no mask. (Where
/// the kernel sums the bytes too, their masks and sums outweigh the loads spared.)
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) inline void
NeighbourPieceProducts(const ExactSumPiece* pieces, int count, const std::int8_t* templ, const unsigned char* window0,
                       std::int64_t* products)
{
    constexpr int kCells = 4;
    __m512i dot[kCells];
    for (int c = 0; c < kCells; ++c) {
        dot[c] = _mm512_setzero_si512();
    }
    for (int k = 0; k < count; ++k) {
        const ExactSumPiece& piece = pieces[k];
        const __m512i t = _mm512_loadu_si512(templ + 64 * static_cast<std::ptrdiff_t>(k));
        __m512i low;
        __m512i high;
        if (piece.second >= 0) {
            // Runs of up to 32 bytes: each load holds a run and the three bytes after it; its first two
            // lanes go to the low and high halves as the pieces' own kernel sets them.
            const __mmask64 firstLoad = (piece.firstMask << 3) | 7u;
            const __mmask64 secondLoad = (static_cast<std::uint64_t>(piece.secondMask) << 3) | 7u;
            const __m512i a = _mm512_maskz_loadu_epi8(firstLoad, window0 + piece.first);
            const __m512i b = _mm512_maskz_loadu_epi8(secondLoad, window0 + piece.second);
            low = _mm512_shuffle_i64x2(a, b, _MM_SHUFFLE(1, 0, 1, 0));
            high = _mm512_shuffle_i64x2(a, b, _MM_SHUFFLE(2, 1, 2, 1));
        } else {
            // A run of up to 64 bytes and the three after it, past 64 in the second load.
            low = _mm512_maskz_loadu_epi8((piece.firstMask << 3) | 7u, window0 + piece.first);
            const __m512i b = _mm512_maskz_loadu_epi8(piece.firstMask >> 61, window0 + piece.first + 64);
            high = _mm512_alignr_epi32(b, low, 4);
        }
        dot[0] = _mm512_dpbusd_epi32(dot[0], neighbour_detail::Shifted<0>(low, high), t);
        dot[1] = _mm512_dpbusd_epi32(dot[1], neighbour_detail::Shifted<1>(low, high), t);
        dot[2] = _mm512_dpbusd_epi32(dot[2], neighbour_detail::Shifted<2>(low, high), t);
        dot[3] = _mm512_dpbusd_epi32(dot[3], neighbour_detail::Shifted<3>(low, high), t);
    }
    std::int32_t totals[kCells];
    FourTotalsAvx512(dot[0], dot[1], dot[2], dot[3], totals);
    for (int c = 0; c < kCells; ++c) {
        products[c] = totals[c];
    }
}

}  // namespace tremova

#endif
