// AVX-512 VNNI dot products for the exact sums behind the score bounds, compiled for that instruction set
// alone so the library still runs on any x86-64 processor.
#include "DotSums.h"

#include "VectorLevel.h"

#if defined(__x86_64__) || defined(__i386__)

#include "Intrinsics.h"

namespace tremova {

namespace {

// The instruction multiplies unsigned by signed bytes: t x i = (t - 128) x i + 128 i, and
// i^2 = (i - 128) x i + 128 i, where i - 128 is i with its top bit flipped, read as signed. Each 32-bit
// lane gathers at most 65536 / 16 pixels' terms below 2^15, so no lane overflows.
struct Chain {
    __m512i products;
    __m512i squares;
    __m512i bytes;
};

template <bool kSquares, bool kBytes>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline void
AddRun(Chain& chain, const std::int8_t* t, const unsigned char* p, int n)
{
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    for (int k = 0; k < n; k += 64) {
        // Masked loads cost more than plain ones even with every byte taken: whole pieces load plainly. Bytes
        // past the run read as 0.
        const bool whole = n - k >= 64;
        const __mmask64 take = whole ? ~0ull : ((1ull << (n - k)) - 1ull);
        const __m512i i = whole ? _mm512_loadu_si512(p + k) : _mm512_maskz_loadu_epi8(take, p + k);
        const __m512i tk = whole ? _mm512_loadu_si512(t + k) : _mm512_maskz_loadu_epi8(take, t + k);
        chain.products = _mm512_dpbusd_epi32(chain.products, i, tk);
        if (kBytes) {
            chain.bytes = _mm512_add_epi64(chain.bytes, _mm512_sad_epu8(i, _mm512_setzero_si512()));
        }
        if (kSquares) {
            chain.squares = _mm512_dpbusd_epi32(chain.squares, i, _mm512_xor_si512(i, flip));
        }
    }
}

// Runs take turns over four chains of sums, held in registers, so that consecutive dot products do not
// wait on each other.
template <bool kSquares, bool kBytes>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) DotTotals
VnniSums(const std::int8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount)
{
    Chain c0{_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512()};
    Chain c1 = c0, c2 = c0, c3 = c0;
    int r = 0;
#define TREMOVA_ADD_RUN(chain, run) \
    AddRun<kSquares, kBytes>(chain, templ + runs[run].templateStart, window + runs[run].imageOffset, runs[run].length)
    for (; r + 4 <= runCount; r += 4) {
        TREMOVA_ADD_RUN(c0, r);
        TREMOVA_ADD_RUN(c1, r + 1);
        TREMOVA_ADD_RUN(c2, r + 2);
        TREMOVA_ADD_RUN(c3, r + 3);
    }
    for (; r < runCount; ++r) {
        TREMOVA_ADD_RUN(c0, r);
    }
#undef TREMOVA_ADD_RUN
    const __m512i products = _mm512_add_epi32(_mm512_add_epi32(c0.products, c1.products),
                                              _mm512_add_epi32(c2.products, c3.products));
    const __m512i squares = _mm512_add_epi32(_mm512_add_epi32(c0.squares, c1.squares),
                                             _mm512_add_epi32(c2.squares, c3.squares));
    const __m512i bytes = _mm512_add_epi64(_mm512_add_epi64(c0.bytes, c1.bytes), _mm512_add_epi64(c2.bytes, c3.bytes));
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
    return ProcessorHas(Extension::Vnni) && ActiveVectorLevel() == VectorLevel::Avx512;
}

DotTotals DotSums(const std::int8_t* shiftedTempl, const unsigned char* window, const TemplateRun* runs, int runCount,
                  bool squares)
{
    return squares ? VnniSums<true, true>(shiftedTempl, window, runs, runCount)
                   : VnniSums<false, true>(shiftedTempl, window, runs, runCount);
}

std::int64_t DotProducts(const std::int8_t* shiftedTempl, const unsigned char* window, const TemplateRun* runs,
                         int runCount)
{
    return VnniSums<false, false>(shiftedTempl, window, runs, runCount).products;
}

}  // namespace tremova


#else

namespace tremova {

bool DotSumsAvailable() { return false; }
DotTotals DotSums(const std::int8_t*, const unsigned char*, const TemplateRun*, int, bool) { return {}; }
std::int64_t DotProducts(const std::int8_t*, const unsigned char*, const TemplateRun*, int) { return 0; }

}  // namespace tremova

#endif
