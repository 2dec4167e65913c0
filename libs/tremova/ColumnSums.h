// Column sums of image pixels and of their squares carried down an image a row at a time.
#pragma once

#include <cstdint>

#include "Intrinsics.h"

namespace tremova {

/// Moves the column sums down a row: adds row `in`, takes row `out` away, in one pass (the unsigned sums
/// wrap alike both ways, exact in the end). Inlined into each caller's portable and vector forms.
__attribute__((always_inline)) inline void SlideColumnsBody(const unsigned char* __restrict in,
                                                            const unsigned char* __restrict out, int n,
                                                            std::uint32_t* __restrict sums,
                                                            std::uint32_t* __restrict squares)
{
    for (int x = 0; x < n; ++x) {
        const std::uint32_t a = in[x];
        const std::uint32_t b = out[x];
        sums[x] += a - b;
        squares[x] += a * a - b * b;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// v * v of lanes below 2^16: the high word is 0, so the pair product is the square alone. One multiply of
// one issue where the 32-bit product takes two on Intel cores.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i SquareLanes(__m512i v)
{
    return _mm512_madd_epi16(v, v);
}

// Sixteen columns from x of one row as 32-bit lanes; the lanes of `lanes` only, the others 0 and unread.
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline __m512i ColumnBytes(const unsigned char* p,
                                                                                            __mmask16 lanes)
{
    return _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(lanes, p));
}

// Sixteen columns of the sums from x: the row's bytes a (and b taken away) with their squares, in the lanes.
template <bool kMasked>
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline void AddLanes(__m512i a, __m512i b,
                                                                                      __mmask16 lanes,
                                                                                      std::uint32_t* sums,
                                                                                      std::uint32_t* squares)
{
    const __m512i s = kMasked ? _mm512_maskz_loadu_epi32(lanes, sums) : _mm512_loadu_si512(sums);
    const __m512i q = kMasked ? _mm512_maskz_loadu_epi32(lanes, squares) : _mm512_loadu_si512(squares);
    const __m512i sum = _mm512_add_epi32(s, _mm512_sub_epi32(a, b));
    const __m512i square = _mm512_add_epi32(q, _mm512_sub_epi32(SquareLanes(a), SquareLanes(b)));
    if (kMasked) {
        _mm512_mask_storeu_epi32(sums, lanes, sum);
        _mm512_mask_storeu_epi32(squares, lanes, square);
    } else {
        _mm512_storeu_si512(sums, sum);
        _mm512_storeu_si512(squares, square);
    }
}

/// SlideColumnsBody through AVX-512, sixteen columns a step, the same sums.
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline void SlideColumnsWide(
    const unsigned char* in, const unsigned char* out, int n, std::uint32_t* sums, std::uint32_t* squares)
{
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i a = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)));
        const __m512i b = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x)));
        AddLanes<false>(a, b, 0xffff, sums + x, squares + x);
    }
    if (x < n) {
        const auto lanes = static_cast<__mmask16>((1u << (n - x)) - 1);
        AddLanes<true>(ColumnBytes(in + x, lanes), ColumnBytes(out + x, lanes), lanes, sums + x, squares + x);
    }
}

/// Adds one row's bytes and squares to the column sums through AVX-512, sixteen columns a step.
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline void AddColumnsWide(
    const unsigned char* p, int n, std::uint32_t* sums, std::uint32_t* squares)
{
    const __m512i zero = _mm512_setzero_si512();
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i a = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)));
        AddLanes<false>(a, zero, 0xffff, sums + x, squares + x);
    }
    if (x < n) {
        const auto lanes = static_cast<__mmask16>((1u << (n - x)) - 1);
        AddLanes<true>(ColumnBytes(p + x, lanes), zero, lanes, sums + x, squares + x);
    }
}
#endif

}  // namespace tremova
