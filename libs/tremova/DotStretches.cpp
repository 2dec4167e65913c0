// AVX-512 VNNI dot products of a template against eight neighbouring windows at once, compiled for that
// instruction set alone so the library still runs on any x86-64 processor.
#include "DotStretches.h"

#if defined(__x86_64__) || defined(__i386__)

#include "Intrinsics.h"

namespace tremova {

namespace {

struct Eight {
    __m512i a0, a1, a2, a3, a4, a5, a6, a7;
};

// One 64-byte piece (fewer where take leaves bytes out, read as 0) of a run against the eight windows.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline void
AddPiece(Eight& e, const __m512i tk, const unsigned char* p, __mmask64 take)
{
    e.a0 = _mm512_dpbusd_epi32(e.a0, _mm512_maskz_loadu_epi8(take, p), tk);
    e.a1 = _mm512_dpbusd_epi32(e.a1, _mm512_maskz_loadu_epi8(take, p + 1), tk);
    e.a2 = _mm512_dpbusd_epi32(e.a2, _mm512_maskz_loadu_epi8(take, p + 2), tk);
    e.a3 = _mm512_dpbusd_epi32(e.a3, _mm512_maskz_loadu_epi8(take, p + 3), tk);
    e.a4 = _mm512_dpbusd_epi32(e.a4, _mm512_maskz_loadu_epi8(take, p + 4), tk);
    e.a5 = _mm512_dpbusd_epi32(e.a5, _mm512_maskz_loadu_epi8(take, p + 5), tk);
    e.a6 = _mm512_dpbusd_epi32(e.a6, _mm512_maskz_loadu_epi8(take, p + 6), tk);
    e.a7 = _mm512_dpbusd_epi32(e.a7, _mm512_maskz_loadu_epi8(take, p + 7), tk);
}

// The 16 lanes summed, widened first: sixteen lanes below 2^31 may not fit 32 bits together.
__attribute__((target("avx512f"), always_inline)) inline std::int64_t Total(__m512i lanes)
{
    const __m512i lo = _mm512_cvtepi32_epi64(_mm512_castsi512_si256(lanes));
    const __m512i hi = _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(lanes, 1));
    return _mm512_reduce_add_epi64(_mm512_add_epi64(lo, hi));
}

}  // namespace

// Each 32-bit lane gathers four products a step, each within 128 x 255 in magnitude; a lane sees at most
// a sixteenth of the template, so up to 65536 template pixels keep every lane below 2^31.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
DotStretch(const std::int8_t* shiftedTempl, const unsigned char* firstWindow, const TemplateRun* runs, int runCount,
           std::int64_t* out)
{
    const __m512i zero = _mm512_setzero_si512();
    Eight e{zero, zero, zero, zero, zero, zero, zero, zero};
    Eight f = e;
    for (int r = 0; r < runCount; ++r) {
        const std::int8_t* t = shiftedTempl + runs[r].templateStart;
        const unsigned char* p = firstWindow + runs[r].imageOffset;
        const int n = runs[r].length;
        int k = 0;
        for (; k + 64 <= n; k += 64) {
            const __m512i tk = _mm512_loadu_si512(t + k);
            AddPiece(e, tk, p + k, ~0ull);
            AddPiece(f, tk, p + k + 8, ~0ull);
        }
        if (k < n) {
            const __mmask64 take = (1ull << (n - k)) - 1ull;  // bytes past the run read as 0
            const __m512i tk = _mm512_maskz_loadu_epi8(take, t + k);
            AddPiece(e, tk, p + k, take);
            AddPiece(f, tk, p + k + 8, take);
        }
    }
    out[0] = Total(e.a0);
    out[1] = Total(e.a1);
    out[2] = Total(e.a2);
    out[3] = Total(e.a3);
    out[4] = Total(e.a4);
    out[5] = Total(e.a5);
    out[6] = Total(e.a6);
    out[7] = Total(e.a7);
    out[8] = Total(f.a0);
    out[9] = Total(f.a1);
    out[10] = Total(f.a2);
    out[11] = Total(f.a3);
    out[12] = Total(f.a4);
    out[13] = Total(f.a5);
    out[14] = Total(f.a6);
    out[15] = Total(f.a7);
}

}  // namespace tremova

#else

namespace tremova {

void DotStretch(const std::int8_t*, const unsigned char*, const TemplateRun*, int, std::int64_t* out)
{
    for (int c = 0; c < kStretchWindows; ++c) {
        out[c] = 0;
    }
}

}  // namespace tremova

#endif
