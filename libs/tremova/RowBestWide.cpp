// AVX-512 forms of the row best of the peak picker, compiled for that instruction set alone.
#include "RowBestWide.h"

#include <limits>

#if defined(__x86_64__) || defined(__i386__)

#include "Intrinsics.h"

namespace tremova {

namespace {

// Lanes x .. x + 15 whose scored mark is set (x + 16 <= n), or the first n - x of them; no byte past n is read.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __mmask16 Scored(const std::uint8_t* scored, int x,
                                                                                     int n)
{
    // Only the low n - x bits are set when fewer than sixteen cells remain: for n = 20 and x = 16
    // that is 0b1111, so the load stops at cell 19. The full case takes sixteen bits and never
    // shifts by the lane count.
    const __mmask64 inside = n - x >= 16 ? 0xffffull : (1ull << (n - x)) - 1ull;
    // Masked-off bytes come back as zero and touch no memory, so cells past n count as unscored.
    const __m512i marks = _mm512_maskz_loadu_epi8(inside, scored + x);
    // One bit is set for each non-zero mark byte; only the low sixteen can be set, so the cast
    // loses nothing.
    return static_cast<__mmask16>(_mm512_test_epi8_mask(marks, marks));
}

}  // namespace

__attribute__((target("avx512f,avx512bw"))) std::uint32_t
RowBestAvx512(const std::uint32_t* row, const std::uint8_t* scored, int n, bool lower)
{
    // Lanes that never take a value keep this identity, so a row with no scored cell, or n <= 0,
    // returns it unchanged.
    const std::uint32_t none = lower ? std::numeric_limits<std::uint32_t>::max() : 0;
    __m512i best = _mm512_set1_epi32(static_cast<int>(none));
    for (int x = 0; x < n; x += 16) {
        const __mmask16 take = Scored(scored, x, n);
        // Unscored lanes load as zero, but the masked choice below leaves `best` unchanged in
        // those lanes, so that zero never competes.
        const __m512i v = _mm512_maskz_loadu_epi32(take, row + x);
        best = lower ? _mm512_mask_min_epu32(best, take, best, v) : _mm512_mask_max_epu32(best, take, best, v);
    }
    // Folds the sixteen lane bests into one value; identity lanes cannot win over any scored
    // value.
    return lower ? _mm512_reduce_min_epu32(best) : _mm512_reduce_max_epu32(best);
}

__attribute__((target("avx512f,avx512bw"))) float RowBestAvx512(const float* row, const std::uint8_t* scored, int n,
                                                                     bool lower)
{
    // Floats use ±infinity as identities, so any finite score beats them.
    const float none = lower ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    __m512 best = _mm512_set1_ps(none);
    for (int x = 0; x < n; x += 16) {
        const __mmask16 take = Scored(scored, x, n);
        const __m512 v = _mm512_maskz_loadu_ps(take, row + x);
        best = lower ? _mm512_mask_min_ps(best, take, best, v) : _mm512_mask_max_ps(best, take, best, v);
    }
    return lower ? _mm512_reduce_min_ps(best) : _mm512_reduce_max_ps(best);
}

}  // namespace tremova

#else

namespace tremova {

// Without x86 these return the identity and read neither array.
std::uint32_t RowBestAvx512(const std::uint32_t*, const std::uint8_t*, int, bool lower)
{
    return lower ? std::numeric_limits<std::uint32_t>::max() : 0;
}
float RowBestAvx512(const float*, const std::uint8_t*, int, bool lower)
{
    return lower ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

}  // namespace tremova

#endif
