// Row bests by mark: AVX-512 masked choices, SSE2 selects for floats, bit-mask selects for counts.
#include "RowBests.h"

#include "Intrinsics.h"

#include <cstring>

namespace tremova {

namespace {

// Ties return b. Because the two values are equal, which one is kept does not change the result.
template <typename T> T Pick(bool lower, T a, T b) { return lower ? (a < b ? a : b) : (a > b ? a : b); }

// The scalar form, also the tail of the vector ones.
template <typename T>
void PlainBests(const T* row, const std::uint8_t* marks, int x, int n, bool lower, T* exact, T* bound)
{
    // Starts at the x the vector paths stopped at, so each cell is taken once. Marks other than
    // kExact and kBounds are skipped.
    for (; x < n; ++x) {
        if (marks[x] == ScoreMatrix<T>::kExact) {
            *exact = Pick(lower, row[x], *exact);
        } else if (marks[x] == ScoreMatrix<T>::kBounds) {
            *bound = Pick(lower, row[x], *bound);
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define TREMOVA_WIDE __attribute__((target("avx512f,avx512bw")))

// The lanes the wide bests choose in: floats, or counts through unsigned choices.
struct FloatLanes {
    using Vector = __m512;
    TREMOVA_WIDE static Vector Fill(float v) { return _mm512_set1_ps(v); }
    TREMOVA_WIDE static Vector Load(__mmask16 take, const float* p) { return _mm512_maskz_loadu_ps(take, p); }
    // Lanes outside `take` keep a's value, so unmarked cells never replace a best.
    TREMOVA_WIDE static Vector Choose(bool lower, Vector a, __mmask16 take, Vector v)
    {
        return lower ? _mm512_mask_min_ps(a, take, a, v) : _mm512_mask_max_ps(a, take, a, v);
    }
    TREMOVA_WIDE static float Reduce(bool lower, Vector a) { return lower ? _mm512_reduce_min_ps(a) : _mm512_reduce_max_ps(a); }
};
// Counts compare as unsigned 32-bit values (epu32). Fill's cast to int only passes the bit
// pattern, so values of 2^31 and above still order correctly.
struct CountLanes {
    using Vector = __m512i;
    TREMOVA_WIDE static Vector Fill(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    TREMOVA_WIDE static Vector Load(__mmask16 take, const std::uint32_t* p) { return _mm512_maskz_loadu_epi32(take, p); }
    TREMOVA_WIDE static Vector Choose(bool lower, Vector a, __mmask16 take, Vector v)
    {
        return lower ? _mm512_mask_min_epu32(a, take, a, v) : _mm512_mask_max_epu32(a, take, a, v);
    }
    TREMOVA_WIDE static std::uint32_t Reduce(bool lower, Vector a)
    {
        return lower ? _mm512_reduce_min_epu32(a) : _mm512_reduce_max_epu32(a);
    }
};

// Sixty-four marks a load: a stretch that holds no scored cell (most of a large matrix the flood crossed in
// places) reads none of its values. Each quarter of the 64 cells keeps its own choices, so that the choices of
// a row do not wait on one another.
template <typename Lanes, typename T>
TREMOVA_WIDE void WideBestsOf(const T* row, const std::uint8_t* marks, int n, bool lower, T* exact, T* bound)
{
    // Both sets of accumulators start from *exact. Callers must store the identity there first,
    // and both MarkedRowBests overloads do.
    const typename Lanes::Vector none = Lanes::Fill(*exact);
    typename Lanes::Vector e[4] = {none, none, none, none};
    typename Lanes::Vector b[4] = {none, none, none, none};
    const __m512i exactMark = _mm512_set1_epi8(static_cast<char>(ScoreMatrix<T>::kExact));
    const __m512i boundMark = _mm512_set1_epi8(static_cast<char>(ScoreMatrix<T>::kBounds));
    for (int x0 = 0; x0 < n; x0 += 64) {
        // This masks the tail of the row. For n = 100 and x0 = 64, 36 cells remain, giving the low
        // 36 bits. The full case uses ~0 and avoids shifting by 64.
        const __mmask64 inside = n - x0 >= 64 ? ~0ull : (1ull << (n - x0)) - 1ull;
        const __m512i m = _mm512_maskz_loadu_epi8(inside, marks + x0);
        // Comparing only inside the mask keeps the zero bytes loaded past n from matching either
        // mark.
        const std::uint64_t takesE = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(inside, m, exactMark));
        const std::uint64_t takesB = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(inside, m, boundMark));
        // A block of 64 cells with neither mark loads no values at all.
        if ((takesE | takesB) == 0) {
            continue;
        }
        for (int part = 0; part < 4; ++part) {
            // The shift and truncation take bits 16·part to 16·part+15. For part 2 these are cells
            // x0+32 to x0+47.
            const __mmask16 takeE = static_cast<__mmask16>(takesE >> (16 * part));
            const __mmask16 takeB = static_cast<__mmask16>(takesB >> (16 * part));
            // Masked lanes past n read nothing.
            const typename Lanes::Vector v = Lanes::Load(static_cast<__mmask16>(takeE | takeB), row + x0 + 16 * part);
            e[part] = Lanes::Choose(lower, e[part], takeE, v);
            b[part] = Lanes::Choose(lower, b[part], takeB, v);
        }
    }
    // The full mask folds every lane of the other three quarters into quarter 0 before the final
    // reduction.
    for (int part = 1; part < 4; ++part) {
        e[0] = Lanes::Choose(lower, e[0], 0xFFFF, e[part]);
        b[0] = Lanes::Choose(lower, b[0], 0xFFFF, b[part]);
    }
    *exact = Lanes::Reduce(lower, e[0]);
    *bound = Lanes::Reduce(lower, b[0]);
}

TREMOVA_WIDE void WideBests(const float* row, const std::uint8_t* marks, int n, bool lower, float* exact, float* bound)
{
    WideBestsOf<FloatLanes>(row, marks, n, lower, exact, bound);
}
TREMOVA_WIDE void WideBests(const std::uint32_t* row, const std::uint8_t* marks, int n, bool lower,
                            std::uint32_t* exact, std::uint32_t* bound)
{
    WideBestsOf<CountLanes>(row, marks, n, lower, exact, bound);
}

#undef TREMOVA_WIDE
#endif

#if defined(__SSE2__)
// All ones in each 32-bit lane whose mark (of four) is `mark`.
__m128i MarkedLanes(const std::uint8_t* marks, __m128i mark)
{
    // memcpy reads four mark bytes with no alignment or aliasing requirement.
    std::uint32_t four = 0;
    std::memcpy(&four, marks, sizeof four);
    const __m128i flags = _mm_cvtsi32_si128(static_cast<int>(four));
    // Each mark byte is spread across its whole 32-bit lane. Marks 01 02 00 01 give lanes
    // 0x01010101, 0x02020202, 0 and 0x01010101, so one 32-bit compare against the mark replicated
    // into four bytes tests each cell.
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(flags, flags), _mm_unpacklo_epi8(flags, flags));
    return _mm_cmpeq_epi32(wide, mark);
}
#endif

}  // namespace

void MarkedRowBests(const float* row, const std::uint8_t* marks, int n, bool lower, bool wide, float* exact,
                    float* bound)
{
    // Both outputs hold the identity before either path runs. The wide path reads *exact as its
    // starting fill, and the SSE fold and scalar tail build on these values.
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
    // x is shared by the SSE loop and the scalar tail. Without SSE2 it stays 0 and the whole row
    // goes through PlainBests.
    int x = 0;
#if defined(__SSE2__)
    const __m128 fill = _mm_set1_ps(none);
    const __m128i exactMark = _mm_set1_epi32(0x01010101 * ScoreMatrix<float>::kExact);
    const __m128i boundMark = _mm_set1_epi32(0x01010101 * ScoreMatrix<float>::kBounds);
    __m128 e = fill;
    __m128 b = fill;
    // The loop steps by four while four cells remain. For n = 10 it covers cells 0 to 7, and
    // PlainBests takes cells 8 and 9.
    for (; x + 4 <= n; x += 4) {
        const __m128 v = _mm_loadu_ps(row + x);
        const __m128 takeE = _mm_castsi128_ps(MarkedLanes(marks + x, exactMark));
        const __m128 takeB = _mm_castsi128_ps(MarkedLanes(marks + x, boundMark));
        // Lanes whose mark differs get the fill (the identity), which never wins the min or max,
        // so no branch is needed.
        const __m128 ve = _mm_or_ps(_mm_and_ps(takeE, v), _mm_andnot_ps(takeE, fill));
        const __m128 vb = _mm_or_ps(_mm_and_ps(takeB, v), _mm_andnot_ps(takeB, fill));
        e = lower ? _mm_min_ps(e, ve) : _mm_max_ps(e, ve);
        b = lower ? _mm_min_ps(b, vb) : _mm_max_ps(b, vb);
    }
    // The four lanes are stored and folded with Pick into the identities set above.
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
    // WideBests uses *exact as its fill, so the identity must be stored there before the call.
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
            // Negating 0 or 1 gives a mask of all zeros or all ones. Cells whose mark is neither
            // kExact nor kBounds get 0 in both masks.
            const std::uint32_t takeE = 0u - static_cast<std::uint32_t>(marks[x] == ScoreMatrix<std::uint32_t>::kExact);
            const std::uint32_t takeB = 0u - static_cast<std::uint32_t>(marks[x] == ScoreMatrix<std::uint32_t>::kBounds);
            // Where the mask is clear, the cell contributes `none`, which leaves e unchanged.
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
