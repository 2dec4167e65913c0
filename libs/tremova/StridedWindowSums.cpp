// Exact sums of windows a fixed step apart on a row: one dot product per two windows' template row.
#include "StridedWindowSums.h"

#include "DotSums.h"
#include "LanePrefix.h"

#include <algorithm>

#include "Intrinsics.h"

namespace tremova {

namespace {

constexpr int kBlock = 64;   // bytes of a block, and the most a load takes
constexpr int kPair = 32;    // a load's second window lies this far from its first
constexpr int kMaxCount = 65536;  // every lane's sum and every window's P - 128 S within 2^31
// Blocks a row's loads ask the cache for ahead: the rows of a camera image's grid row lie past the first-level
// cache, and the processor's own prefetches miss such a walk down them. Four blocks cover a load's wait; two
// leave part of it, eight evict rows still to be read.
constexpr int kPrefetchAhead = 4 * kBlock;

#if defined(__x86_64__) || defined(__i386__)

#define TREMOVA_DOT_TARGET target("avx512f,avx512bw,avx512vl,avx512vnni")

// One template row of a block at p: the groups' S and Q - 128 S of the first load, with kProducts each load's
// P - 128 S.
template <int kLoads, bool kWhole, bool kProducts>
__attribute__((TREMOVA_DOT_TARGET, always_inline)) inline void
AddRowAvx512(const unsigned char* p, const std::int8_t* templ, const __mmask64* take, __m512i& s, __m512i& q,
             __m512i* dot)
{
    constexpr int kStep = kPair / kLoads;
    const __m512i first = kWhole ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi8(take[0], p);
    s = _mm512_dpbusd_epi32(s, first, _mm512_set1_epi8(1));
    q = _mm512_dpbusd_epi32(q, first, _mm512_xor_si512(first, _mm512_set1_epi8(static_cast<char>(0x80))));
    if (kProducts) {
        const __m512i t = _mm512_loadu_si512(templ);
        dot[0] = _mm512_dpbusd_epi32(dot[0], first, t);
#pragma GCC unroll 4
        for (int j = 1; j < kLoads; ++j) {
            const __m512i i = kWhole ? _mm512_loadu_si512(p + j * kStep) : _mm512_maskz_loadu_epi8(take[j], p + j * kStep);
            dot[j] = _mm512_dpbusd_epi32(dot[j], i, t);
        }
    }
}

// One block of 64 bytes from at: kLoads loads a row, 32 / kLoads apart, the load j holding windows j and
// j + kLoads. Their P - 128 S into firsts[0 .. 2 kLoads), the block's groups' S and Q - 128 S into sumGroups
// and squareGroups [0 .. 16). Even and odd rows add into sums of their own: one chain would wait on the
// instruction's latency.
template <int kLoads, bool kWhole, bool kProducts>
__attribute__((TREMOVA_DOT_TARGET, always_inline)) inline void
BlockSumsAvx512(const unsigned char* at, std::ptrdiff_t stride, const std::int8_t* rows, int h, const __mmask64* take,
                std::int32_t* firsts, std::uint32_t* sumGroups, std::uint32_t* squareGroups)
{
    const __m512i zero = _mm512_setzero_si512();
    __m512i dot[2][kLoads];
    __m512i s[2] = {zero, zero};
    __m512i q[2] = {zero, zero};
#pragma GCC unroll 4
    for (int j = 0; j < kLoads; ++j) {
        dot[0][j] = dot[1][j] = zero;
    }
    int r = 0;
    for (; r + 1 < h; r += 2) {
        _mm_prefetch(reinterpret_cast<const char*>(at + kPrefetchAhead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(at + stride + kPrefetchAhead), _MM_HINT_T0);
        AddRowAvx512<kLoads, kWhole, kProducts>(at, rows + kBlock * r, take, s[0], q[0], dot[0]);
        AddRowAvx512<kLoads, kWhole, kProducts>(at + stride, rows + kBlock * (r + 1), take, s[1], q[1], dot[1]);
        at += 2 * stride;
    }
    if (r < h) {
        AddRowAvx512<kLoads, kWhole, kProducts>(at, rows + kBlock * r, take, s[0], q[0], dot[0]);
    }
    _mm512_storeu_si512(sumGroups, _mm512_add_epi32(s[0], s[1]));
    _mm512_storeu_si512(squareGroups, _mm512_add_epi32(q[0], q[1]));
    if (!kProducts) {
        return;
    }
    // Each window's eight lanes summed: four vectors' pairs of windows in two rounds of unpacking, then the
    // two 128-bit lanes of each window's half.
    __m512i a[4] = {zero, zero, zero, zero};
#pragma GCC unroll 4
    for (int j = 0; j < kLoads; ++j) {
        a[j] = _mm512_add_epi32(dot[0][j], dot[1][j]);
    }
    const __m512i s01 = _mm512_add_epi32(_mm512_unpacklo_epi32(a[0], a[1]), _mm512_unpackhi_epi32(a[0], a[1]));
    const __m512i s23 = _mm512_add_epi32(_mm512_unpacklo_epi32(a[2], a[3]), _mm512_unpackhi_epi32(a[2], a[3]));
    const __m512i lanes = _mm512_add_epi32(_mm512_unpacklo_epi64(s01, s23), _mm512_unpackhi_epi64(s01, s23));
    const __m512i halves = _mm512_add_epi32(lanes, _mm512_shuffle_i32x4(lanes, lanes, _MM_SHUFFLE(2, 3, 0, 1)));
    alignas(64) std::int32_t out[16];
    _mm512_store_si512(out, halves);  // load j's first window in out[j], its second in out[8 + j]
#pragma GCC unroll 4
    for (int j = 0; j < kLoads; ++j) {
        firsts[j] = out[j];
        firsts[kLoads + j] = out[8 + j];
    }
}

template <int kLoads>
__attribute__((TREMOVA_DOT_TARGET)) void
BlocksAvx512(const unsigned char* corner, std::ptrdiff_t stride, const std::int8_t* rows, int h, int blocks,
             int productBlocks, int available, std::int32_t* firsts, std::uint32_t* sumGroups,
             std::uint32_t* squareGroups)
{
    constexpr int kStep = kPair / kLoads;
    for (int b = 0; b < blocks; ++b) {
        const int base = kBlock * b;
        const unsigned char* at = corner + base;
        std::int32_t* const f = firsts + 2 * kLoads * b;
        std::uint32_t* const sg = sumGroups + 16 * b;
        std::uint32_t* const qg = squareGroups + 16 * b;
        if (base + (kLoads - 1) * kStep + kBlock <= available) {
            if (b < productBlocks) {
                BlockSumsAvx512<kLoads, true, true>(at, stride, rows, h, nullptr, f, sg, qg);
            } else {
                BlockSumsAvx512<kLoads, true, false>(at, stride, rows, h, nullptr, f, sg, qg);
            }
            continue;
        }
        __mmask64 take[kLoads];
        for (int j = 0; j < kLoads; ++j) {
            const int left = available - base - j * kStep;
            take[j] = left >= kBlock ? ~0ull : (left <= 0 ? 0ull : (1ull << left) - 1ull);
        }
        if (b < productBlocks) {
            BlockSumsAvx512<kLoads, false, true>(at, stride, rows, h, take, f, sg, qg);
        } else {
            BlockSumsAvx512<kLoads, false, false>(at, stride, rows, h, take, f, sg, qg);
        }
    }
}

// Running totals of the groups from sums[1] and squares[1] on, in place, modulo 2^32 (a row's squares may pass
// it), with sums[0] and squares[0] 0: each window's sums are two totals apart, its true S and Q - 128 S
// within 2^31.
__attribute__((TREMOVA_DOT_TARGET)) void RunningTotalsAvx512(std::uint32_t* sums, std::uint32_t* squares, int blocks)
{
    sums[0] = squares[0] = 0;
    __m512i carrySums = _mm512_setzero_si512();
    __m512i carrySquares = carrySums;
    for (int b = 0; b < blocks; ++b) {
        std::uint32_t* const s = sums + 1 + 16 * b;
        std::uint32_t* const q = squares + 1 + 16 * b;
        _mm512_storeu_si512(s, CarriedPrefix(_mm512_loadu_si512(s), carrySums));
        _mm512_storeu_si512(q, CarriedPrefix(_mm512_loadu_si512(q), carrySquares));
    }
}

#undef TREMOVA_DOT_TARGET

#endif

}  // namespace

StridedWindowSums::StridedWindowSums(const std::uint8_t* pixels, int w, int h) : m_w(w), m_h(h)
{
    m_usable = DotSumsAvailable() && w > 0 && w <= kPair && w % 4 == 0 && h > 0 &&
               static_cast<std::int64_t>(w) * h <= kMaxCount;
    if (!m_usable) {
        return;
    }
    m_rows.assign(static_cast<std::size_t>(kBlock) * static_cast<std::size_t>(h), 0);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const auto t = static_cast<std::int8_t>(pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + c] - 128);
            m_rows[static_cast<std::size_t>(kBlock * r + c)] = t;
            m_rows[static_cast<std::size_t>(kBlock * r + kPair + c)] = t;
        }
    }
}

void StridedWindowSums::Sums(const unsigned char* corner, std::ptrdiff_t stride, int step, int count, int available,
                             std::int64_t* products, std::int64_t* sums, std::int64_t* squares)
{
#if defined(__x86_64__) || defined(__i386__)
    const int loads = kPair / step;
    const int productBlocks = (count + 2 * loads - 1) / (2 * loads);
    const int groupBlocks = ((count - 1) * step + m_w + kBlock - 1) / kBlock;
    const int blocks = std::max(productBlocks, groupBlocks);
    const auto groups = static_cast<std::size_t>(16 * blocks + 1);
    if (m_sumGroups.size() < groups) {
        m_sumGroups.resize(groups);
        m_squareGroups.resize(groups);
    }
    if (m_firsts.size() < static_cast<std::size_t>(2 * loads * blocks)) {
        m_firsts.resize(static_cast<std::size_t>(2 * loads * blocks));
    }
    using BlocksOf = void (*)(const unsigned char*, std::ptrdiff_t, const std::int8_t*, int, int, int, int,
                              std::int32_t*, std::uint32_t*, std::uint32_t*);
    const BlocksOf blocksOf = loads == 4 ? BlocksAvx512<4> : (loads == 2 ? BlocksAvx512<2> : BlocksAvx512<1>);
    blocksOf(corner, stride, m_rows.data(), m_h, blocks, productBlocks, available, m_firsts.data(),
             m_sumGroups.data() + 1, m_squareGroups.data() + 1);
    RunningTotalsAvx512(m_sumGroups.data(), m_squareGroups.data(), blocks);
    const std::uint32_t* const totalSums = m_sumGroups.data();
    const std::uint32_t* const totalSquares = m_squareGroups.data();
    const std::int32_t* const firsts = m_firsts.data();
    const int width = m_w / 4;
    const int groupStep = step / 4;
    for (int k = 0; k < count; ++k) {
        const int g = k * groupStep;
        const std::int64_t s = static_cast<std::int32_t>(totalSums[g + width] - totalSums[g]);
        const std::int64_t q = static_cast<std::int32_t>(totalSquares[g + width] - totalSquares[g]);
        sums[k] = s;
        squares[k] = q + 128 * s;
        products[k] = firsts[k] + 128 * s;
    }
#else
    (void)corner, (void)stride, (void)step, (void)count, (void)available, (void)products, (void)sums, (void)squares;
#endif
}

}  // namespace tremova
