// AVX-512 VNNI dot products for the exact sums behind the score bounds, compiled for that instruction set
// alone so the library still runs on any x86-64 processor.
#include "DotSums.h"

#include "VectorLevel.h"

#if defined(__x86_64__) || defined(__i386__)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // GCC 12's undefined registers in the intrinsics
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

namespace tremova {

namespace {

// The instruction multiplies unsigned by signed bytes: t x i = (t - 128) x i + 128 i, and
// i^2 = (i - 128) x i + 128 i, where i - 128 is i with its top bit flipped, read as signed.
template <bool kSquares>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) DotTotals
VnniSums(const std::int8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount)
{
    __m512i products = _mm512_setzero_si512();
    __m512i squares = _mm512_setzero_si512();
    __m512i bytes = _mm512_setzero_si512();
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    for (int r = 0; r < runCount; ++r) {
        const std::int8_t* t = templ + runs[r].templateStart;
        const unsigned char* p = window + runs[r].imageOffset;
        const int n = runs[r].length;
        for (int k = 0; k < n; k += 64) {
            const __mmask64 take = n - k >= 64 ? ~0ull : ((1ull << (n - k)) - 1ull);
            const __m512i i = _mm512_maskz_loadu_epi8(take, p + k);  // bytes past the run read as 0
            const __m512i tk = _mm512_maskz_loadu_epi8(take, t + k);
            products = _mm512_dpbusd_epi32(products, i, tk);
            bytes = _mm512_add_epi64(bytes, _mm512_sad_epu8(i, _mm512_setzero_si512()));
            if (kSquares) {
                squares = _mm512_dpbusd_epi32(squares, i, _mm512_maskz_xor_epi32(~0, i, flip));
            }
        }
    }
    const std::int64_t sum = _mm512_reduce_add_epi64(bytes);
    DotTotals totals{};
    totals.bytes = sum;
    totals.products = static_cast<std::int64_t>(_mm512_reduce_add_epi32(products)) + 128 * sum;
    totals.squares = kSquares ? static_cast<std::int64_t>(_mm512_reduce_add_epi32(squares)) + 128 * sum : 0;
    return totals;
}

}  // namespace

bool DotSumsAvailable()
{
    static const bool vnni = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512vnni") != 0;
    }();
    return vnni && ActiveVectorLevel() == VectorLevel::Avx512;
}

DotTotals DotSums(const std::int8_t* shiftedTempl, const unsigned char* window, const TemplateRun* runs, int runCount,
                  bool squares)
{
    return squares ? VnniSums<true>(shiftedTempl, window, runs, runCount)
                   : VnniSums<false>(shiftedTempl, window, runs, runCount);
}

}  // namespace tremova

#pragma GCC diagnostic pop

#else

namespace tremova {

bool DotSumsAvailable() { return false; }
DotTotals DotSums(const std::int8_t*, const unsigned char*, const TemplateRun*, int, bool) { return {}; }

}  // namespace tremova

#endif
