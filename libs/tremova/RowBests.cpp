// Row bests by mark: AVX-512 masked choices, SSE2 selects for floats, bit-mask selects for counts.
#include "RowBests.h"

#include "Intrinsics.h"

#include <cstring>

namespace tremova {

namespace {

template <typename T> T Pick(bool lower, T a, T b) { return lower ? (a < b ? a : b) : (a > b ? a : b); }

// The scalar form, also the tail of the vector ones.
template <typename T>
void PlainBests(const T* row, const std::uint8_t* marks, int x, int n, bool lower, T* exact, T* bound)
{
    for (; x < n; ++x) {
        if (marks[x] == ScoreMatrix<T>::kExact) {
            *exact = Pick(lower, row[x], *exact);
        } else if (marks[x] == ScoreMatrix<T>::kBounds) {
            *bound = Pick(lower, row[x], *bound);
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixty-four marks a load: a stretch that holds no scored cell (most of a large matrix the flood crossed in
// places) reads none of its values.
__attribute__((target("avx512f,avx512bw"))) void WideBests(const float* row, const std::uint8_t* marks, int n,
                                                            bool lower, float* exact, float* bound)
{
    const __m512 none = _mm512_set1_ps(*exact);
    __m512 e = none;
    __m512 b = none;
    const __m512i exactMark = _mm512_set1_epi8(static_cast<char>(ScoreMatrix<float>::kExact));
    const __m512i boundMark = _mm512_set1_epi8(static_cast<char>(ScoreMatrix<float>::kBounds));
    for (int x0 = 0; x0 < n; x0 += 64) {
        const __mmask64 inside = n - x0 >= 64 ? ~0ull : (1ull << (n - x0)) - 1ull;
        const __m512i m = _mm512_maskz_loadu_epi8(inside, marks + x0);
        const std::uint64_t takesE = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(inside, m, exactMark));
        const std::uint64_t takesB = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(inside, m, boundMark));
        if ((takesE | takesB) == 0) {
            continue;
        }
        for (int part = 0; part < 4 && x0 + 16 * part < n; ++part) {
            const __mmask16 takeE = static_cast<__mmask16>(takesE >> (16 * part));
            const __mmask16 takeB = static_cast<__mmask16>(takesB >> (16 * part));
            const __mmask16 take = static_cast<__mmask16>(takeE | takeB);
            if (take == 0) {
                continue;
            }
            const __m512 v = _mm512_maskz_loadu_ps(take, row + x0 + 16 * part);
            if (lower) {
                e = _mm512_mask_min_ps(e, takeE, e, v);
                b = _mm512_mask_min_ps(b, takeB, b, v);
            } else {
                e = _mm512_mask_max_ps(e, takeE, e, v);
                b = _mm512_mask_max_ps(b, takeB, b, v);
            }
        }
    }
    *exact = lower ? _mm512_reduce_min_ps(e) : _mm512_reduce_max_ps(e);
    *bound = lower ? _mm512_reduce_min_ps(b) : _mm512_reduce_max_ps(b);
}

// The same for counts, through unsigned choices.
__attribute__((target("avx512f,avx512bw"))) void WideBests(const std::uint32_t* row, const std::uint8_t* marks,
                                                            int n, bool lower, std::uint32_t* exact,
                                                            std::uint32_t* bound)
{
    const __m512i none = _mm512_set1_epi32(static_cast<int>(*exact));
    __m512i e = none;
    __m512i b = none;
    const __m512i exactMark = _mm512_set1_epi8(static_cast<char>(ScoreMatrix<std::uint32_t>::kExact));
    const __m512i boundMark = _mm512_set1_epi8(static_cast<char>(ScoreMatrix<std::uint32_t>::kBounds));
    for (int x0 = 0; x0 < n; x0 += 64) {
        const __mmask64 inside = n - x0 >= 64 ? ~0ull : (1ull << (n - x0)) - 1ull;
        const __m512i m = _mm512_maskz_loadu_epi8(inside, marks + x0);
        const std::uint64_t takesE = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(inside, m, exactMark));
        const std::uint64_t takesB = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(inside, m, boundMark));
        if ((takesE | takesB) == 0) {
            continue;
        }
        for (int part = 0; part < 4 && x0 + 16 * part < n; ++part) {
            const __mmask16 takeE = static_cast<__mmask16>(takesE >> (16 * part));
            const __mmask16 takeB = static_cast<__mmask16>(takesB >> (16 * part));
            const __mmask16 take = static_cast<__mmask16>(takeE | takeB);
            if (take == 0) {
                continue;
            }
            const __m512i v = _mm512_maskz_loadu_epi32(take, row + x0 + 16 * part);
            if (lower) {
                e = _mm512_mask_min_epu32(e, takeE, e, v);
                b = _mm512_mask_min_epu32(b, takeB, b, v);
            } else {
                e = _mm512_mask_max_epu32(e, takeE, e, v);
                b = _mm512_mask_max_epu32(b, takeB, b, v);
            }
        }
    }
    *exact = lower ? _mm512_reduce_min_epu32(e) : _mm512_reduce_max_epu32(e);
    *bound = lower ? _mm512_reduce_min_epu32(b) : _mm512_reduce_max_epu32(b);
}
#endif

#if defined(__SSE2__)
// All ones in each 32-bit lane whose mark (of four) is `mark`.
__m128i MarkedLanes(const std::uint8_t* marks, __m128i mark)
{
    std::uint32_t four = 0;
    std::memcpy(&four, marks, sizeof four);
    const __m128i flags = _mm_cvtsi32_si128(static_cast<int>(four));
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(flags, flags), _mm_unpacklo_epi8(flags, flags));
    return _mm_cmpeq_epi32(wide, mark);
}
#endif

}  // namespace

void MarkedRowBests(const float* row, const std::uint8_t* marks, int n, bool lower, bool wide, float* exact,
                    float* bound)
{
    const float none = RowBests<float>::None(lower);
    *exact = none;
    *bound = none;
#if defined(__x86_64__) || defined(__i386__)
    if (wide) {
        WideBests(row, marks, n, lower, exact, bound);
        return;
    }
#else
    (void)wide;
#endif
    int x = 0;
#if defined(__SSE2__)
    const __m128 fill = _mm_set1_ps(none);
    const __m128i exactMark = _mm_set1_epi32(0x01010101 * ScoreMatrix<float>::kExact);
    const __m128i boundMark = _mm_set1_epi32(0x01010101 * ScoreMatrix<float>::kBounds);
    __m128 e = fill;
    __m128 b = fill;
    for (; x + 4 <= n; x += 4) {
        const __m128 v = _mm_loadu_ps(row + x);
        const __m128 takeE = _mm_castsi128_ps(MarkedLanes(marks + x, exactMark));
        const __m128 takeB = _mm_castsi128_ps(MarkedLanes(marks + x, boundMark));
        const __m128 ve = _mm_or_ps(_mm_and_ps(takeE, v), _mm_andnot_ps(takeE, fill));
        const __m128 vb = _mm_or_ps(_mm_and_ps(takeB, v), _mm_andnot_ps(takeB, fill));
        e = lower ? _mm_min_ps(e, ve) : _mm_max_ps(e, ve);
        b = lower ? _mm_min_ps(b, vb) : _mm_max_ps(b, vb);
    }
    alignas(16) float lanesE[4];
    alignas(16) float lanesB[4];
    _mm_store_ps(lanesE, e);
    _mm_store_ps(lanesB, b);
    for (int k = 0; k < 4; ++k) {
        *exact = Pick(lower, lanesE[k], *exact);
        *bound = Pick(lower, lanesB[k], *bound);
    }
#endif
    PlainBests(row, marks, x, n, lower, exact, bound);
}

void MarkedRowBests(const std::uint32_t* row, const std::uint8_t* marks, int n, bool lower, bool wide,
                    std::uint32_t* exact, std::uint32_t* bound)
{
    const std::uint32_t none = RowBests<std::uint32_t>::None(lower);
#if defined(__x86_64__) || defined(__i386__)
    if (wide) {
        *exact = none;
        *bound = none;
        WideBests(row, marks, n, lower, exact, bound);
        return;
    }
#else
    (void)wide;
#endif
    std::uint32_t e = none;
    std::uint32_t b = none;
    // Bit-mask selects with the direction chosen outside the loops: the compiler vectorises them.
    if (lower) {
        for (int x = 0; x < n; ++x) {
            const std::uint32_t takeE = 0u - static_cast<std::uint32_t>(marks[x] == ScoreMatrix<std::uint32_t>::kExact);
            const std::uint32_t takeB = 0u - static_cast<std::uint32_t>(marks[x] == ScoreMatrix<std::uint32_t>::kBounds);
            const std::uint32_t ve = (row[x] & takeE) | (none & ~takeE);
            const std::uint32_t vb = (row[x] & takeB) | (none & ~takeB);
            e = ve < e ? ve : e;
            b = vb < b ? vb : b;
        }
    } else {
        for (int x = 0; x < n; ++x) {
            const std::uint32_t takeE = 0u - static_cast<std::uint32_t>(marks[x] == ScoreMatrix<std::uint32_t>::kExact);
            const std::uint32_t takeB = 0u - static_cast<std::uint32_t>(marks[x] == ScoreMatrix<std::uint32_t>::kBounds);
            const std::uint32_t ve = (row[x] & takeE) | (none & ~takeE);
            const std::uint32_t vb = (row[x] & takeB) | (none & ~takeB);
            e = ve > e ? ve : e;
            b = vb > b ? vb : b;
        }
    }
    *exact = e;
    *bound = b;
}

}  // namespace tremova
