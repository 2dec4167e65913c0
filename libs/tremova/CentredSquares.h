// Double sums of a covariance template's squared deviations and of their roundings, for the bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Intrinsics.h"
#include "VectorLevel.h"

namespace tremova {

/// Adds sum e_k^2 and sum eta_k^2 over k = 0 .. n - 1 to *squares and *etaSquares, eta_k = e_k - (t_k - mean)
/// (exact in double, as is each square of a float). Four sums side by side, so the additions do not wait on
/// each other: any order of non-negative terms stays within (n - 1) 2^-53 of the sum.
inline void AddCentredSquares(const float* e, const std::uint8_t* t, int n, double mean, double* squares,
                              double* etaSquares)
{
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        for (int j = 0; j < 4; ++j) {
            const double ek = e[k + j];
            const double eta = ek - (static_cast<double>(t[k + j]) - mean);
            s[j] += ek * ek;
            q[j] += eta * eta;
        }
    }
    for (; k < n; ++k) {
        const double ek = e[k];
        const double eta = ek - (static_cast<double>(t[k]) - mean);
        s[0] += ek * ek;
        q[0] += eta * eta;
    }
    *squares += (s[0] + s[1]) + (s[2] + s[3]);
    *etaSquares += (q[0] + q[1]) + (q[2] + q[3]);
}

#if defined(__x86_64__) || defined(__i386__)

/// AddCentredSquares with its four sums in the lanes of one vector: the same additions in the same order.
/// Only where the processor has AVX2.
__attribute__((target("avx2"))) inline void AddCentredSquaresAvx2(const float* e, const std::uint8_t* t, int n,
                                                                  double mean, double* squares, double* etaSquares)
{
    __m256d s = _mm256_setzero_pd();
    __m256d q = _mm256_setzero_pd();
    const __m256d m = _mm256_set1_pd(mean);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        std::int32_t four = 0;
        std::memcpy(&four, t + k, sizeof four);
        const __m256d ek = _mm256_cvtps_pd(_mm_loadu_ps(e + k));
        const __m256d tk = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
        const __m256d eta = _mm256_sub_pd(ek, _mm256_sub_pd(tk, m));
        s = _mm256_add_pd(s, _mm256_mul_pd(ek, ek));
        q = _mm256_add_pd(q, _mm256_mul_pd(eta, eta));
    }
    alignas(32) double sl[4];
    alignas(32) double ql[4];
    _mm256_store_pd(sl, s);
    _mm256_store_pd(ql, q);
    for (; k < n; ++k) {
        const double ek = e[k];
        const double eta = ek - (static_cast<double>(t[k]) - mean);
        sl[0] += ek * ek;
        ql[0] += eta * eta;
    }
    *squares += (sl[0] + sl[1]) + (sl[2] + sl[3]);
    *etaSquares += (ql[0] + ql[1]) + (ql[2] + ql[3]);
}

#endif

/// AddCentredSquares through the vector lanes where the level has them: the same sums either way.
inline void AddCentredSquaresAt(VectorLevel level, const float* e, const std::uint8_t* t, int n, double mean,
                                double* squares, double* etaSquares)
{
#if defined(__x86_64__) || defined(__i386__)
    if (level != VectorLevel::Portable) {
        AddCentredSquaresAvx2(e, t, n, mean, squares, etaSquares);
        return;
    }
#else
    (void)level;
#endif
    AddCentredSquares(e, t, n, mean, squares, etaSquares);
}

}  // namespace tremova
