// AVX-512 VNNI dot products of a template against a few neighbouring windows at once, compiled for that
// instruction set alone so the library still runs on any x86-64 processor.
#include "DotStretches.h"

#if defined(__x86_64__) || defined(__i386__)

#include "VectorLevel.h"

#include "Intrinsics.h"

namespace tremova {

namespace {

// The 16 lanes summed, widened first: sixteen lanes below 2^31 may not fit 32 bits together.
__attribute__((target("avx512f"), always_inline)) inline std::int64_t Total(__m512i lanes)
{
    const __m512i lo = _mm512_cvtepi32_epi64(_mm512_castsi512_si256(lanes));
    const __m512i hi = _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(lanes, 1));
    return _mm512_reduce_add_epi64(_mm512_add_epi64(lo, hi));
}

__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline __mmask32 Take32(int n)
{
    return n >= 32 ? ~0u : ((1u << n) - 1u);
}

// Where lane c's window lies: next to the first one, or anywhere.
struct Neighbours {
    const unsigned char* first;
    const unsigned char* At(int c) const { return first + c; }
};
struct Anywhere {
    const unsigned char* windows[kGatheredWindows];  // the first lanes the call takes
    const unsigned char* At(int c) const { return windows[c]; }
};

// W windows, each template vector loaded once for all of them. Runs of at most 32 pixels go two to a
// vector (paired): the lower half holds one run, the upper half the next, so no dot product is half empty.
// Masked loads cost more than plain ones even with every byte taken: whole pieces load plainly.
template <int W, bool kPaired, typename Lanes>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline void
Sums(const std::int8_t* templ, const Lanes& lanes, const TemplateRun* runs, int runCount, std::int64_t* out)
{
    __m512i acc[W];
#pragma GCC unroll 16
    for (int c = 0; c < W; ++c) {
        acc[c] = _mm512_setzero_si512();
    }
    if (kPaired) {
        for (int r = 0; r < runCount; r += 2) {
            const TemplateRun& a = runs[r];
            const bool two = r + 1 < runCount;
            const TemplateRun& b = runs[two ? r + 1 : r];
            if (two && a.length == 32 && b.length == 32) {  // whole halves: plain loads
                const __m512i t = _mm512_inserti64x4(
                    _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(templ + a.templateStart))),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(templ + b.templateStart)), 1);
#pragma GCC unroll 16
                for (int c = 0; c < W; ++c) {
                    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.At(c) + a.imageOffset));
                    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.At(c) + b.imageOffset));
                    acc[c] = _mm512_dpbusd_epi32(acc[c], _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1), t);
                }
                continue;
            }
            const __mmask32 takeA = Take32(a.length);
            const __mmask32 takeB = two ? Take32(b.length) : 0u;  // a lone last run leaves the upper half 0
            const __m512i t = _mm512_inserti64x4(
                _mm512_castsi256_si512(_mm256_maskz_loadu_epi8(takeA, templ + a.templateStart)),
                _mm256_maskz_loadu_epi8(takeB, templ + b.templateStart), 1);
#pragma GCC unroll 16
            for (int c = 0; c < W; ++c) {
                const __m256i low = _mm256_maskz_loadu_epi8(takeA, lanes.At(c) + a.imageOffset);
                const __m256i high = _mm256_maskz_loadu_epi8(takeB, lanes.At(c) + b.imageOffset);
                const __m512i i = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
                acc[c] = _mm512_dpbusd_epi32(acc[c], i, t);
            }
        }
    } else {
        for (int r = 0; r < runCount; ++r) {
            const std::int8_t* t = templ + runs[r].templateStart;
            const std::ptrdiff_t offset = runs[r].imageOffset;
            const int n = runs[r].length;
            int k = 0;
            for (; k + 64 <= n; k += 64) {  // whole pieces: plain loads
                const __m512i tk = _mm512_loadu_si512(t + k);
#pragma GCC unroll 16
                for (int c = 0; c < W; ++c) {
                    acc[c] = _mm512_dpbusd_epi32(acc[c], _mm512_loadu_si512(lanes.At(c) + offset + k), tk);
                }
            }
            for (; k < n; k += 64) {
                const __mmask64 take = n - k >= 64 ? ~0ull : ((1ull << (n - k)) - 1ull);  // bytes past read as 0
                const __m512i tk = _mm512_maskz_loadu_epi8(take, t + k);
#pragma GCC unroll 16
                for (int c = 0; c < W; ++c) {
                    acc[c] = _mm512_dpbusd_epi32(acc[c], _mm512_maskz_loadu_epi8(take, lanes.At(c) + offset + k), tk);
                }
            }
        }
    }
#pragma GCC unroll 16
    for (int c = 0; c < W; ++c) {
        out[c] = Total(acc[c]);
    }
}

// Sums for W neighbouring windows and unpaired runs, the windows' bytes of each piece taken from two loads
// by byte permutes: each window's own load would straddle two cache lines, and those loads cost more
// than the permutes. The second load holds the W - 1 bytes the last window reaches past the first: for a
// whole piece, a plain load that ends on the last of them (masked loads cost more even with every byte
// taken, and the bytes it takes lie within the stretch's windows); for a run's last part, a masked one.
template <int W>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni,avx512vbmi"))) void
PermutedSums(const std::int8_t* templ, const unsigned char* first, const TemplateRun* runs, int runCount,
             std::int64_t* out)
{
    static_assert(W >= 2 && W <= 16, "one load past the piece holds the windows' extra bytes");
    // Byte j of window c is byte c + j past the piece's start: of the first load below 64, else of the second,
    // which starts W - 1 bytes in for a whole piece (kWhole) and 64 bytes in for a run's last part (kShifts).
    // The indices stay in memory (aligned loads), as sixteen accumulators and sixteen index registers would not
    // fit the register file.
    struct alignas(64) Shifts {
        std::uint8_t index[16][64];
    };
    const auto shifts = [](int secondStart) {
        Shifts s{};
        for (int c = 0; c < 16; ++c) {
            for (int j = 0; j < 64; ++j) {
                const int m = c + j;
                s.index[c][j] = static_cast<std::uint8_t>(m < 64 ? m : 64 + m - secondStart);
            }
        }
        return s;
    };
    static const Shifts kShifts = shifts(64);
    static const Shifts kWhole = shifts(W - 1);
    __m512i acc[W];
#pragma GCC unroll 16
    for (int c = 0; c < W; ++c) {
        acc[c] = _mm512_setzero_si512();
    }
    for (int r = 0; r < runCount; ++r) {
        const std::int8_t* t = templ + runs[r].templateStart;
        const unsigned char* p = first + runs[r].imageOffset;
        const int n = runs[r].length;
        int k = 0;
        for (; k + 64 <= n; k += 64) {
            const __m512i tk = _mm512_loadu_si512(t + k);
            const __m512i a = _mm512_loadu_si512(p + k);
            const __m512i b = _mm512_loadu_si512(p + k + W - 1);
#pragma GCC unroll 16
            for (int c = 0; c < W; ++c) {
                const __m512i bytes = _mm512_permutex2var_epi8(a, _mm512_load_si512(kWhole.index[c]), b);
                acc[c] = _mm512_dpbusd_epi32(acc[c], bytes, tk);
            }
        }
        if (k < n) {
            // Template bytes past the run read as 0, so what the windows hold there does not count: the loads
            // take only the bytes the windows reach within the run.
            const int reach = n - k + W - 1;
            const __mmask64 take = (1ull << (n - k)) - 1ull;
            const __mmask64 own = reach >= 64 ? ~0ull : (1ull << reach) - 1ull;
            const __mmask64 past = reach > 64 ? (1ull << (reach - 64)) - 1ull : 0ull;
            const __m512i tk = _mm512_maskz_loadu_epi8(take, t + k);
            const __m512i a = _mm512_maskz_loadu_epi8(own, p + k);
            const __m512i b = _mm512_maskz_loadu_epi8(past, p + k + 64);
#pragma GCC unroll 16
            for (int c = 0; c < W; ++c) {
                acc[c] = _mm512_dpbusd_epi32(acc[c], _mm512_permutex2var_epi8(a, _mm512_load_si512(kShifts.index[c]), b), tk);
            }
        }
    }
#pragma GCC unroll 16
    for (int c = 0; c < W; ++c) {
        out[c] = Total(acc[c]);
    }
}

bool g_permutesAllowed = true;

bool PermutesBytes()
{
    return ProcessorHas(Extension::Vbmi) && g_permutesAllowed;
}

template <int W, bool kPaired>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
Gathered(const std::int8_t* templ, const unsigned char* const* windows, const TemplateRun* runs, int runCount,
         std::int64_t* out)
{
    Anywhere lanes;
    for (int c = 0; c < W; ++c) {
        lanes.windows[c] = windows[c];
    }
    Sums<W, kPaired>(templ, lanes, runs, runCount, out);
}

template <int W>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
StretchOf(const std::int8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount, bool paired,
          std::int64_t* out)
{
    if (paired) {
        Sums<W, true>(templ, Neighbours{window}, runs, runCount, out);
    } else if (PermutesBytes()) {
        PermutedSums<W>(templ, window, runs, runCount, out);
    } else {
        Sums<W, false>(templ, Neighbours{window}, runs, runCount, out);
    }
}

}  // namespace

int StretchWidth(int span, bool paired)
{
    return span <= 4 ? 4 : (span <= 8 || paired ? 8 : kStretchWindows);
}

void AllowStretchPermutes(bool allowed)
{
    g_permutesAllowed = allowed;
}

bool PairsRuns(const TemplateRun* runs, int runCount)
{
    for (int r = 0; r < runCount; ++r) {
        if (runs[r].length > 32) {
            return false;
        }
    }
    return true;
}

// Each 32-bit lane gathers four products a step, each within 128 x 255 in magnitude: even a lane that took
// every pixel of a 65536-pixel template (the most the exact-sum bounds take) stays below 2^31.
void DotStretch(const std::int8_t* shiftedTempl, const unsigned char* firstWindow, const TemplateRun* runs, int runCount,
                int width, bool paired, std::int64_t* out)
{
    switch (width) {
    case 4: StretchOf<4>(shiftedTempl, firstWindow, runs, runCount, paired, out); break;
    case 8: StretchOf<8>(shiftedTempl, firstWindow, runs, runCount, paired, out); break;
    default: StretchOf<kStretchWindows>(shiftedTempl, firstWindow, runs, runCount, paired, out); break;
    }
}

void DotGathered(const std::int8_t* shiftedTempl, const unsigned char* const* windows, const TemplateRun* runs,
                 int runCount, bool paired, std::int64_t* out)
{
    if (paired) {
        Gathered<kGatheredWindows, true>(shiftedTempl, windows, runs, runCount, out);
    } else {
        Gathered<kGatheredWindows, false>(shiftedTempl, windows, runs, runCount, out);
    }
}

void DotGatheredHalf(const std::int8_t* shiftedTempl, const unsigned char* const* windows, const TemplateRun* runs,
                     int runCount, bool paired, std::int64_t* out)
{
    if (paired) {
        Gathered<kGatheredWindows / 2, true>(shiftedTempl, windows, runs, runCount, out);
    } else {
        Gathered<kGatheredWindows / 2, false>(shiftedTempl, windows, runs, runCount, out);
    }
}

}  // namespace tremova

#else

namespace tremova {

int StretchWidth(int span, bool paired) { return span <= 4 ? 4 : (span <= 8 || paired ? 8 : kStretchWindows); }
bool PairsRuns(const TemplateRun*, int) { return false; }
void AllowStretchPermutes(bool) {}
void DotStretch(const std::int8_t*, const unsigned char*, const TemplateRun*, int, int width, bool, std::int64_t* out)
{
    for (int c = 0; c < width; ++c) {
        out[c] = 0;
    }
}
void DotGathered(const std::int8_t*, const unsigned char* const*, const TemplateRun*, int, bool, std::int64_t* out)
{
    for (int c = 0; c < kGatheredWindows; ++c) {
        out[c] = 0;
    }
}
void DotGatheredHalf(const std::int8_t*, const unsigned char* const*, const TemplateRun*, int, bool, std::int64_t* out)
{
    for (int c = 0; c < kGatheredWindows / 2; ++c) {
        out[c] = 0;
    }
}

}  // namespace tremova

#endif
