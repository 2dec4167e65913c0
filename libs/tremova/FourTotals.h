// The totals of four vectors' 32-bit lanes at once.
#pragma once

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>

#include "Intrinsics.h"

namespace tremova {

/// totals[0 .. 3] = the sums of a's, b's, c's and d's sixteen lanes, modulo 2^32: halves then quarters of
/// the four side by side, then each quarter's four lanes. Seven shuffles where four reductions one by one
/// take sixteen, which matters where each vector sums only a few products.
__attribute__((target("avx512f"), always_inline)) inline void FourTotalsAvx512(__m512i a, __m512i b, __m512i c, __m512i d,
                                                                           std::int32_t* totals)
{
    const __m512i ab = _mm512_add_epi32(_mm512_shuffle_i64x2(a, b, _MM_SHUFFLE(1, 0, 1, 0)),
                                        _mm512_shuffle_i64x2(a, b, _MM_SHUFFLE(3, 2, 3, 2)));
    const __m512i cd = _mm512_add_epi32(_mm512_shuffle_i64x2(c, d, _MM_SHUFFLE(1, 0, 1, 0)),
                                        _mm512_shuffle_i64x2(c, d, _MM_SHUFFLE(3, 2, 3, 2)));
    const __m512i quarters = _mm512_add_epi32(_mm512_shuffle_i64x2(ab, cd, _MM_SHUFFLE(2, 0, 2, 0)),
                                              _mm512_shuffle_i64x2(ab, cd, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m512i pairs = _mm512_add_epi32(quarters, _mm512_shuffle_epi32(quarters, _MM_PERM_BADC));
    const __m512i ones = _mm512_add_epi32(pairs, _mm512_shuffle_epi32(pairs, _MM_PERM_CDAB));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(totals),
                     _mm512_castsi512_si128(_mm512_permutexvar_epi32(_mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 8, 4, 0), ones)));
}

}  // namespace tremova

#endif
