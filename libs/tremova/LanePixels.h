// Walks the pixels of eight windows' rows in step, handing each pixel index's eight values over at once.
#pragma once

#include <emmintrin.h>

namespace tremova {

/// For p = 0 .. n - 1 in order, calls step(p, lanes) with rows[k][p] of the eight lanes as 16-bit
/// integers. Each lane's values still come in pixel order, so sums kept per lane add exactly as a walk
/// over that window alone would; only the eight walks are interleaved. 16 pixels of eight rows at a
/// time are transposed with SSE2 unpack instructions (every x86-64 processor has SSE2).
template <typename Step>
__attribute__((always_inline)) inline void ForEachLanePixel16(const unsigned char* const* rows, int n, Step step)
{
    const __m128i zero = _mm_setzero_si128();
    bool adjacent = true;  // windows at x, x + 1, ..., x + 7 of one row: pixel p of all eight in one load
    for (int k = 1; k < 8; ++k) {
        adjacent = adjacent && rows[k] == rows[0] + k;
    }
    if (adjacent) {
        for (int p = 0; p < n; ++p) {
            step(p, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[0] + p)), zero));
        }
        return;
    }
    int p = 0;
    for (; p + 16 <= n; p += 16) {
        // Transpose first, then hand over: the sums of the caller stay in registers through the hand-over.
        __m128i lanes[16];
        for (int half = 0; half < 2; ++half) {
            __m128i a[8];
            for (int k = 0; k < 8; ++k) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + p));
                a[k] = half == 0 ? _mm_unpacklo_epi8(bytes, zero) : _mm_unpackhi_epi8(bytes, zero);
            }
            // 8 x 8 transpose of 16-bit values: a[k][j] -> lanes[8 * half + j][k].
            const __m128i b0 = _mm_unpacklo_epi16(a[0], a[1]), b1 = _mm_unpackhi_epi16(a[0], a[1]);
            const __m128i b2 = _mm_unpacklo_epi16(a[2], a[3]), b3 = _mm_unpackhi_epi16(a[2], a[3]);
            const __m128i b4 = _mm_unpacklo_epi16(a[4], a[5]), b5 = _mm_unpackhi_epi16(a[4], a[5]);
            const __m128i b6 = _mm_unpacklo_epi16(a[6], a[7]), b7 = _mm_unpackhi_epi16(a[6], a[7]);
            const __m128i c0 = _mm_unpacklo_epi32(b0, b2), c1 = _mm_unpackhi_epi32(b0, b2);
            const __m128i c2 = _mm_unpacklo_epi32(b1, b3), c3 = _mm_unpackhi_epi32(b1, b3);
            const __m128i c4 = _mm_unpacklo_epi32(b4, b6), c5 = _mm_unpackhi_epi32(b4, b6);
            const __m128i c6 = _mm_unpacklo_epi32(b5, b7), c7 = _mm_unpackhi_epi32(b5, b7);
            __m128i* out = lanes + 8 * half;
            out[0] = _mm_unpacklo_epi64(c0, c4);
            out[1] = _mm_unpackhi_epi64(c0, c4);
            out[2] = _mm_unpacklo_epi64(c1, c5);
            out[3] = _mm_unpackhi_epi64(c1, c5);
            out[4] = _mm_unpacklo_epi64(c2, c6);
            out[5] = _mm_unpackhi_epi64(c2, c6);
            out[6] = _mm_unpacklo_epi64(c3, c7);
            out[7] = _mm_unpackhi_epi64(c3, c7);
        }
        for (int j = 0; j < 16; ++j) {
            step(p + j, lanes[j]);
        }
    }
    for (; p < n; ++p) {
        step(p, _mm_setr_epi16(rows[0][p], rows[1][p], rows[2][p], rows[3][p], rows[4][p], rows[5][p], rows[6][p],
                               rows[7][p]));
    }
}

/// ForEachLanePixel16 with the values as exact floats: lanes 0-3 in lo, 4-7 in hi.
template <typename Step>
__attribute__((always_inline)) inline void ForEachLanePixel(const unsigned char* const* rows, int n, Step step)
{
    const __m128i zero = _mm_setzero_si128();
    ForEachLanePixel16(rows, n, [&](int p, __m128i lanes) {
        step(p, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lanes, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(lanes, zero)));
    });
}

}  // namespace tremova
