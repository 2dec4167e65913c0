// Reciprocal square roots of eight double lanes from the estimate instruction and one Newton step: a few
// multiplications where a root and a division of eight lanes would each hold the divider some 12-15 cycles.
#pragma once

#include "Intrinsics.h"

namespace tremova {

#if defined(__x86_64__) || defined(__i386__)
/// 1 / sqrt(x) for normal x > 0, within 2^-27 of itself. The step y + (y / 2)(1 - (x y) y) turns the
/// estimate's relative error e (|e| < 2^-14) into 1.5 e^2 + e^3 / 2 (under 2^-27.4), and its roundings
/// (the product x y, the fused residual and the fused update; halving is exact) add under 2.3 x 2^-53.
__attribute__((target("avx512f"), always_inline)) inline __m512d InverseRoots(__m512d x)
{
    const __m512d y = _mm512_rsqrt14_pd(x);
    const __m512d residual = _mm512_fnmadd_pd(_mm512_mul_pd(x, y), y, _mm512_set1_pd(1.0));
    return _mm512_fmadd_pd(_mm512_mul_pd(y, _mm512_set1_pd(0.5)), residual, y);
}
#endif

}  // namespace tremova
