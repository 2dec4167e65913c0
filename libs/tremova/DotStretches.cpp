// AVX-512 VNNI dot products of a template against a few neighbouring windows at once, compiled for that
// instruction set alone so the library still runs on any x86-64 processor.
#include "DotStretches.h"

#if defined(__x86_64__) || defined(__i386__)

#include "VectorLevel.h"

#include <utility>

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

// A run pair's bytes side by side in one vector: those at p + a in the lower half, at p + b in the upper.
// Whole 32-byte halves load plainly; otherwise the masks take each run's bytes (none for a lone last run).
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline __m512i
PairWhole(const void* p, std::ptrdiff_t a, std::ptrdiff_t b)
{
    const auto* bytes = static_cast<const unsigned char*>(p);
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + a))),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + b)), 1);
}
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline __m512i
PairMasked(const void* p, std::ptrdiff_t a, std::ptrdiff_t b, __mmask32 takeA, __mmask32 takeB)
{
    const auto* bytes = static_cast<const unsigned char*>(p);
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_maskz_loadu_epi8(takeA, bytes + a)),
                              _mm256_maskz_loadu_epi8(takeB, bytes + b), 1);
}

// Where lane c's window lies: next to the first one, or anywhere.
struct Neighbours {
    const unsigned char* first;
    const unsigned char* At(int c) const { return first + c; }
};
struct Anywhere {
    const unsigned char* windows[kGatheredWindows];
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
                const __m512i t = PairWhole(templ, a.templateStart, b.templateStart);
#pragma GCC unroll 16
                for (int c = 0; c < W; ++c) {
                    acc[c] = _mm512_dpbusd_epi32(acc[c], PairWhole(lanes.At(c), a.imageOffset, b.imageOffset), t);
                }
                continue;
            }
            const __mmask32 takeA = Take32(a.length);
            const __mmask32 takeB = two ? Take32(b.length) : 0u;  // a lone last run leaves the upper half 0
            const __m512i t = PairMasked(templ, a.templateStart, b.templateStart, takeA, takeB);
#pragma GCC unroll 16
            for (int c = 0; c < W; ++c) {
                const __m512i i = PairMasked(lanes.At(c), a.imageOffset, b.imageOffset, takeA, takeB);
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

// Window c's bytes of a piece from the piece's bytes a and the 16 after them, next (a lane shift of the two
// loads): within each 128-bit lane, bytes c .. c + 15 of a's lane and next's, for c < 16.
template <int c>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i WindowBytes(__m512i a, __m512i next)
{
    if constexpr (c == 0) {
        return a;
    } else {
        return _mm512_alignr_epi8(next, a, c);
    }
}

template <int W, int... C>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline void
PieceProducts(__m512i (&acc)[W], __m512i a, __m512i b, __m512i tk, std::integer_sequence<int, C...>)
{
    const __m512i next = _mm512_alignr_epi32(b, a, 4);
    ((acc[C] = _mm512_dpbusd_epi32(acc[C], WindowBytes<C>(a, next), tk)), ...);
}

// Windows 1 .. W - 1 of a run pair's shifted bytes: lower holds each run's bytes from the first window on,
// upper those 16 bytes on.
template <int W, int... C>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline void
PairProducts(__m512i (&acc)[W], __m512i lower, __m512i upper, __m512i tk, std::integer_sequence<int, C...>)
{
    ((acc[C + 1] = _mm512_dpbusd_epi32(acc[C + 1], _mm512_alignr_epi8(upper, lower, C + 1), tk)), ...);
}

// Sums for W neighbouring windows and unpaired runs, the windows' bytes of each piece taken from two loads
// by byte shifts within the 128-bit lanes: each window's own load would straddle two cache lines, and
// those loads cost more than the shifts. The second load takes only the W - 1 bytes the last window
// reaches past the first, the only ones the shifts read of it: masked, or with kPlain, where the image
// holds 16 bytes past every run, the 16 bytes plainly (a masked load costs more).
template <int W, bool kPlain>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
ShiftedSums(const std::int8_t* templ, const unsigned char* first, const TemplateRun* runs, int runCount,
            std::int64_t* out)
{
    static_assert(W >= 2 && W <= 16, "one load past the piece holds the windows' extra bytes");
    __m512i acc[W];
#pragma GCC unroll 16
    for (int c = 0; c < W; ++c) {
        acc[c] = _mm512_setzero_si512();
    }
    constexpr __mmask64 kPast = (1ull << (W - 1)) - 1ull;
    for (int r = 0; r < runCount; ++r) {
        const std::int8_t* t = templ + runs[r].templateStart;
        const unsigned char* p = first + runs[r].imageOffset;
        const int n = runs[r].length;
        int k = 0;
        for (; k + 64 <= n; k += 64) {
            const __m512i tk = _mm512_loadu_si512(t + k);
            const __m512i a = _mm512_loadu_si512(p + k);
            const __m512i b = kPlain ? _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 64)))
                                     : _mm512_maskz_loadu_epi8(kPast, p + k + 64);
            PieceProducts<W>(acc, a, b, tk, std::make_integer_sequence<int, W>());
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
            PieceProducts<W>(acc, a, b, tk, std::make_integer_sequence<int, W>());
        }
    }
#pragma GCC unroll 16
    for (int c = 0; c < W; ++c) {
        out[c] = Total(acc[c]);
    }
}

// Sums for W neighbouring windows and paired runs. Where both runs of a pair are whole 32-byte halves, the
// windows' bytes come by byte shifts within the 128-bit lanes from two pair vectors 16 bytes apart, as in
// ShiftedSums: a pass of plain pair loads takes two loads a window, half of them straddling cache lines. The
// second vector takes only the W - 1 bytes the last window reaches past the first's 32 of each run.
template <int W>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
PairedShiftedSums(const std::int8_t* templ, const unsigned char* first, const TemplateRun* runs, int runCount,
                  std::int64_t* out)
{
    static_assert(W >= 2 && W <= 16, "the vector 16 bytes on holds the windows' extra bytes");
    __m512i acc[W];
#pragma GCC unroll 16
    for (int c = 0; c < W; ++c) {
        acc[c] = _mm512_setzero_si512();
    }
    constexpr __mmask32 kNext = (1u << (16 + W - 1)) - 1u;
    const Neighbours lanes{first};
    for (int r = 0; r < runCount; r += 2) {
        const TemplateRun& a = runs[r];
        const bool two = r + 1 < runCount;
        const TemplateRun& b = runs[two ? r + 1 : r];
        if (two && a.length == 32 && b.length == 32) {
            const __m512i tk = PairWhole(templ, a.templateStart, b.templateStart);
            const __m512i lower = PairWhole(first, a.imageOffset, b.imageOffset);
            const __m512i upper = PairMasked(first, a.imageOffset + 16, b.imageOffset + 16, kNext, kNext);
            acc[0] = _mm512_dpbusd_epi32(acc[0], lower, tk);
            PairProducts<W>(acc, lower, upper, tk, std::make_integer_sequence<int, W - 1>());
            continue;
        }
        const __mmask32 takeA = Take32(a.length);
        const __mmask32 takeB = two ? Take32(b.length) : 0u;  // a lone last run leaves the upper half 0
        const __m512i t = PairMasked(templ, a.templateStart, b.templateStart, takeA, takeB);
#pragma GCC unroll 16
        for (int c = 0; c < W; ++c) {
            const __m512i i = PairMasked(lanes.At(c), a.imageOffset, b.imageOffset, takeA, takeB);
            acc[c] = _mm512_dpbusd_epi32(acc[c], i, t);
        }
    }
#pragma GCC unroll 16
    for (int c = 0; c < W; ++c) {
        out[c] = Total(acc[c]);
    }
}

bool g_shiftsAllowed = true;

// W lanes for count <= W windows, the lanes past them repeating the last.
template <int W, bool kPaired>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
Gathered(const std::int8_t* templ, const unsigned char* const* windows, int count, const TemplateRun* runs,
         int runCount, std::int64_t* out)
{
    Anywhere lanes;
    for (int c = 0; c < W; ++c) {
        lanes.windows[c] = windows[c < count ? c : count - 1];
    }
    std::int64_t sums[W];
    Sums<W, kPaired>(templ, lanes, runs, runCount, sums);
    for (int c = 0; c < count; ++c) {
        out[c] = sums[c];
    }
}

// One or two windows anywhere, paired runs: a pass of eight lanes would leave most of them idle, and one
// sum per window would wait on the instruction's latency, so each window's run pairs take turns over
// 4 / W sums of their own.
template <int W>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
FewPaired(const std::int8_t* templ, const unsigned char* const* windows, const TemplateRun* runs, int runCount,
          std::int64_t* out)
{
    constexpr int kChains = 4 / W;
    __m512i acc[W][kChains];
#pragma GCC unroll 4
    for (int c = 0; c < W; ++c) {
#pragma GCC unroll 4
        for (int h = 0; h < kChains; ++h) {
            acc[c][h] = _mm512_setzero_si512();
        }
    }
    const int pairs = (runCount + 1) / 2;
    for (int first = 0; first < pairs; first += kChains) {
#pragma GCC unroll 4
        for (int h = 0; h < kChains; ++h) {
            const int r = 2 * (first + h);
            if (r >= runCount) {
                break;
            }
            const TemplateRun& a = runs[r];
            const bool two = r + 1 < runCount;
            const TemplateRun& b = runs[two ? r + 1 : r];
            if (two && a.length == 32 && b.length == 32) {  // whole halves: plain loads
                const __m512i t = PairWhole(templ, a.templateStart, b.templateStart);
#pragma GCC unroll 2
                for (int c = 0; c < W; ++c) {
                    acc[c][h] = _mm512_dpbusd_epi32(acc[c][h], PairWhole(windows[c], a.imageOffset, b.imageOffset), t);
                }
                continue;
            }
            const __mmask32 takeA = Take32(a.length);
            const __mmask32 takeB = two ? Take32(b.length) : 0u;  // a lone last run leaves the upper half 0
            const __m512i t = PairMasked(templ, a.templateStart, b.templateStart, takeA, takeB);
#pragma GCC unroll 2
            for (int c = 0; c < W; ++c) {
                const __m512i i = PairMasked(windows[c], a.imageOffset, b.imageOffset, takeA, takeB);
                acc[c][h] = _mm512_dpbusd_epi32(acc[c][h], i, t);
            }
        }
    }
#pragma GCC unroll 2
    for (int c = 0; c < W; ++c) {
        // Each lane of every sum stays below 2^31 as in Sums; Total widens before adding them.
        __m512i lo = _mm512_setzero_si512();
#pragma GCC unroll 4
        for (int h = 0; h < kChains; ++h) {
            lo = _mm512_add_epi64(lo, _mm512_cvtepi32_epi64(_mm512_castsi512_si256(acc[c][h])));
            lo = _mm512_add_epi64(lo, _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(acc[c][h], 1)));
        }
        out[c] = _mm512_reduce_add_epi64(lo);
    }
}

template <int W>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
StretchOf(const std::int8_t* templ, const unsigned char* window, const TemplateRun* runs, int runCount, bool paired,
          const unsigned char* imageEnd, std::int64_t* out)
{
    if (paired && g_shiftsAllowed && runCount > 1 && runs[0].length == 32 && runs[1].length == 32) {
        PairedShiftedSums<W>(templ, window, runs, runCount, out);  // rows of 32 pixels: the shifts pay
    } else if (paired) {
        Sums<W, true>(templ, Neighbours{window}, runs, runCount, out);
    } else if (g_shiftsAllowed) {
        const TemplateRun& last = runs[runCount - 1];
        if (imageEnd && imageEnd - (window + last.imageOffset + last.length) >= 16) {
            ShiftedSums<W, true>(templ, window, runs, runCount, out);
        } else {
            ShiftedSums<W, false>(templ, window, runs, runCount, out);
        }
    } else {
        Sums<W, false>(templ, Neighbours{window}, runs, runCount, out);
    }
}

}  // namespace

void AllowStretchShifts(bool allowed)
{
    g_shiftsAllowed = allowed;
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
                int width, bool paired, std::int64_t* out, const unsigned char* imageEnd)
{
    switch (width) {
    case 4: StretchOf<4>(shiftedTempl, firstWindow, runs, runCount, paired, imageEnd, out); break;
    case 8: StretchOf<8>(shiftedTempl, firstWindow, runs, runCount, paired, imageEnd, out); break;
    default: StretchOf<kStretchWindows>(shiftedTempl, firstWindow, runs, runCount, paired, imageEnd, out); break;
    }
}

// Half the lanes for half the windows or fewer: a pass costs about its lanes' products and loads.
void DotGathered(const std::int8_t* shiftedTempl, const unsigned char* const* windows, int count,
                 const TemplateRun* runs, int runCount, bool paired, std::int64_t* out)
{
    constexpr int kHalf = kGatheredWindows / 2;
    constexpr int kQuarter = kGatheredWindows / 4;
    if (paired) {
        (count <= kQuarter ? Gathered<kQuarter, true>
                           : count <= kHalf ? Gathered<kHalf, true> : Gathered<kGatheredWindows, true>)(
            shiftedTempl, windows, count, runs, runCount, out);
    } else {
        (count <= kQuarter ? Gathered<kQuarter, false>
                           : count <= kHalf ? Gathered<kHalf, false> : Gathered<kGatheredWindows, false>)(
            shiftedTempl, windows, count, runs, runCount, out);
    }
}

void DotFew(const std::int8_t* shiftedTempl, const unsigned char* const* windows, int count, const TemplateRun* runs,
            int runCount, std::int64_t* out)
{
    if (count == 1) {
        FewPaired<1>(shiftedTempl, windows, runs, runCount, out);
    } else {
        FewPaired<2>(shiftedTempl, windows, runs, runCount, out);
    }
}

}  // namespace tremova

#else

namespace tremova {

bool PairsRuns(const TemplateRun*, int) { return false; }
void AllowStretchShifts(bool) {}
void DotStretch(const std::int8_t*, const unsigned char*, const TemplateRun*, int, int width, bool, std::int64_t* out,
                const unsigned char*)
{
    for (int c = 0; c < width; ++c) {
        out[c] = 0;
    }
}
void DotGathered(const std::int8_t*, const unsigned char* const*, int count, const TemplateRun*, int, bool,
                 std::int64_t* out)
{
    for (int c = 0; c < count; ++c) {
        out[c] = 0;
    }
}
void DotFew(const std::int8_t*, const unsigned char* const*, int count, const TemplateRun*, int, std::int64_t* out)
{
    for (int c = 0; c < count; ++c) {
        out[c] = 0;
    }
}

}  // namespace tremova

#endif
