// Pixel terms of the scores and the rules that let integer sums stand in for single-precision ones;
// shared by the one-window scorers and the many-window paths.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tremova {

constexpr std::uint64_t kExactFloatLimit = 1u << 24;  // every integer below it is a float
constexpr int kExactRunLimit = 65536;                  // terms up to 65025: run sums below it fit 32 bits
constexpr int kExactCellLimit = 65536;                 // the same for a whole window's sum
constexpr double kUnitRoundoff = 1.0 / 16777216.0;     // 2^-24: one rounding to float moves a value by at most this, relatively

// gamma_k = k u / (1 - k u): the relative error bound of k single-precision roundings in a row.
inline double Gamma(double k)
{
    const double ku = k * kUnitRoundoff;
    return ku / (1.0 - ku);
}

// The exponent E of a positive normal v in [2^E, 2^(E+1)), by its bits; 0 gives -1023.
inline int Exponent(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7ff) - 1023;
}

// 2^e for e in the normal range, by its bits.
inline double Power(int e)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double power = 0.0;
    std::memcpy(&power, &bits, sizeof power);
    return power;
}

// 2^E for a positive normal v in [2^E, 2^(E+1)): the binade a rounding's step comes from.
inline double BinadeFloor(double v) { return Power(Exponent(v)); }

// The float next below or above a finite float, by its bits: no library call on the bounds' paths.
inline float StepDown(float f)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    bits = f > 0.0f ? bits - 1 : (f < 0.0f ? bits + 1 : 0x80000001u);
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline float StepUp(float f) { return -StepDown(-f); }

// Floats just below and above a double: the conversion rounds to nearest, one step outward makes it safe.
inline float FloatBelow(double value)
{
    const float f = static_cast<float>(value);
    return static_cast<double>(f) > value ? StepDown(f) : f;
}

inline float FloatAbove(double value)
{
    const float f = static_cast<float>(value);
    return static_cast<double>(f) < value ? StepUp(f) : f;
}

// Adds integer terms one by one to a float sum, each addition rounded. While the total stays below
// 2^24 every partial sum is exact, so an integer sum gives the same float and may be vectorised.
template <typename Term>
float AddIntegerTerms(float sum, const std::uint8_t* templ, const unsigned char* window, int n, Term term)
{
    if (sum < static_cast<float>(kExactFloatLimit) && n <= kExactRunLimit) {
        std::uint32_t exact = 0;
        for (int k = 0; k < n; ++k) {
            exact += term(templ[k], window[k]);
        }
        if (static_cast<std::uint64_t>(sum) + exact < kExactFloatLimit) {
            return sum + static_cast<float>(exact);
        }
    }
    for (int k = 0; k < n; ++k) {
        sum += static_cast<float>(term(templ[k], window[k]));
    }
    return sum;
}

inline std::uint32_t AbsDiff(std::uint8_t t, unsigned char i)
{
    return static_cast<std::uint32_t>(std::abs(static_cast<int>(t) - static_cast<int>(i)));
}

// Pixel terms as function objects, so that every use inlines. The float forms take exact floats of the
// pixels; their products and differences stay below 2^24 and so are exact too.
struct SqDiff {
    std::uint32_t operator()(std::uint8_t t, unsigned char i) const
    {
        const std::uint32_t d = AbsDiff(t, i);
        return d * d;
    }
#if defined(__SSE2__)
    __m128 operator()(__m128 t, __m128 i) const
    {
        const __m128 d = _mm_sub_ps(t, i);
        return _mm_mul_ps(d, d);
    }
#endif
};
struct Product {
    std::uint32_t operator()(std::uint8_t t, unsigned char i) const { return static_cast<std::uint32_t>(t) * i; }
#if defined(__SSE2__)
    __m128 operator()(__m128 t, __m128 i) const { return _mm_mul_ps(t, i); }
#endif
};
struct ImageSq {
    std::uint32_t operator()(std::uint8_t, unsigned char i) const { return static_cast<std::uint32_t>(i) * i; }
#if defined(__SSE2__)
    __m128 operator()(__m128, __m128 i) const { return _mm_mul_ps(i, i); }
#endif
};
inline std::uint32_t SumBytes(const unsigned char* p, int n)
{
    std::uint32_t sum = 0;
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    for (; k + 16 <= n; k += 16) {
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), zero));
    }
    sum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8)));
#endif
    for (; k < n; ++k) {
        sum += p[k];
    }
    return sum;
}

}  // namespace tremova
