// A bound tier's settling through AVX-512 compares and compressing stores, compiled for that level alone.
#include "BoundSides.h"

#include "Intrinsics.h"

namespace tremova {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Each pass takes sixteen cells, with loads and stores masked to the cells below n, so the buffers
// need hold only n entries. With kLower a bound passes when it is at most candidate; otherwise it
// passes when it is at least candidate.
template <bool kLower>
__attribute__((target("avx512f,avx512bw,avx512vl"))) std::size_t Settle(const float* low, const float* high, std::size_t n,
                                                                       float candidate, float* value,
                                                                       std::uint8_t* bounded, int* open)
{
    constexpr int kPasses = kLower ? _CMP_LE_OQ : _CMP_GE_OQ;
    const __m512 threshold = _mm512_set1_ps(candidate);
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; k += 16) {
        const std::size_t left = n - k < 16 ? n - k : 16;
        // A last chunk of 5 cells gives the mask 0b11111; with 16 left, 1u << 16 less one is
        // 0xffff, all lanes.
        const auto cells = static_cast<__mmask16>((1u << left) - 1u);
        const __m512 lo = _mm512_maskz_loadu_ps(cells, low + k);
        const __m512 hi = _mm512_maskz_loadu_ps(cells, high + k);
        const __m512 best = kLower ? lo : hi;
        const __m512 other = kLower ? hi : lo;
        const __mmask16 exact = _mm512_cmp_ps_mask(lo, hi, _CMP_EQ_OQ);
        // Both bounds lie on one side when both pass or both fail, which makes the xor of the two
        // compare masks zero. Cells with lo equal to hi are neither settled nor open, so bounded
        // stays 0 for them.
        const __mmask16 side = static_cast<__mmask16>(
            ~(_mm512_cmp_ps_mask(best, threshold, kPasses) ^ _mm512_cmp_ps_mask(other, threshold, kPasses)));
        const auto settled = static_cast<__mmask16>(~exact & side & cells);
        const auto straddle = static_cast<__mmask16>(~(exact | side) & cells);
        _mm512_mask_storeu_ps(value + k, cells, best);
        _mm_mask_storeu_epi8(bounded + k, cells, _mm_maskz_mov_epi8(settled, _mm_set1_epi8(1)));
        // Lane numbers plus k give cell indices. The compressing store packs those of straddling
        // cells side by side at open + kept in increasing order, and kept then grows by their
        // popcount.
        _mm512_mask_compressstoreu_epi32(open + kept, straddle,
                                         _mm512_add_epi32(lanes, _mm512_set1_epi32(static_cast<int>(k))));
        kept += static_cast<std::size_t>(__builtin_popcount(straddle));
    }
    return kept;
}

}  // namespace

std::size_t SettleSidesAvx512(const float* low, const float* high, std::size_t n, float candidate, bool lower,
                              float* value, std::uint8_t* bounded, int* open)
{
    return lower ? Settle<true>(low, high, n, candidate, value, bounded, open)
                 : Settle<false>(low, high, n, candidate, value, bounded, open);
}

#else

// Without x86 no cell is settled here and nothing is written; the count returned is zero.
std::size_t SettleSidesAvx512(const float*, const float*, std::size_t, float, bool, float*, std::uint8_t*, int*)
{
    return 0;
}

#endif

}  // namespace tremova
