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
#endif

}  // namespace tremova
