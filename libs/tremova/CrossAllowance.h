// How far the cross-correlation's single-precision sums can lie from their exact values, and the bounds of
// its score that follow.
#pragma once

#include "ScoreTerms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include "Intrinsics.h"
#endif

namespace tremova {

/// The walk adds N non-negative integer terms (products of 8-bit values, exact in single precision) in pixel
/// order. Every addition meets an exact value v = s + x, s the float sum so far; v lies within gamma_(N-1) of
/// the exact partial sum, itself at most the total X, so v <= V = X (1 + gamma_(N-1)). Below 2^24 v is an
/// integer a float holds, so the addition is exact; in [2^e, 2^(e+1)) it rounds by at most 2^(e - 24). So
/// the float sum lies within (N - 1) 2^(E - 24) of X, E the exponent of V, and within gamma_(N-1) X (the
/// usual allowance, larger when X sits low in its binade: up to twice this one).
struct CrossAllowance {
    double walk = 0.0;       // gamma_(N-1), lifted for its own rounding
    double walkUp = 0.0;     // 1 + walk, lifted so a product with it bounds V from above
    double additions = 0.0;  // N - 1
    double templ = 0.0;      // the scorer's float sum of t^2

    static constexpr double kLift = 1.0 / 140737488355328.0;  // 2^-47: the roundings of the bounds' own steps
    static constexpr double kDoubleSlack = 1.0 / 1125899906842624.0;  // 2^-50

    CrossAllowance() = default;
    CrossAllowance(int count, double gamma, float templSquares)
        : walk(gamma * (1.0 + kDoubleSlack)), walkUp((1.0 + walk) * (1.0 + kDoubleSlack) * (1.0 + kDoubleSlack)),
          additions(count - 1.0), templ(templSquares)
    {
    }

    /// The largest distance of the float sum from an exact sum of at least 2^24.
    double Of(std::int64_t sum) const
    {
        const double x = static_cast<double>(sum);
        return std::min(x * walk, additions * BinadeFloor(x * walkUp) * kUnitRoundoff);  // x * walkUp positive, normal
    }

    /// Real bounds of fl(P_f / fl(sqrt(fl(Q_f x templ)))), the float sums within the allowances of P and Q
    /// (0 for a sum below 2^24, which the walk forms exactly); Q > 0 and templ > 0. The product and the root
    /// each round once (1 +- u); the quotient's rounding to float is monotone, so rounding these outward
    /// bounds the score.
    void Bounds(std::int64_t products, std::int64_t squares, double productsOff, double squaresOff, double* low,
                double* high) const
    {
        const double u = kUnitRoundoff;
        const double p = static_cast<double>(products);
        const double q = static_cast<double>(squares);
        const double rootHigh = std::sqrt((q + squaresOff) * templ * (1.0 + u)) * (1.0 + u);
        const double rootLow = std::sqrt((q - squaresOff) * templ * (1.0 - u)) * (1.0 - u);
        *low = (p - productsOff) / rootHigh * (1.0 - kLift);
        *high = (p + productsOff) / rootLow * (1.0 + kLift);
    }

#if defined(__x86_64__) || defined(__i386__)
    /// BinadeFloor of eight positive normal values, by their bits.
    __attribute__((target("avx512f"))) static __m512d BinadeFloor8(__m512d v)
    {
        const __m512i binade = _mm512_set1_epi64(static_cast<long long>(0xfff0000000000000ull));
        return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(v), binade));
    }

    /// Of() of eight sums of at least 2^24 in double lanes, its steps in the same order.
    __attribute__((target("avx512f"))) __m512d Of8(__m512d sums) const
    {
        const __m512d binade = _mm512_mul_pd(
            _mm512_mul_pd(_mm512_set1_pd(additions), BinadeFloor8(_mm512_mul_pd(sums, _mm512_set1_pd(walkUp)))),
            _mm512_set1_pd(kUnitRoundoff));
        return _mm512_min_pd(_mm512_mul_pd(sums, _mm512_set1_pd(walk)), binade);
    }

    /// Bounds() of eight windows in double lanes, step for step, so each lane gives the same bits.
    __attribute__((target("avx512f"))) void BoundsInLanes(__m512d products, __m512d squares, __m512d productsOff,
                                                          __m512d squaresOff, __m512d* low, __m512d* high) const
    {
        const __m512d t = _mm512_set1_pd(templ);
        const __m512d up = _mm512_set1_pd(1.0 + kUnitRoundoff);
        const __m512d down = _mm512_set1_pd(1.0 - kUnitRoundoff);
        const __m512d rootHigh =
            _mm512_mul_pd(_mm512_sqrt_pd(_mm512_mul_pd(_mm512_mul_pd(_mm512_add_pd(squares, squaresOff), t), up)), up);
        const __m512d rootLow =
            _mm512_mul_pd(_mm512_sqrt_pd(_mm512_mul_pd(_mm512_mul_pd(_mm512_sub_pd(squares, squaresOff), t), down)), down);
        *low = _mm512_mul_pd(_mm512_div_pd(_mm512_sub_pd(products, productsOff), rootHigh), _mm512_set1_pd(1.0 - kLift));
        *high = _mm512_mul_pd(_mm512_div_pd(_mm512_add_pd(products, productsOff), rootLow), _mm512_set1_pd(1.0 + kLift));
    }

    /// At least Of(sum) / sum for eight sums of at least 2^24 in double lanes, 0 where `exact` is set: with
    /// sum (1 + walk) = m 2^E, m in [1, 2), 2^E / sum is walkUp / m, and the reciprocal estimate is within
    /// 2^-14 of 1 / m (lifted by 2^-12).
    __attribute__((target("avx512f,avx512dq,avx512vl"))) __m512d RelativeOf8(__m512d sums, __mmask8 exact) const
    {
        const __m512d v = _mm512_mul_pd(sums, _mm512_set1_pd(walkUp));
        const __m512d m = _mm512_getmant_pd(v, _MM_MANT_NORM_1_2, _MM_MANT_SIGN_src);
        const __m512d binade = _mm512_mul_pd(_mm512_rcp14_pd(m), _mm512_set1_pd(additions * kUnitRoundoff * walkUp *
                                                                              (1.0 + 1.0 / 4096.0)));
        return _mm512_maskz_mov_pd(static_cast<__mmask8>(~exact), _mm512_min_pd(_mm512_set1_pd(walk), binade));
    }

    /// Bounds() for eight windows from q = P / sqrt(Q templ) in double and the sums' relative allowances rp, rq
    /// (each below 2^-7): root_f / sqrt(Q templ) lies within sqrt((1 +- rq)(1 +- u)) (1 +- u), with
    /// sqrt(1 + x) <= 1 + x / 2, 1 / (1 + y) >= 1 - y, sqrt(1 - x) >= 1 - x / 2 - x^2 / 2 and
    /// 1 / (1 - z) <= 1 + z + 2 z^2 for x, z <= 1 / 2.
    __attribute__((target("avx512f,avx512dq,avx512vl"))) void Bounds8(__m512d q, __m512d rp, __m512d rq, __m512d* low,
                                                                       __m512d* high) const
    {
        const double u = kUnitRoundoff;
        const __m512d one = _mm512_set1_pd(1.0);
        const __m512d half = _mm512_set1_pd(0.5);
        const __m512d halfRq = _mm512_mul_pd(rq, half);
        const __m512d z = _mm512_add_pd(halfRq, _mm512_mul_pd(_mm512_mul_pd(rq, rq), half));
        const __m512d grow = _mm512_add_pd(_mm512_add_pd(one, z), _mm512_mul_pd(_mm512_add_pd(z, z), z));
        const double lowRoot = (1.0 - kLift) / ((1.0 + u / 2.0) * (1.0 + u)) * (1.0 - kDoubleSlack);
        const double highRoot = (1.0 + kLift) / ((1.0 - u / 2.0 - u * u / 2.0) * (1.0 - u)) * (1.0 + kDoubleSlack);
        *low = _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(q, _mm512_sub_pd(one, rp)), _mm512_sub_pd(one, halfRq)),
                             _mm512_set1_pd(lowRoot));
        *high = _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(q, _mm512_add_pd(one, rp)), grow), _mm512_set1_pd(highRoot));
    }
#endif
};

}  // namespace tremova
