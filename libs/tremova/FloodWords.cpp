// A flood word's bits through AVX-512 compares.
#include "FloodWords.h"

#include "Intrinsics.h"

namespace tremova {

#if defined(__x86_64__) || defined(__i386__)

__attribute__((target("avx512f,avx512bw"))) std::uint64_t MarkedWordWide(const std::uint8_t* marks, int n)
{
    const __mmask64 take = n >= 64 ? ~0ull : (1ull << n) - 1ull;
    const __m512i bytes = _mm512_maskz_loadu_epi8(take, marks);
    return _mm512_test_epi8_mask(bytes, bytes);
}

__attribute__((target("avx512f,avx512bw"))) std::uint64_t PassWordWide(const float* values, int n, float candidate,
                                                                       bool lower)
{
    const __m512 c = _mm512_set1_ps(candidate);
    std::uint64_t bits = 0;
    for (int q = 0; q < 4 && 16 * q < n; ++q) {
        const int left = n - 16 * q;
        const auto take = static_cast<__mmask16>(left >= 16 ? 0xffffu : (1u << left) - 1u);
        const __m512 v = _mm512_maskz_loadu_ps(take, values + 16 * q);
        // Ordered compares: a NaN passes neither way, as the plain comparisons give.
        const __mmask16 pass = lower ? _mm512_mask_cmp_ps_mask(take, v, c, _CMP_LE_OQ)
                                     : _mm512_mask_cmp_ps_mask(take, v, c, _CMP_GE_OQ);
        bits |= static_cast<std::uint64_t>(pass) << (16 * q);
    }
    return bits;
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) int SettleWide(const float* lo, const float* hi, int n,
                                                                    float candidate, bool lower, float* value,
                                                                    std::uint8_t* bounded, int* open)
{
    const __m512 c = _mm512_set1_ps(candidate);
    const int passing = lower ? _CMP_LE_OQ : _CMP_GE_OQ;
    __m512i index = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    int kept = 0;
    for (int k = 0; k < n; k += 16) {
        const int left = n - k;
        const auto take = static_cast<__mmask16>(left >= 16 ? 0xffffu : (1u << left) - 1u);
        const __m512 low = _mm512_maskz_loadu_ps(take, lo + k);
        const __m512 high = _mm512_maskz_loadu_ps(take, hi + k);
        const __m512 best = lower ? low : high;
        const __m512 other = lower ? high : low;
        const __mmask16 exact = _mm512_cmp_ps_mask(low, high, _CMP_EQ_OQ);
        const __mmask16 bestPasses = passing == _CMP_LE_OQ ? _mm512_cmp_ps_mask(best, c, _CMP_LE_OQ)
                                                           : _mm512_cmp_ps_mask(best, c, _CMP_GE_OQ);
        const __mmask16 otherPasses = passing == _CMP_LE_OQ ? _mm512_cmp_ps_mask(other, c, _CMP_LE_OQ)
                                                            : _mm512_cmp_ps_mask(other, c, _CMP_GE_OQ);
        const auto side = static_cast<__mmask16>(~(bestPasses ^ otherPasses));
        _mm512_mask_storeu_ps(value + k, take, best);
        const __m128i flags = _mm_maskz_mov_epi8(static_cast<__mmask16>(~exact & side), _mm_set1_epi8(1));
        _mm_mask_storeu_epi8(bounded + k, take, flags);
        const auto stays = static_cast<__mmask16>(~(exact | side) & take);
        _mm512_mask_compressstoreu_epi32(open + kept, stays, index);
        kept += __builtin_popcount(stays);
        index = _mm512_add_epi32(index, _mm512_set1_epi32(16));
    }
    return kept;
}

#else

int SettleWide(const float*, const float*, int, float, bool, float*, std::uint8_t*, int*) { return 0; }

std::uint64_t MarkedWordWide(const std::uint8_t*, int) { return 0; }
std::uint64_t PassWordWide(const float*, int, float, bool) { return 0; }

#endif

}  // namespace tremova
