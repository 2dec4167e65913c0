// Running sums along the sixteen 32-bit lanes of a vector.
#pragma once

#include "Intrinsics.h"

namespace tremova {

#if defined(__x86_64__) || defined(__i386__)
/// Lane k gets the sum of lanes 0 .. k, modulo 2^32: each lane adds the lanes 1, 2, 4 and 8 before it.
__attribute__((target("avx512f"), always_inline)) inline __m512i LanePrefix(__m512i v)
{
    const __m512i zero = _mm512_setzero_si512();
    v = _mm512_add_epi32(v, _mm512_alignr_epi32(v, zero, 15));  // lane k gets lane k - 1, lanes below 0
    v = _mm512_add_epi32(v, _mm512_alignr_epi32(v, zero, 14));
    v = _mm512_add_epi32(v, _mm512_alignr_epi32(v, zero, 12));
    return _mm512_add_epi32(v, _mm512_alignr_epi32(v, zero, 8));
}

/// Running totals carried from vector to vector, modulo 2^32: lane k gets carry's lanes plus lanes 0 .. k of v,
/// and carry becomes the last lane's total in every lane, for the next vector.
__attribute__((target("avx512f"), always_inline)) inline __m512i CarriedPrefix(__m512i v, __m512i& carry)
{
    const __m512i total = _mm512_add_epi32(LanePrefix(v), carry);
    carry = _mm512_permutexvar_epi32(_mm512_set1_epi32(15), total);
    return total;
}
#endif

}  // namespace tremova
