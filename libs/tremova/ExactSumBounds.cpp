// Bounds of the -4, 5 and -5 scores from a window's exact integer sums: the sums, and the allowances.
#include "ExactSumBounds.h"

#include "BoxSums.h"
#include "ByteSums.h"
#include "CentredSquares.h"
#include "CrossAllowance.h"
#include "DotStretches.h"
#include "DotSums.h"
#include "ExactSumChunks.h"
#include "InverseRoots.h"
#include "NeighbourPieces.h"
#include "ScoreTerms.h"
#include "StridedWindowSums.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Intrinsics.h"
#include "LanePrefix.h"
#include "VectorLevel.h"

namespace tremova {

namespace {

constexpr int kMaxCount = 65536;  // S < 2^24 (the window mean exact), P and Q below 2^32
constexpr double kDoubleSlack = 1.0 / 1125899906842624.0;  // 2^-50: eight double roundings' worth
constexpr float kHuge = std::numeric_limits<float>::max();
// -5: a mean's shift below this share of the base takes the base's root for both (CentredBounds).
constexpr double kShiftShare = 1.0 / 4398046511104.0;  // 2^-42
constexpr double kRootLift = 1.0 / 1099511627776.0;    // 2^-40
// -5 given a side (FinishAvx512): the lift that takes the estimated root (InverseRoots, within 2^-27) past
// the root it stands for, and the bracket either way of a quotient formed from it.
constexpr double kRootReach = 1.0 / 67108864.0;  // 2^-26
constexpr double kBracket = 1.0 / 33554432.0;    // 2^-25

std::atomic<ExactSumBounds::TileUse> g_tileUse{ExactSumBounds::TileUse::Auto};

#if defined(__x86_64__) || defined(__i386__)

// The dot products of kCells windows (two or four) over the pieces (P with t - 128, the instruction multiplying
// unsigned by signed bytes), and with imageSums their byte sums (products with 1: one instruction where a
// byte sum and a 64-bit addition would take two, both on the shuffle port's pair) and the products
// (i - 128) i, i - 128 being i with its top bit flipped. Masked loads read nothing past a piece: a piece's 64 bytes are two loads of
// 32, a single piece's halves or the two pieces side by side. A 32-bit lane gathers at most 65536 / 16
// pixels' terms of size below 2^15, and the totals stay below 2^31. Even and odd pieces add into sums of
// their own: one chain of products a window would wait on the instruction's latency.
// With kWhole every piece is whole (64 bytes, or two 32s): plain loads, the second half inserted straight
// from memory, which spares the masked loads' and the register insert's shuffle-port work.
template <bool kImageSums, bool kWhole, int kCells>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
PieceSumsAvx512(const ExactSumPiece* pieces, int count, const std::int8_t* templ, const unsigned char* const* windows,
                std::int64_t* products, std::int64_t* sums, std::int64_t* squares)
{
    __m512i dot[2][kCells];
    __m512i bytes[kCells];
    __m512i sq[2][kCells];
#pragma GCC unroll 4
    for (int c = 0; c < kCells; ++c) {
        dot[0][c] = dot[1][c] = _mm512_setzero_si512();
        bytes[c] = _mm512_setzero_si512();
        sq[0][c] = sq[1][c] = _mm512_setzero_si512();
    }
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i ones = _mm512_set1_epi8(1);
    const unsigned char* lanes[kCells];
#pragma GCC unroll 4
    for (int c = 0; c < kCells; ++c) {
        lanes[c] = windows[c];
    }
    for (int k = 0; k < count; ++k) {
        const ExactSumPiece& piece = pieces[k];
        const __m512i t = _mm512_loadu_si512(templ + 64 * static_cast<std::ptrdiff_t>(k));
        const bool two = piece.second >= 0;
        const std::ptrdiff_t first = piece.first;
        const std::ptrdiff_t second = two ? piece.second : piece.first + 32;
        const auto firstMask = static_cast<__mmask32>(piece.firstMask);
        const auto secondMask = static_cast<__mmask32>(two ? piece.secondMask : piece.firstMask >> 32);
        const int odd = k & 1;
#pragma GCC unroll 4
        for (int c = 0; c < kCells; ++c) {
            __m512i i;
            if (kWhole) {
                const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[c] + first));
                i = _mm512_inserti64x4(_mm512_castsi256_si512(lo),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[c] + second)), 1);
            } else {
                const __m256i lo = _mm256_maskz_loadu_epi8(firstMask, lanes[c] + first);
                const __m256i hi = _mm256_maskz_loadu_epi8(secondMask, lanes[c] + second);
                i = _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
            }
            if (odd) {
                dot[1][c] = _mm512_dpbusd_epi32(dot[1][c], i, t);
            } else {
                dot[0][c] = _mm512_dpbusd_epi32(dot[0][c], i, t);
            }
            if (kImageSums) {
                bytes[c] = _mm512_dpbusd_epi32(bytes[c], i, ones);
                if (odd) {
                    sq[1][c] = _mm512_dpbusd_epi32(sq[1][c], i, _mm512_xor_si512(i, flip));
                } else {
                    sq[0][c] = _mm512_dpbusd_epi32(sq[0][c], i, _mm512_xor_si512(i, flip));
                }
            }
        }
    }
#pragma GCC unroll 4
    for (int c = 0; c < kCells; ++c) {
        dot[0][c] = _mm512_add_epi32(dot[0][c], dot[1][c]);
        sq[0][c] = _mm512_add_epi32(sq[0][c], sq[1][c]);
    }
    // One by one: passes of four totals at once ran photo 640 x 480's -4 with a 32-pixel template 5% slower.
#pragma GCC unroll 4
    for (int c = 0; c < kCells; ++c) {
        const std::int64_t s = kImageSums ? _mm512_reduce_add_epi32(bytes[c]) : 0;
        products[c] = _mm512_reduce_add_epi32(dot[0][c]);
        if (kImageSums) {
            sums[c] = s;
            squares[c] = static_cast<std::int64_t>(_mm512_reduce_add_epi32(sq[0][c])) + 128 * s;
        }
    }
}

// S and Q of cells windows on one row whose corners lie at corner + 4 * blocks[c], from sums over the span
// they share: per template row, one load of each 64 bytes and two dot products give the sums of i and of
// (i - 128) i over each four columns (sixteen 32-bit lanes a load), summed down the rows; a window's totals
// are then its width / 4 lanes from blocks[c], from the lanes' running totals. A row of windows four
// apart thus costs a few dot products each where the pieces take two per 64 bytes of every window.
// width % 4 == 0 and 4 * blocks[c] + width <= span <= 64 * kVectors; bytes past the span are read only
// where whole says they lie within the row. The lanes and their running totals wrap modulo 2^32 (a tall,
// narrow template's span can pass 2^31); a window's difference is still exact, its S and Q' within 2^31
// (at most 65536 terms, each below 2^15).
template <int kVectors>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"))) void
SpanSumsAvx512(const unsigned char* corner, const TemplateRun* runs, int rows, int width, int span, bool whole,
               const int* blocks, int cells, std::int64_t* sums, std::int64_t* squares)
{
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i ones = _mm512_set1_epi8(1);
    __mmask64 take[kVectors];
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
        const int left = span - 64 * v;
        take[v] = left >= 64 ? ~0ull : (left <= 0 ? 0ull : (1ull << left) - 1ull);
    }
    // Even and odd rows into sums of their own: one chain would wait on the instruction's latency.
    __m512i s[2][kVectors], q[2][kVectors];
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
        s[0][v] = s[1][v] = q[0][v] = q[1][v] = _mm512_setzero_si512();
    }
    for (int r = 0; r < rows; ++r) {
        const unsigned char* at = corner + runs[r].imageOffset;
        const int odd = r & 1;
#pragma GCC unroll 4
        for (int v = 0; v < kVectors; ++v) {
            const __m512i i = whole ? _mm512_loadu_si512(at + 64 * v) : _mm512_maskz_loadu_epi8(take[v], at + 64 * v);
            s[odd][v] = _mm512_dpbusd_epi32(s[odd][v], i, ones);
            q[odd][v] = _mm512_dpbusd_epi32(q[odd][v], i, _mm512_xor_si512(i, flip));
        }
    }
    // Running totals over the lanes: lane k holds the sum of lanes 0 .. k, carried from load to load.
    // totals[k + 1]: the lanes before k (totals[0] none), so a window's sums are two look-ups' difference.
    alignas(64) std::int32_t totals[16 * kVectors + 16];
    alignas(64) std::int32_t totalSquares[16 * kVectors + 16];
    totals[0] = totalSquares[0] = 0;
    __m512i carryS = _mm512_setzero_si512();
    __m512i carryQ = carryS;
#pragma GCC unroll 4
    for (int v = 0; v < kVectors; ++v) {
        _mm512_storeu_si512(totals + 16 * v + 1, CarriedPrefix(_mm512_add_epi32(s[0][v], s[1][v]), carryS));
        _mm512_storeu_si512(totalSquares + 16 * v + 1, CarriedPrefix(_mm512_add_epi32(q[0][v], q[1][v]), carryQ));
    }
    // Sixteen windows at a time: their two look-ups gathered, Q = Q' + 128 S widened to 64 bits.
    const __m512i lanes = _mm512_set1_epi32(width / 4);
    for (int c = 0; c < cells; c += 16) {
        const int left = cells - c;
        const auto part = left >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << left) - 1u);
        const __m512i first = _mm512_maskz_loadu_epi32(part, blocks + c);
        const __m512i last = _mm512_add_epi32(first, lanes);
        const __m512i sum = _mm512_sub_epi32(_mm512_i32gather_epi32(last, totals, 4), _mm512_i32gather_epi32(first, totals, 4));
        const __m512i square =
            _mm512_sub_epi32(_mm512_i32gather_epi32(last, totalSquares, 4), _mm512_i32gather_epi32(first, totalSquares, 4));
        const __m512i sumLo = _mm512_cvtepi32_epi64(_mm512_castsi512_si256(sum));
        const __m512i sumHi = _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(sum, 1));
        const __m512i squareLo = _mm512_add_epi64(_mm512_cvtepi32_epi64(_mm512_castsi512_si256(square)), _mm512_slli_epi64(sumLo, 7));
        const __m512i squareHi =
            _mm512_add_epi64(_mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(square, 1)), _mm512_slli_epi64(sumHi, 7));
        const auto lo = static_cast<__mmask8>(part);
        const auto hi = static_cast<__mmask8>(part >> 8);
        _mm512_mask_storeu_epi64(sums + c, lo, sumLo);
        _mm512_mask_storeu_epi64(sums + c + 8, hi, sumHi);
        _mm512_mask_storeu_epi64(squares + c, lo, squareLo);
        _mm512_mask_storeu_epi64(squares + c + 8, hi, squareHi);
    }
}

// The first of positions[i + 1 ..] before n on another row than positions[i], eight at a time.
__attribute__((target("avx512f"))) int RowEndAvx512(const CellPosition* positions, int i, int n)
{
    const __m512i y = _mm512_set1_epi32(positions[i].y);
    for (int j = i + 1; j < n; j += 8) {
        const int left = n - j;
        const auto take = left >= 8 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << (2 * left)) - 1u);
        const __m512i cells = _mm512_maskz_loadu_epi32(take, positions + j);
        const auto other = static_cast<unsigned>(_mm512_mask_cmpneq_epi32_mask(take & 0xaaaa, cells, y));
        if (other != 0) {
            return j + __builtin_ctz(other) / 2;
        }
    }
    return n;
}

// xs[k] = positions[k].x for k < count, sixteen at a time; true when they rise strictly.
__attribute__((target("avx512f"))) bool RowXsAvx512(const CellPosition* positions, int count, std::int32_t* xs)
{
    const __m512i evens = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const auto lanes = [](int left) {
        return left >= 16 ? static_cast<__mmask16>(0xffff) : (left <= 0 ? static_cast<__mmask16>(0) : static_cast<__mmask16>((1u << left) - 1u));
    };
    for (int k = 0; k < count; k += 16) {
        const int left = count - k;
        const __m512i first = _mm512_maskz_loadu_epi32(lanes(2 * left), positions + k);
        const __m512i second = _mm512_maskz_loadu_epi32(lanes(2 * left - 16), positions + k + 8);
        _mm512_mask_storeu_epi32(xs + k, lanes(left), _mm512_permutex2var_epi32(first, evens, second));
    }
    for (int k = 0; k + 1 < count; k += 16) {
        const __mmask16 take = lanes(count - 1 - k);
        const __m512i x = _mm512_maskz_loadu_epi32(take, xs + k);
        const __m512i next = _mm512_maskz_loadu_epi32(take, xs + k + 1);
        if (_mm512_mask_cmple_epi32_mask(take, next, x) != 0) {
            return false;
        }
    }
    return true;
}

// The first k in [from, to) with xs[k] >= limit (to where none is), xs rising.
__attribute__((target("avx512f"))) int FirstAtLeastAvx512(const std::int32_t* xs, int from, int to, int limit)
{
    const __m512i bound = _mm512_set1_epi32(limit);
    for (int k = from; k < to; k += 16) {
        const int left = to - k;
        const auto take = left >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << left) - 1u);
        const auto at = static_cast<unsigned>(_mm512_mask_cmpge_epi32_mask(take, _mm512_maskz_loadu_epi32(take, xs + k), bound));
        if (at != 0) {
            return k + __builtin_ctz(at);
        }
    }
    return to;
}

// How many of the 64 lanes v (those valid) lie below bound: rising, they are a prefix, so this is the first
// at or past it.
__attribute__((target("avx512f"), always_inline)) inline int CountBelowAvx512(const __m512i* v, const __mmask16* valid, int bound)
{
    const __m512i limit = _mm512_set1_epi32(bound);
    int total = 0;
#pragma GCC unroll 4
    for (int b = 0; b < 4; ++b) {
        total += __builtin_popcount(static_cast<unsigned>(_mm512_mask_cmplt_epi32_mask(valid[b], v[b], limit)));
    }
    return total;
}

// For the corner at xs[0] and the rising corners after it (count in all): the ends of those within a chunk,
// a half and a quarter chunk of it, and the quarters covering the first, each from the first corner the last
// leaves out, counted up to limit. The corners within a chunk are at most 64, one load of 16 each.
__attribute__((target("avx512f"))) void QuarterReachAvx512(const std::int32_t* xs, int count, int limit, int* end,
                                                          int* half, int* quarter, int* covers)
{
    constexpr int kChunkSpan = 64;
    const int x = xs[0];
    // Neighbours all, as a dense flood's rows mostly are: the ends and covers follow from the count.
    const int last = std::min(count, kChunkSpan) - 1;
    if (xs[last] == x + last) {
        *end = last + 1;
        *half = std::min(kChunkSpan / 2, last + 1);
        *quarter = std::min(kChunkSpan / 4, last + 1);
        *covers = std::min(limit, (last + kChunkSpan / 4) / (kChunkSpan / 4));
        return;
    }
    __m512i v[4];
    __mmask16 valid[4];
#pragma GCC unroll 4
    for (int b = 0; b < 4; ++b) {
        const int left = count - 16 * b;
        valid[b] = left >= 16 ? static_cast<__mmask16>(0xffff) : (left <= 0 ? static_cast<__mmask16>(0) : static_cast<__mmask16>((1u << left) - 1u));
        v[b] = _mm512_maskz_loadu_epi32(valid[b], xs + 16 * b);
    }
    *end = CountBelowAvx512(v, valid, x + kChunkSpan);
    *half = CountBelowAvx512(v, valid, x + kChunkSpan / 2);
    *quarter = CountBelowAvx512(v, valid, x + kChunkSpan / 4);
    int c = 1;
    for (int at = *quarter; c < limit && at < *end; at = std::min(CountBelowAvx512(v, valid, xs[at] + kChunkSpan / 4), *end)) {
        ++c;
    }
    *covers = c;
}

// offsets[k] = xs[k] - x0 for k < count (each below 256).
__attribute__((target("avx512f"))) void OffsetsAvx512(const std::int32_t* xs, int count, int x0, std::uint8_t* offsets)
{
    const __m512i first = _mm512_set1_epi32(x0);
    for (int k = 0; k < count; k += 16) {
        const int left = count - k;
        const auto take = left >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << left) - 1u);
        _mm512_mask_cvtepi32_storeu_epi8(offsets + k, take, _mm512_sub_epi32(_mm512_maskz_loadu_epi32(take, xs + k), first));
    }
}

// offsets[k] = the place of the k-th set bit of bits for k < count (the bits past them left out), each set
// bit's place a byte.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2"))) void BitOffsetsAvx512(std::uint64_t bits, int count,
                                                                                 std::uint8_t* offsets)
{
    const std::uint64_t first = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1u;
    const __m512i places = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45,
                                           44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,
                                           25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                                           5, 4, 3, 2, 1, 0);
    const auto take = static_cast<__mmask64>(_pdep_u64(first, bits));
    _mm512_mask_storeu_epi8(offsets, static_cast<__mmask64>(first), _mm512_maskz_compress_epi8(take, places));
}

// The lanes of take of sixteen 32-bit words, widened to 64 bits, stored from to on through masks.
__attribute__((target("avx512f"), always_inline)) inline void StoreWidened(std::int64_t* to, __m512i words, __mmask16 take)
{
    _mm512_mask_storeu_epi64(to, static_cast<__mmask8>(take), _mm512_cvtepu32_epi64(_mm512_castsi512_si256(words)));
    _mm512_mask_storeu_epi64(to + 8, static_cast<__mmask8>(take >> 8),
                             _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(words, 1)));
}

// products[k], sums[k], squares[k] = p[k], s[k], q[k] widened, for k < n <= 16.
__attribute__((target("avx512f"))) void WidenRunAvx512(const std::uint32_t* p, const std::uint32_t* s,
                                                     const std::uint32_t* q, int n, std::int64_t* products,
                                                     std::int64_t* sums, std::int64_t* squares)
{
    const auto take = static_cast<__mmask16>((1u << n) - 1u);
    const std::uint32_t* const from[3] = {p, s, q};
    std::int64_t* const to[3] = {products, sums, squares};
#pragma GCC unroll 3
    for (int v = 0; v < 3; ++v) {
        StoreWidened(to[v], _mm512_maskz_loadu_epi32(take, from[v]), take);
    }
}

// The cells of one row, y % 16 == dy, whose blocks are made (blocks[x / 16] not null): their P from the
// block, S and Q from the box row, widened into products, sums and squares at their index; the others, and
// their indices from first, appended to rest and restAt. Eight cells at a time; returns how many went to rest.
// Without kSums the served cells' S is left alone: -4's bounds take P and Q only.
template <bool kSums>
__attribute__((target("avx512f,avx512vl"))) int ServeRowAvx512(const CellPosition* positions, int n, int first,
                                                             const std::uint32_t* const* blocks, unsigned dy,
                                                             const std::uint32_t* boxSums, const std::uint32_t* boxSquares,
                                                             std::int64_t* products, std::int64_t* sums,
                                                             std::int64_t* squares, CellPosition* rest,
                                                             std::int32_t* restAt)
{
    const __m512i evens = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m256i low = _mm256_set1_epi32(TileProducts::kBlock - 1);
    const __m256i rowStart = _mm256_set1_epi32(static_cast<int>(dy) * TileProducts::kBlock);
    const __m256i lanes = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    int left = 0;
    for (int k = 0; k < n; k += 8) {
        const int count = std::min(8, n - k);
        const auto take = static_cast<__mmask8>((1u << count) - 1u);
        const __m512i cells = _mm512_maskz_loadu_epi64(take, positions + k);
        const __m256i x = _mm512_castsi512_si256(_mm512_permutexvar_epi32(evens, cells));
        const __m512i block = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), take, _mm256_srli_epi32(x, 4), blocks, 8);
        const __mmask8 made = _mm512_test_epi64_mask(block, block);
        const __m512i at = _mm512_add_epi64(
            block, _mm512_slli_epi64(_mm512_cvtepu32_epi64(_mm256_add_epi32(_mm256_and_si256(x, low), rowStart)), 2));
        const __m256i p = _mm512_mask_i64gather_epi32(_mm256_setzero_si256(), made, at, nullptr, 1);
        const __m256i q = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), made, x, boxSquares, 4);
        _mm512_mask_storeu_epi64(products + k, made, _mm512_cvtepu32_epi64(p));
        if (kSums) {
            const __m256i s = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), made, x, boxSums, 4);
            _mm512_mask_storeu_epi64(sums + k, made, _mm512_cvtepu32_epi64(s));
        }
        _mm512_mask_storeu_epi64(squares + k, made, _mm512_cvtepu32_epi64(q));
        const auto others = static_cast<__mmask8>(take & ~made);
        _mm512_mask_compressstoreu_epi64(rest + left, others, cells);
        _mm256_mask_compressstoreu_epi32(restAt + left, others, _mm256_add_epi32(lanes, _mm256_set1_epi32(first + k)));
        left += __builtin_popcount(others);
    }
    return left;
}

// ServeRowAvx512 for the cells of row y told as bits: {64 w + k, y} for the set bits k of words[w], w = lo ..
// hi - 1, in raster order, the first at index `first`. Sixteen columns, one block's row, at a time: the
// cells' P, S and Q compressed out of plain loads, with no gathers. Returns how many went to rest.
template <bool kSums>
__attribute__((target("avx512f,avx512vl,popcnt"))) int ServeBitsAvx512(const std::uint64_t* words, int lo, int hi, int y,
                                                                     int first, const std::uint32_t* const* blocks,
                                                                     unsigned dy, const std::uint32_t* boxSums,
                                                                     const std::uint32_t* boxSquares,
                                                                     std::int64_t* products, std::int64_t* sums,
                                                                     std::int64_t* squares, CellPosition* rest,
                                                                     std::int32_t* restAt)
{
    constexpr int kBlock = TileProducts::kBlock;
    static_assert(4 * kBlock == 64, "a word's four quarters, a block each");
    // The count packed lanes widened.
    const auto widened = [](std::int64_t* to, __m512i packed, int count) __attribute__((target("avx512f,avx512vl"))) {
        StoreWidened(to, packed, static_cast<__mmask16>((1u << count) - 1u));
    };
    int j = 0;  // cells so far
    int left = 0;
    for (int w = lo; w < hi; ++w) {
        const std::uint64_t bits = words[w];
        if (bits == 0) {
            continue;
        }
        for (int q = 0; q < 4; ++q) {
            const auto take = static_cast<__mmask16>(bits >> (kBlock * q));
            if (take == 0) {
                continue;  // and quarters past the row's last block hold none
            }
            const int count = __builtin_popcount(take);
            const int x0 = 64 * w + kBlock * q;
            const std::uint32_t* const block = blocks[x0 / kBlock];
            if (!block) {
                // Not made: the cells go to the other sums (rare where the flood asks).
                for (unsigned m = take; m != 0; m &= m - 1) {
                    rest[left] = {x0 + __builtin_ctz(m), y};
                    restAt[left] = first + j;
                    ++left;
                    ++j;
                }
                continue;
            }
            widened(products + j, _mm512_maskz_compress_epi32(take, _mm512_loadu_si512(block + dy * kBlock)), count);
            if (kSums) {
                widened(sums + j, _mm512_maskz_compress_epi32(take, _mm512_maskz_loadu_epi32(take, boxSums + x0)), count);
            }
            widened(squares + j, _mm512_maskz_compress_epi32(take, _mm512_maskz_loadu_epi32(take, boxSquares + x0)), count);
            j += count;
        }
    }
    return left;
}

// The least and the greatest y of positions[0 .. n), n > 0, eight at a time: the x lanes are left out.
__attribute__((target("avx512f"))) void RowSpanAvx512(const CellPosition* positions, int n, int* top, int* bottom)
{
    constexpr __mmask16 kRows = 0xaaaa;
    const __m512i first = _mm512_set1_epi32(positions[0].y);
    __m512i least = first;
    __m512i most = first;
    for (int k = 0; k < n; k += 8) {
        const int left = n - k;
        const auto take = left >= 8 ? kRows : static_cast<__mmask16>(kRows & ((1u << (2 * left)) - 1u));
        const __m512i cells = _mm512_maskz_loadu_epi32(take, positions + k);
        least = _mm512_mask_min_epi32(least, take, least, cells);
        most = _mm512_mask_max_epi32(most, take, most, cells);
    }
    *top = _mm512_mask_reduce_min_epi32(kRows, least);
    *bottom = _mm512_mask_reduce_max_epi32(kRows, most);
}

// True where some cell of positions[0 .. n) has its right neighbour next, eight at a time.
__attribute__((target("avx512f"))) bool HasNeighboursAvx512(const CellPosition* positions, int n)
{
    const __m512i right = _mm512_set1_epi64(1);  // x + 1, y the same
    for (int k = 0; k + 1 < n; k += 8) {
        const auto take = static_cast<__mmask8>((1u << std::min(8, n - 1 - k)) - 1u);
        const __m512i cells = _mm512_maskz_loadu_epi64(take, positions + k);
        const __m512i next = _mm512_maskz_loadu_epi64(take, positions + k + 1);
        if (_mm512_mask_cmpeq_epi64_mask(take, _mm512_add_epi32(cells, right), next) != 0) {
            return true;
        }
    }
    return false;
}

// The k < n with bound[k] on the passing side of candidate (at least it; at most it where lower) into
// passing; returns how many. Sixteen at a time.
__attribute__((target("avx512f"))) int PassingAvx512(const float* bound, int n, float candidate, bool lower,
                                                   std::int32_t* passing)
{
    const __m512 limit = _mm512_set1_ps(candidate);
    const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    int count = 0;
    for (int k = 0; k < n; k += 16) {
        const auto take = static_cast<__mmask16>(n - k >= 16 ? 0xffffu : (1u << (n - k)) - 1u);
        const __m512 b = _mm512_maskz_loadu_ps(take, bound + k);
        const __mmask16 pass = lower ? _mm512_mask_cmp_ps_mask(take, b, limit, _CMP_LE_OQ)
                                     : _mm512_mask_cmp_ps_mask(take, b, limit, _CMP_GE_OQ);
        _mm512_mask_compressstoreu_epi32(passing + count, pass, _mm512_add_epi32(lanes, _mm512_set1_epi32(k)));
        count += __builtin_popcount(pass);
    }
    return count;
}

// How many of the row's cells have their block made, eight at a time.
__attribute__((target("avx512f,avx512vl"))) int MadeCellsAvx512(const CellPosition* positions, int n,
                                                              const std::uint32_t* const* blocks)
{
    const __m512i evens = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 14, 12, 10, 8, 6, 4, 2, 0);
    int made = 0;
    for (int k = 0; k < n; k += 8) {
        const auto take = static_cast<__mmask8>((1u << std::min(8, n - k)) - 1u);
        const __m512i cells = _mm512_maskz_loadu_epi64(take, positions + k);
        const __m256i x = _mm512_castsi512_si256(_mm512_permutexvar_epi32(evens, cells));
        const __m512i block = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), take, _mm256_srli_epi32(x, 4), blocks, 8);
        made += __builtin_popcount(_mm512_test_epi64_mask(block, block));
    }
    return made;
}

#endif

// The 64 bits of a bit row (CellRowBits) from column x on, x within the row's words; none past them.
inline std::uint64_t RowBitsFrom(const CellRowBits& row, int x)
{
    const int w = x >> 6;
    const int shift = x & 63;
    std::uint64_t bits = row.words[w] >> shift;
    if (shift != 0 && w + 1 < row.hi) {
        bits |= row.words[w + 1] << (64 - shift);
    }
    return bits;
}

// The bits of the window below column `reach` (at most 64).
inline std::uint64_t BitsBelow(std::uint64_t bits, int reach)
{
    return reach >= 64 ? bits : bits & ((std::uint64_t{1} << reach) - 1u);
}

// FirstAtLeastAvx512 and OffsetsAvx512 where the processor has them (the rising rows' paths take them only
// with the dot products).
int FirstAtLeast(const std::int32_t* xs, int from, int to, int limit)
{
#if defined(__x86_64__) || defined(__i386__)
    return FirstAtLeastAvx512(xs, from, to, limit);
#else
    while (from < to && xs[from] < limit) {
        ++from;
    }
    return from;
#endif
}

void Offsets(const std::int32_t* xs, int count, int x0, std::uint8_t* offsets)
{
#if defined(__x86_64__) || defined(__i386__)
    OffsetsAvx512(xs, count, x0, offsets);
#else
    for (int k = 0; k < count; ++k) {
        offsets[k] = static_cast<std::uint8_t>(xs[k] - x0);
    }
#endif
}

}  // namespace

void ExactSumBounds::SetTileUse(TileUse use)
{
    g_tileUse.store(use, std::memory_order_relaxed);
}

ExactSumBounds::TileUse ExactSumBounds::CurrentTileUse()
{
    return g_tileUse.load(std::memory_order_relaxed);
}

ExactSumBounds::~ExactSumBounds() = default;

ExactSumBounds::ExactSumBounds(const ZkImageData& image, const MatchScorer& scorer, int method)
    : m_image(image.imageData), m_stride(image.widthStep), m_method(method), m_level(scorer.Level()),
      m_fullRows(scorer.WholeTemplate()), m_count(scorer.Count()), m_runs(scorer.Runs())
{
    if ((method != -4 && method != 5 && method != -5) || m_count <= 0 || m_count > kMaxCount) {
        return;
    }
    m_usable = true;
    m_dot = DotSumsAvailable() && m_level == VectorLevel::Avx512;
    const std::vector<std::uint8_t>& t = scorer.Pixels();
    std::int64_t total = 0;
    m_templ16.assign(t.begin(), t.end());
    for (std::uint8_t v : t) {
        total += v;
    }
    if (m_dot) {
        MakePieces();
        if (method != -4) {
            m_shifted.resize(t.size());
            FlipTops(t.data(), t.size(), m_shifted.data());
            m_pairedRuns = PairsRuns(m_runs.data(), static_cast<int>(m_runs.size()));
        }
        // Whole rows of at most 128 bytes (the chunk's column sums hold their span): the chunk sums, costed
        // in vector instructions (a group's broadcast, four loads and products; a row's column sums) against
        // a window's pieces (two loads, an insert, a byte sum, a flip, two products, and the reductions).
        if (m_fullRows && !m_runs.empty() && m_runs[0].length <= 128) {
            m_width = m_runs[0].length;
            m_height = static_cast<int>(m_runs.size());
            // The span sums' templates (SpanSums), where their rows of the image outgrow the first-level cache.
            constexpr std::int64_t kFirstLevelCache = 48 * 1024;
            m_spans = m_width % 4 == 0 && m_width <= kSpan / 4 &&
                      static_cast<std::int64_t>(m_height) * m_stride > kFirstLevelCache;
            m_groups = ChunkGroups(m_width);
            m_bitRows = ProcessorHas(Extension::Vbmi2) && ProcessorHas(Extension::Bmi2);
            m_imageWidth = image.width;
            // A coarse grid's rows by the strided sums where their image rows take half the first-level cache
            // or more: there the pieces wait on each window's rows, which the strided pass walks down once.
            // Below that the grid's own sums cost less that way too, yet what follows the grid runs slower
            // after their dense dot products (at half width too; not after their loads alone), for a search of
            // photographs at 640 x 480 no gain. On AMD from family 0x1A nothing after them slows, so every grid
            // takes them.
            if (2 * static_cast<std::int64_t>(m_height) * m_stride >= kFirstLevelCache || AmdFromFamily1A()) {
                m_strided = std::make_unique<StridedWindowSums>(t.data(), m_width, m_height);
                if (!m_strided->Usable()) {
                    m_strided.reset();
                }
            }
            // A group's four t - 128 are its bytes with their top bits flipped, 0 past the row.
            m_groupTempl.assign(static_cast<std::size_t>(m_height) * static_cast<std::size_t>(m_groups), 0);
            const int wholeGroups = m_width / 4;
            for (int r = 0; r < m_height; ++r) {
                const std::uint8_t* row = t.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_width);
                std::int32_t* words = m_groupTempl.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_groups);
                for (int g = 0; g < wholeGroups; ++g) {
                    std::uint32_t word = 0;
                    std::memcpy(&word, row + 4 * g, sizeof word);  // little-endian: byte b at bits 8 b
                    words[g] = static_cast<std::int32_t>(word ^ 0x80808080u);
                }
                if (wholeGroups < m_groups && 4 * wholeGroups < m_width) {
                    std::uint32_t word = 0;
                    for (int c = 4 * wholeGroups; c < m_width; ++c) {
                        word |= static_cast<std::uint32_t>(row[c] ^ 0x80u) << (8 * (c - 4 * wholeGroups));
                    }
                    words[wholeGroups] = static_cast<std::int32_t>(word);
                }
            }
            m_chunkCost = m_height * (m_groups * 9.0 + (kChunk + m_width + 15) / 16 * 4.0) + 4.0 * (kChunk + m_width);
            m_cellCost = static_cast<double>(m_pieces) * 10.0 + 30.0;
            // A half chunk takes two template rows a pass in the whole chunk's vectors: about half its cost.
            m_halfChunkCost = m_chunkCost / 2;
            // A quarter chunk runs a quarter of the whole chunk's products, with a permute each, from one or two
            // loads a row: about a third of the chunk's time. Priced so, -4 on photo 640 x 480 with a 32-pixel
            // template and on parts 2592 x 1944 with a 64-pixel one ran fastest (4% and 9% faster).
            const double quarter = m_width > 32 ? 0.3 : 0.35;
            // On AMD from family 0x1A, whose byte permutes cost more than the dot products they feed, -4 takes the
            // paired chunks instead, as 5 and -5 do.
            m_pairsCross = method == -4 && AmdFromFamily1A();
            m_quarterChunkCost = method == -4 && !m_pairsCross && QuarterChunksFit(m_width) ? m_chunkCost * quarter : 0.0;
            // The fewest corners for which each chunk costs less than the corners alone, and the quarters
            // enough to cost a whole chunk (Sums' rows ask for them each).
            for (int paired = 0; paired < 2; ++paired) {
                const int chunk = paired ? kPairedChunk : kChunk;
                int cells = 1;
                while (cells <= chunk && cells * m_cellCost - m_chunkCost <= 0.0) {
                    ++cells;
                }
                m_wholeCells[paired] = cells;
            }
            while (m_halfCells <= kHalfChunk && m_halfCells * m_cellCost - m_halfChunkCost <= 0.0) {
                ++m_halfCells;
            }
            while (m_quarterCells <= kChunk / 4 && m_quarterCells * m_cellCost <= m_quarterChunkCost) {
                ++m_quarterCells;
            }
            while (m_quarterChunkCost > 0.0 && m_coverLimit * m_quarterChunkCost < m_chunkCost) {
                ++m_coverLimit;
            }
        }
        // Whole templates: the byte tiles' products where they are fast.
        const TileUse use = CurrentTileUse();
        m_tiled = m_fullRows && !m_runs.empty() && use != TileUse::Off &&
                  (use == TileUse::Always || use == TileUse::Foretold || use == TileUse::Rolling ||
                   (TileProducts::Fast() && m_count >= kNarrowTileTemplate));
        if (m_tiled) {
            m_imageData = image;
            m_tilesAtOnce = use == TileUse::Always;
            // m_width holds only rows of up to 128 bytes; the tiles take wider ones too.
            const bool narrow = m_runs[0].length < kTileSide;
            m_tilesTried = narrow && !m_tilesAtOnce;
            m_tileStart = narrow ? kNarrowTileStart : kTileStart;
            m_tileCells = m_runs[0].length >= kLeastWideTile && m_runs[0].length <= kTileSide ? kWideTileCells : kTileCells;
            if (use == TileUse::Foretold || use == TileUse::Rolling) {
                m_tileStart = std::numeric_limits<std::int64_t>::max();
                m_fewestForetold = 1;
                m_rollAlways = use == TileUse::Rolling;
            }
        }
    }
    m_templSquares = scorer.TemplateSquares();
    m_walk = Gamma(m_count - 1.0) * (1.0 + kDoubleSlack);
    const double u = kUnitRoundoff;
    if (method == -4) {
        m_cross = CrossAllowance(m_count, Gamma(m_count - 1.0), m_templSquares);  // see CrossBounds
        // Only behind bounds that stay on alone: before the band bounds, whose exact band sums narrow more,
        // 64-pixel templates ran 5-85% slower (photo and parts, 1024 x 1024 and 2592 x 1944), their floods
        // spread over more tiles than are kept.
        if (StaysAlone() && CrossPrefixBounds::Pays(scorer)) {
            m_prefixes = std::make_unique<CrossPrefixBounds>(image, scorer, method);
            if (!m_prefixes->Usable()) {
                m_prefixes.reset();
            }
        }
        return;
    }
    // The scorer's template mean: its float sum of the bytes is the exact total (below 2^24), divided in
    // float. The deviations e_k are its floats; eta_k = e_k - (t_k - mean) is exact in double (a difference
    // of floats within 2^8 and 2^-38 of each other's scale), and so is each square of a float. The double
    // sums of N squares lie within N 2^-53 (< 2^-36) of their values.
    const float mean = static_cast<float>(total) / static_cast<float>(m_count);
    m_mean = mean;
    m_inverseCount = 1.0 / static_cast<double>(m_count);
    m_centredTotal = static_cast<double>(total) - static_cast<double>(m_count) * m_mean;  // Sterbenz: exact
    const std::vector<float>& e = scorer.Centred();
    double squares = 0.0;
    double etaSquares = 0.0;
    AddCentredSquaresAt(m_level, e.data(), t.data(), m_count, m_mean, &squares, &etaSquares);
    constexpr double kSumSlack = 1.0 / 68719476736.0;  // 2^-36
    m_centredSquaresHigh = squares * (1.0 + kSumSlack);
    // Per term the deviation and the product round once each, (1 + d)(1 + p) - 1 <= 2u + u^2, and the walk's
    // additions move the sum by gamma_(N-1) of the sum of the rounded terms' sizes, (1 + u)^2 times theirs:
    // |F - R| <= growth x sqrt(D sum e^2), and the eta term adds sqrt(D sum eta^2).
    const double growth = (2.0 * u + u * u + Gamma(m_count - 1.0) * (1.0 + u) * (1.0 + u)) * (1.0 + kDoubleSlack);
    m_allowance = (growth * std::sqrt(m_centredSquaresHigh) + std::sqrt(etaSquares * (1.0 + kSumSlack))) *
                  (1.0 + 4.0 * kDoubleSlack);
    // -5: the walk's sum of squares within (1 +- u)^3 (1 +- walk) of D, times the scorer's float sum e^2 and
    // rounded, rooted and rounded: sqrt(D) times these.
    const double templ = m_templSquares;
    m_rootLow = std::sqrt((1.0 - u) * (1.0 - u) * (1.0 - u) * (1.0 - m_walk) * templ * (1.0 - u)) * (1.0 - u) *
                (1.0 - 4.0 * kDoubleSlack);
    m_rootHigh = std::sqrt((1.0 + u) * (1.0 + u) * (1.0 + u) * (1.0 + m_walk) * templ * (1.0 + u)) * (1.0 + u) *
                 (1.0 + 4.0 * kDoubleSlack);
    // -5 given a side (FinishAvx512): the allowance per unit of the estimated root, lifted to hold the plain
    // upper root, and the reciprocals of the roots' factors. Only where every window not constant divides:
    // N Q - S^2 >= 1 puts its lower root at least sqrt(1 / N) m_rootLow.
    if (m_method == -5 && m_centredSquaresHigh > 0.0) {
        m_allowanceHigh = m_allowance * (1.0 + kRootLift) * (1.0 + kRootReach);
        m_inverseRootLow = 1.0 / m_rootLow;
        m_inverseRootHigh = 1.0 / (m_rootHigh * (1.0 + kRootLift));
        m_estimatedRoots = std::sqrt(m_inverseCount) * m_rootLow * (1.0 - kRootLift) > 2e-9;
    }
}

// Cuts the runs into pieces of up to 64 bytes and pairs pieces of up to 32, in run order (the sums are
// exact integers, so the order is free).
void ExactSumBounds::MakePieces()
{
    struct Cut {
        std::ptrdiff_t offset;
        int start;
        int length;
    };
    std::vector<Cut> cuts;
    for (const TemplateRun& run : m_runs) {
        for (int k = 0; k < run.length; k += 64) {
            cuts.push_back({run.imageOffset + k, run.templateStart + k, std::min(64, run.length - k)});
        }
    }
    const auto mask = [](int length) { return length >= 64 ? ~0ull : (1ull << length) - 1ull; };
    for (std::size_t c = 0; c < cuts.size(); ++c) {
        Piece piece{cuts[c].offset, -1, mask(cuts[c].length), 0};
        std::int8_t bytes[64] = {};
        const std::int16_t* const templ = m_templ16.data();  // held: the byte stores could alias the vector
        const int length = cuts[c].length;
        for (int k = 0; k < length; ++k) {
            bytes[k] = static_cast<std::int8_t>(templ[cuts[c].start + k] - 128);
        }
        if (cuts[c].length <= 32 && c + 1 < cuts.size() && cuts[c + 1].length <= 32) {
            ++c;
            piece.second = cuts[c].offset;
            piece.secondMask = static_cast<std::uint32_t>(mask(cuts[c].length));
            const int second = cuts[c].length;
            for (int k = 0; k < second; ++k) {
                bytes[32 + k] = static_cast<std::int8_t>(templ[cuts[c].start + k] - 128);
            }
        }
        m_pieceList.push_back(piece);
        m_pieceTempl.insert(m_pieceTempl.end(), bytes, bytes + 64);
    }
    m_pieces = static_cast<std::int64_t>(m_pieceList.size());
    m_wholePieces = std::all_of(m_pieceList.begin(), m_pieceList.end(), [](const Piece& piece) {
        return piece.second >= 0 ? piece.firstMask == 0xffffffffull && piece.secondMask == 0xffffffffu
                                 : piece.firstMask == ~0ull;
    });
}

// P (and with imageSums S and Q) of up to kCells windows through the dot-product instruction.
void ExactSumBounds::GroupSums(const unsigned char* const* windows, int cells, bool imageSums, std::int64_t* products,
                               std::int64_t* sums, std::int64_t* squares) const
{
#if defined(__x86_64__) || defined(__i386__)
    const unsigned char* lanes[kCells];
    for (int c = 0; c < kCells; ++c) {
        lanes[c] = windows[c < cells ? c : 0];  // spare lanes repeat the first
    }
    std::int64_t p[kCells], s[kCells], q[kCells];
    const int count = static_cast<int>(m_pieceList.size());
    // Two windows or one take the pass over two (a thin flood's rows often hold no more).
    using SumsOf = void (*)(const ExactSumPiece*, int, const std::int8_t*, const unsigned char* const*, std::int64_t*,
                            std::int64_t*, std::int64_t*);
    static constexpr SumsOf kSumsOf[2][2][2] = {
        {{PieceSumsAvx512<false, false, 4>, PieceSumsAvx512<false, false, 2>},
         {PieceSumsAvx512<false, true, 4>, PieceSumsAvx512<false, true, 2>}},
        {{PieceSumsAvx512<true, false, 4>, PieceSumsAvx512<true, false, 2>},
         {PieceSumsAvx512<true, true, 4>, PieceSumsAvx512<true, true, 2>}}};
    const auto sumsOf = kSumsOf[imageSums][m_wholePieces][cells <= 2];
    sumsOf(m_pieceList.data(), count, m_pieceTempl.data(), lanes, p, s, q);
    for (int c = 0; c < cells; ++c) {
        if (imageSums) {
            sums[c] = s[c];
            squares[c] = q[c];
        }
        products[c] = p[c] + 128 * sums[c];
    }
#else
    (void)windows, (void)cells, (void)imageSums, (void)products, (void)sums, (void)squares;
#endif
}

// S and Q of the windows from positions on, at most count, that share a span (SpanSumsAvx512): whole
// template rows of a width divisible by 4, corners rising from the first by multiples of 4, the span
// within 256 bytes. The windows taken, none where fewer than three would share it. Only where m_spans: the
// template's rows of the image outgrow the first-level cache: there each window's pieces load them again
// from further out, where one pass over the span serves all (photographs and parts 2592 x 1944 with
// 32-pixel templates 3-5% faster); where they fit, the pieces' own sums cost less than the span's
// (640 x 480 4% slower with it). Templates up to a quarter of the span wide: wider ones share it among too
// few windows (photograph 1024 x 1024 with a 128-pixel template 2-4% slower with them).
int ExactSumBounds::SpanSums(const Position* positions, int count, const unsigned char* row, std::int64_t* sums,
                             std::int64_t* squares) const
{
#if defined(__x86_64__) || defined(__i386__)
    const int x0 = positions[0].x;
    int blocks[kSpanCells];
    int cells = 0;
    count = std::min(count, kSpanCells);
    for (; cells < count; ++cells) {
        const int offset = positions[cells].x - x0;
        if (offset % 4 != 0 || offset + m_width > kSpan || (cells > 0 && offset <= 4 * blocks[cells - 1])) {
            break;
        }
        blocks[cells] = offset / 4;
    }
    if (cells < 3) {
        return 0;
    }
    const int span = 4 * blocks[cells - 1] + m_width;
    const int vectors = (span + 63) / 64;
    using SumsOf = void (*)(const unsigned char*, const TemplateRun*, int, int, int, bool, const int*, int,
                            std::int64_t*, std::int64_t*);
    static constexpr SumsOf kSumsOf[4] = {SpanSumsAvx512<1>, SpanSumsAvx512<2>, SpanSumsAvx512<3>, SpanSumsAvx512<4>};
    kSumsOf[vectors - 1](row + x0, m_runs.data(), m_height, m_width, span, x0 + 64 * vectors <= m_imageWidth,
                         blocks, cells, sums, squares);
    return cells;
#else
    (void)positions, (void)count, (void)row, (void)sums, (void)squares;
    return 0;
#endif
}

// Whether the span sums hold the windows k .. k + cells - 1, made afresh from k where they do not.
bool ExactSumBounds::SpanCovers(const Position* positions, int k, int j, int cells, const unsigned char* row,
                                int* from, int* to, std::int64_t* sums, std::int64_t* squares) const
{
    if (k < *from || k + cells > *to) {
        *from = k;
        *to = k + SpanSums(positions + k, j - k, row, sums, squares);
    }
    return k + cells <= *to;
}

// P of the windows at corner .. corner + 3 (whole template rows), their loads shared.
void ExactSumBounds::NeighbourProducts(const unsigned char* corner, std::int64_t* products) const
{
#if defined(__x86_64__) || defined(__i386__)
    NeighbourPieceProducts(m_pieceList.data(), static_cast<int>(m_pieceList.size()), m_pieceTempl.data(), corner,
                           products);
#else
    (void)corner, (void)products;
#endif
}

// The sums of the windows at corner + 0 .. 63 (those that fit in the `available` bytes to the row's end);
// with `quarter`, of windows within 16 of the corner through the quarter chunk.
void ExactSumBounds::ChunkSums(const unsigned char* corner, int available, const std::uint32_t* boxSums,
                               const std::uint32_t* boxSquares, const std::uint8_t* offsets, int count, bool quarter,
                               std::int64_t* products, std::int64_t* sums, std::int64_t* squares) const
{
#if defined(__x86_64__) || defined(__i386__)
    // Windows past the half chunk's take the paired groups where they may (see PairedChunks).
    const bool paired = PairedChunks() && boxSums && count > 0 && offsets[count - 1] >= kHalfChunk;
    const auto sumsOf = quarter ? ExactQuarterSums : paired ? ExactPairedChunkSums : ExactChunkSums;
    sumsOf(corner, m_stride, m_width, m_height, m_groupTempl.data(), available, boxSums, boxSquares, offsets, count,
           products, sums, squares);
#else
    (void)corner, (void)available, (void)boxSums, (void)boxSquares, (void)offsets, (void)count, (void)quarter,
        (void)products, (void)sums, (void)squares;
#endif
}

// P, S and Q of one window through the portable exact sums.
void ExactSumBounds::PortableSums(const unsigned char* window, std::int64_t* products, std::int64_t* sum,
                                  std::int64_t* squares) const
{
    const int runCount = static_cast<int>(m_runs.size());
    std::uint32_t p = 0;
    std::uint32_t q = 0;
    ExactTermSums(ExactTerms::Products, true, m_templ16.data(), window, m_runs.data(), runCount, m_level, &p, &q);
    std::uint32_t s = 0;
    for (const TemplateRun& run : m_runs) {
        s += SumBytes(window + run.imageOffset, run.length);
    }
    *products = p;
    *sum = s;
    *squares = q;
}

// P from the byte tiles and S and Q from the box sums for the cells of the rows the box sums serve whose
// block is made or has cells enough on the row to be worth making. The others go to m_rest (their
// indices to m_restAt); returns how many.
int ExactSumBounds::TiledSums(const Position* positions, int n, BoxSums& boxes, const CellRowBits* rows, int rowCount)
{
    constexpr int kBlock = TileProducts::kBlock;
    constexpr std::uint8_t kMade = 255;
    // The tiles' first block costs some tens of microseconds beyond its sums (their buffers, the template's
    // tile rows): a search bounds kTileStart pixels' worth of cells the other way first, and a short one
    // never pays it (parts 640 x 480 with a 64-pixel template 40% slower with them from the start).
    // Before that only the blocks foretold serve, made in bursts.
    // While the grid foretells, the blocks its calls foretold wait for the flood's first call (the one holding
    // neighbours): made in one burst, the tile unit wakes once (photo 640 x 480 with 5 5% faster, with -4 and
    // -5 2-3%).
    bool gridDone = !m_foretelling || m_rolling;
#if defined(__x86_64__) || defined(__i386__)
    gridDone = gridDone || HasNeighboursAvx512(positions, n);  // the tiles run only with the dot products
#endif
    if (!m_foretold.empty() && (m_tiles || m_foretoldCount >= m_fewestForetold) && gridDone) {
        MakeForetold();
    }
    if (m_pendingAt < m_pending.size() && !m_foretelling && n > 0 &&
        (m_tiles || m_pending.size() >= m_fewestForetold)) {
        RollForetold(positions, n, rows, rowCount);
    }
    if (!m_onDemand && (m_tilesAtOnce || m_asked >= m_tileStart)) {
        m_onDemand = true;
        m_demandBase = m_tiles ? m_tiles->BlocksMade() : 0;
    }
    if (!m_onDemand) {
        m_asked += static_cast<std::int64_t>(n) * m_count;
        if (!m_tiles) {
            return n;
        }
    }
    const bool onDemand = m_onDemand;
    const int blocksX = BlocksX();
    if (m_blockMade.empty()) {
        m_blockMade.assign(BlockCount(), std::uint8_t{0});
    }
    if (m_rest.size() < static_cast<std::size_t>(std::max(n, 0))) {
        m_rest.resize(static_cast<std::size_t>(n));
        m_restAt.resize(m_rest.size());
        m_restProducts.resize(m_rest.size());
        m_restSums.resize(m_rest.size());
        m_restSquares.resize(m_rest.size());
        m_blockRuns.resize(m_rest.size());
    }
    int rest = 0;
    // Cells from .. to - 1 left to the chunk and piece sums.
    const auto toRest = [&](int from, int to) {
        for (int c = from; c < to; ++c) {
            m_rest[static_cast<std::size_t>(rest)] = positions[c];
            m_restAt[static_cast<std::size_t>(rest)] = c;
            ++rest;
        }
    };
    m_tiledAsked += onDemand ? n : 0;
    const bool cross = m_method == -4;
    // The box row costs what it did; the cells it serves now spare all of their sums, not a share of them.
    const std::int64_t weight = cross ? 64 : 16;
    const std::int64_t shareWeight = cross ? 16 : 4;  // as Sums prices the others
    int rowAt = 0;  // the first of rows not behind the row being served
    for (int i = 0; i < n;) {
        while (rowAt < rowCount && rows[rowAt].first < i) {
            ++rowAt;
        }
        // A row the list tells again as bits ends where they do.
        const CellRowBits* const told = rowAt < rowCount && rows[rowAt].first == i && rows[rowAt].count > 0 &&
                                                rows[rowAt].count <= n - i
                                            ? &rows[rowAt]
                                            : nullptr;
        int j = told ? i + told->count : i + 1;
#if defined(__x86_64__) || defined(__i386__)
        if (!told) {
            j = RowEndAvx512(positions, i, n);
        }
#endif
        while (!told && j < n && positions[j].y == positions[i].y) {
            ++j;
        }
        const int y = positions[i].y;
        // The row's runs of cells in one block; those whose block is made or worth making take the tiles.
        // The box row spares them all of their sums and the others a share: where it costs more than that,
        // none do.
        const auto by = static_cast<unsigned>(y) / kBlock;
        const auto dy = static_cast<unsigned>(y) % kBlock;
        std::uint8_t* const made = m_blockMade.data() + by * static_cast<std::size_t>(blocksX);
        if (!onDemand) {
            // Only the foretold blocks serve, their cells eight at a time where the processor gathers. Where
            // the row's cells alone pay for its box row, as Sums prices it, the row takes it whichever serve
            // them: no need to count those whose block is made.
            const std::int64_t rowCost = BoxRowCost(positions, i, j, n, boxes);
            if ((j - i) * shareWeight * m_pieces <= rowCost) {
                int tiled = 0;  // the tiles run only with the dot products (m_dot), as the vector paths here do
#if defined(__x86_64__) || defined(__i386__)
                tiled = MadeCellsAvx512(positions + i, j - i, m_tiles->BlockRow(static_cast<int>(by)));
#endif
                const std::int64_t spared = (tiled * weight + (j - i - tiled) * shareWeight) * m_pieces;
                if (tiled == 0 || spared <= rowCost) {
                    toRest(i, j);
                    i = j;
                    continue;
                }
            }
            const std::uint32_t* boxSums = nullptr;
            const std::uint32_t* boxSquares = nullptr;
            boxes.Row(y, &boxSums, &boxSquares);
#if defined(__x86_64__) || defined(__i386__)
            // A row the list tells again as bits, dense enough that sixteen columns at a time cost less than
            // the gathers of its cells.
            if (told && (told->hi - told->lo) * kDenseWordCells <= j - i) {
                rest += (cross ? ServeBitsAvx512<false> : ServeBitsAvx512<true>)(
                    told->words, told->lo, told->hi, y, i, m_tiles->BlockRow(static_cast<int>(by)), dy, boxSums, boxSquares,
                    &m_products[static_cast<std::size_t>(i)], &m_sums[static_cast<std::size_t>(i)],
                    &m_squares[static_cast<std::size_t>(i)], &m_rest[static_cast<std::size_t>(rest)],
                    &m_restAt[static_cast<std::size_t>(rest)]);
                i = j;
                continue;
            }
            rest += (cross ? ServeRowAvx512<false> : ServeRowAvx512<true>)(positions + i, j - i, i, m_tiles->BlockRow(static_cast<int>(by)), dy, boxSums,
                                   boxSquares, &m_products[static_cast<std::size_t>(i)], &m_sums[static_cast<std::size_t>(i)],
                                   &m_squares[static_cast<std::size_t>(i)], &m_rest[static_cast<std::size_t>(rest)],
                                   &m_restAt[static_cast<std::size_t>(rest)]);
#endif
            i = j;
            continue;
        }
        int tiled = 0;
        int runs = 0;
        // Rising rows, as the flood's are, find the runs' ends sixteen corners at a time.
        bool rising = false;
#if defined(__x86_64__) || defined(__i386__)
        m_rowXs.resize(static_cast<std::size_t>(j - i));
        rising = j - i > 8 && RowXsAvx512(positions + i, j - i, m_rowXs.data());
#endif
        for (int k = i; k < j;) {
            const auto bx = static_cast<unsigned>(positions[k].x) / kBlock;
            int end = k + 1;
            if (rising) {
                end = i + FirstAtLeast(m_rowXs.data(), k + 1 - i, j - i, static_cast<int>(bx + 1) * kBlock);
            } else {
                while (end < j && static_cast<unsigned>(positions[end].x) / kBlock == bx) {
                    ++end;
                }
            }
            // A block is made once it has been asked for m_tileCells cells, these among them: a block few
            // cells ask for costs more than their sums do the other way.
            const int asked = made[bx] + (end - k);
            const bool take = made[bx] == kMade || asked >= m_tileCells;
            if (!take) {
                made[bx] = static_cast<std::uint8_t>(asked);
            }
            m_blockRuns[static_cast<std::size_t>(runs++)] = {k, take ? end : -end};
            tiled += take ? end - k : 0;
            k = end;
        }
        const std::int64_t spared = (tiled * weight + (j - i - tiled) * shareWeight) * m_pieces;
        const bool useBoxes = tiled > 0 && spared > (cross ? boxes.StepCost(y) : boxes.Cost(y));
        const std::uint32_t* boxSums = nullptr;
        const std::uint32_t* boxSquares = nullptr;
        if (useBoxes) {
            boxes.Row(y, &boxSums, &boxSquares);
            // The row's blocks to make share their passes.
            if (m_rowXs.size() < static_cast<std::size_t>(runs)) {
                m_rowXs.resize(static_cast<std::size_t>(runs));
            }
            int fresh = 0;
            for (int r = 0; r < runs; ++r) {
                const auto bx = static_cast<unsigned>(positions[m_blockRuns[static_cast<std::size_t>(r)].first].x) / kBlock;
                if (m_blockRuns[static_cast<std::size_t>(r)].second >= 0 && made[bx] != kMade) {
                    m_rowXs[static_cast<std::size_t>(fresh++)] = static_cast<std::int32_t>(bx);
                }
            }
            if (fresh > 1) {
                Tiles().Hold();
                m_tiles->BlocksInRow(static_cast<int>(by), m_rowXs.data(), fresh);
            }
        }
        for (int r = 0; r < runs; ++r) {
            const int k = m_blockRuns[static_cast<std::size_t>(r)].first;
            const int end = m_blockRuns[static_cast<std::size_t>(r)].second;
            if (!useBoxes || end < 0) {
                toRest(k, std::abs(end));
                continue;
            }
            const auto bx = static_cast<unsigned>(positions[k].x) / kBlock;
            made[bx] = kMade;
            m_tileServed += end - k;
            // The blocks of one call share one load of the tile configuration.
            Tiles().Hold();
            const std::uint32_t* row = m_tiles->Block(static_cast<int>(bx), static_cast<int>(by)) + dy * kBlock;
            const int x0 = positions[k].x;
#if defined(__x86_64__) || defined(__i386__)
            if (positions[end - 1].x - x0 == end - 1 - k) {
                // Neighbours: their products, sums and squares lie side by side.
                WidenRunAvx512(row + static_cast<unsigned>(x0) % kBlock, boxSums + x0, boxSquares + x0, end - k,
                               &m_products[static_cast<std::size_t>(k)], &m_sums[static_cast<std::size_t>(k)],
                               &m_squares[static_cast<std::size_t>(k)]);
                continue;
            }
#endif
            for (int c = k; c < end; ++c) {
                const int x = positions[c].x;
                m_products[static_cast<std::size_t>(c)] = row[static_cast<unsigned>(x) % kBlock];
                m_sums[static_cast<std::size_t>(c)] = boxSums[x];
                m_squares[static_cast<std::size_t>(c)] = boxSquares[x];
            }
        }
        i = j;
    }
    if (m_tiles) {
        m_tiles->Release();
        // A narrow template's block pays only where a dense flood takes most of its cells (photographs:
        // some 100 a block); a sparse one takes a few (parts 2592 x 1944 with the tiles from the start: 4
        // a block, 1.8 times slower). So the blocks made by the check before, which have had their rows
        // asked for since, judge whether the tiles go on; where they do not, the other sums take all.
        const std::int64_t blocks = m_tiles->BlocksMade() - m_demandBase;
        if (m_tilesTried && onDemand && blocks >= m_nextDensityCheck) {
            m_tilesStopped = m_tileServed < kDenseCells * m_checkedBlocks;
            m_checkedBlocks = blocks;
            m_nextDensityCheck = 2 * blocks;
        }
    }
    // Where the blocks serve few of the cells asked for, splitting the rows between them and the other sums
    // costs more than the blocks spare (parts 2592 x 1944, method 5, the tiles from the 8192nd cell on: 6%
    // served, 4% slower).
    if (m_tilesTried && onDemand && m_tiledAsked >= m_nextShareCheck) {
        m_tilesStopped = m_tilesStopped || 2 * m_tileServed < m_tiledAsked;
        m_nextShareCheck *= 2;
    }
    return rest;
}

int ExactSumBounds::BlocksX() const
{
    return TileProducts::BlocksFor(m_imageData.width - m_runs[0].length + 1);  // as the tiles count them
}

std::size_t ExactSumBounds::BlockCount() const
{
    const int blocksY = TileProducts::BlocksFor(m_imageData.height - static_cast<int>(m_runs.size()) + 1);
    return static_cast<std::size_t>(BlocksX()) * static_cast<std::size_t>(blocksY);
}

TileProducts& ExactSumBounds::Tiles()
{
    if (!m_tiles) {
        // Made with the first block: a search whose blocks are never worth making pays nothing for them.
        const int width = m_runs[0].length;
        std::vector<std::uint8_t> templ(m_templ16.begin(), m_templ16.end());
        m_tiles = std::make_unique<TileProducts>(m_imageData, templ.data(), width, width, static_cast<int>(m_runs.size()));
    }
    return *m_tiles;
}

void ExactSumBounds::WatchCandidate(float candidate, bool lowerIsBetter)
{
    m_candidate = candidate;
    m_lowerIsBetter = lowerIsBetter;
    const std::int64_t cells = static_cast<std::int64_t>(m_imageData.width - m_runs[0].length + 1) *
                               (m_imageData.height - static_cast<int>(m_runs.size()) + 1);
    m_foretelling = m_tiled && m_runs[0].length < kTileSide && !m_onDemand;
    m_rolling = m_rollAlways || cells >= kForetoldSearch;
}

// The blocks of the first rows' cells whose bounds reach the candidate threshold are foretold. (A block
// needing two of its four grid cells so left out a fifth of the flood's cells, in blocks it fills by a third:
// photo 640 x 480 5-10% slower than from one.) Those rows are a coarse grid's: the first call holding two
// neighbours on a row is a flood's, and ends the foretelling.
void ExactSumBounds::Foretell(const Position* positions, int n, const float* lo, const float* hi)
{
    constexpr int kBlock = TileProducts::kBlock;
    bool neighbours = false;
    m_rowXs.resize(static_cast<std::size_t>(n));
    std::int32_t* const passing = m_rowXs.data();
    int passes = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Only tiled searches foretell, and the tiles run only with the dot products (m_dot).
    neighbours = HasNeighboursAvx512(positions, n);
    passes = neighbours ? 0 : PassingAvx512(m_lowerIsBetter ? lo : hi, n, m_candidate, m_lowerIsBetter, passing);
#else
    (void)lo, (void)hi;
#endif
    if (neighbours) {
        m_foretelling = false;
        if (!m_rolling) {
            m_foretoldMarks = {};
        }
        return;
    }
    const int blocksX = BlocksX();
    if (m_foretoldMarks.empty()) {
        m_foretoldMarks.assign(BlockCount(), std::uint8_t{0});
    }
    for (int c = 0; c < passes; ++c) {
        const int k = passing[c];
        const int bx = positions[k].x / kBlock;
        const int by = positions[k].y / kBlock;
        std::uint8_t& foretold = m_foretoldMarks[static_cast<std::size_t>(by) * static_cast<std::size_t>(blocksX) + static_cast<std::size_t>(bx)];
        // Which half of the block the cell lies in: the flood spills to that side's neighbour.
        const std::uint8_t side = positions[k].x % kBlock < kBlock / 2 ? 2 : 4;
        const std::uint8_t before = foretold;
        foretold |= static_cast<std::uint8_t>(1 | side);
        if ((before & 1) == 0) {
            ++m_foretoldCount;
            if (m_rolling) {
                m_pending.emplace_back(by, bx);
            } else if ((before & kListed) == 0) {
                m_foretold.emplace_back(bx, by);
            }
        }
        // Made at once, the block beside it on the cell's side comes too, as RollForetold lists it.
        const int beside = side == 2 ? bx - 1 : bx + 1;
        if (!m_rolling && (before & side) == 0 && beside >= 0 && beside < blocksX) {
            std::uint8_t& next = m_foretoldMarks[static_cast<std::size_t>(by) * static_cast<std::size_t>(blocksX) + static_cast<std::size_t>(beside)];
            if ((next & (1 | kListed)) == 0) {
                next |= kListed;
                m_foretold.emplace_back(beside, by);
            }
        }
    }
}

// The blocks foretold, back to back: a column's runs of them share their passes down the image.
void ExactSumBounds::MakeForetold()
{
    TileProducts& tiles = Tiles();
    const int blocksX = BlocksX();
    if (m_blockMade.empty()) {
        m_blockMade.assign(BlockCount(), std::uint8_t{0});
    }
    tiles.Hold();
    tiles.BlocksInColumns(m_foretold);
    tiles.Release();
    for (const auto& [bx, by] : m_foretold) {
        m_blockMade[static_cast<std::size_t>(by) * static_cast<std::size_t>(blocksX) + static_cast<std::size_t>(bx)] = 255;
    }
    m_foretold.clear();
}

// The foretold blocks of the block rows the cells asked for span, those not yet made, in one burst. The
// flood asks rows in raster order: blocks of rows above the first it asks for now are never asked for
// again, and are not made; those made go, their memory, still in the caches, taking the next ones (photo
// 2592 x 1944 with 5 about 1% faster). Where the grid foretold fewer than one block in kSparseForetold,
// none are.
// (Their row neighbours as well: photo 2592 x 1944 with 5 and -5 8-12% faster, with -4 4%, parts with -4
// and -5 5-8%; with those above and below too, no faster.)
void ExactSumBounds::RollForetold(const Position* positions, int n, const CellRowBits* rows, int rowCount)
{
    constexpr int kBlock = TileProducts::kBlock;
    if (!m_pendingListed) {
        m_pendingListed = true;
        if (m_pending.size() * kSparseForetold < BlockCount()) {
            m_pendingAt = m_pending.size();
            m_foretoldMarks = {};
            return;
        }
        // The flood spills past the foretold blocks' sides: their neighbours on the row come too, on the sides
        // of the halves holding their foretelling cells (of the neighbours on both sides, a third served fewer
        // than 16 cells, a tenth none: photo 2592 x 1944 with -4 3% faster, parts with -5 2%). Marked and
        // walked in raster order, not sorted (tens of thousands of blocks in a camera image).
        // Foretell marked every block it listed, so the marks alone give the list.
        const int blocksX = BlocksX();
        const int blocksY = static_cast<int>(BlockCount() / static_cast<std::size_t>(blocksX));
        const std::vector<std::uint8_t> marks = std::move(m_foretoldMarks);
        m_foretoldMarks = {};
        const std::uint8_t* const mark = marks.data();
        m_pending.clear();
        for (int by = 0; by < blocksY; ++by) {
            const std::uint8_t* const row = mark + static_cast<std::size_t>(by) * static_cast<std::size_t>(blocksX);
            for (int bx = 0; bx < blocksX; ++bx) {
                if ((row[bx] & 1) != 0 || (bx > 0 && (row[bx - 1] & 4) != 0) || (bx + 1 < blocksX && (row[bx + 1] & 2) != 0)) {
                    m_pending.emplace_back(by, bx);
                }
            }
        }
        // The rolling blocks serve the dense stretches; blocks made as the other cells ask pay less than
        // those cells' chunk sums cost.
        m_tileStart = std::numeric_limits<std::int64_t>::max();
    }
    int top = positions[0].y;
    int bottom = top;
    if (rowCount > 0 && rows[0].first == 0 && rows[rowCount - 1].first + rows[rowCount - 1].count == n) {
        // Rows that tell the whole list hold its rows.
        for (int k = 0; k < rowCount; ++k) {
            top = std::min(top, rows[k].y);
            bottom = std::max(bottom, rows[k].y);
        }
    } else {
#if defined(__x86_64__) || defined(__i386__)
        RowSpanAvx512(positions, n, &top, &bottom);  // the tiles run only with the dot products
#else
        for (int k = 1; k < n; ++k) {
            top = std::min(top, positions[k].y);
            bottom = std::max(bottom, positions[k].y);
        }
#endif
    }
    const int first = top / kBlock;
    const int last = bottom / kBlock;
    if (m_tiles) {
        const int dropFrom = m_tiles->DropRowsAbove(first);
        // The dropped rows' blocks are gone: a later ask of them counts its cells afresh.
        const int blocksX = BlocksX();
        const int dropTo = std::min(first, static_cast<int>(BlockCount() / static_cast<std::size_t>(blocksX)));
        if (!m_blockMade.empty() && dropFrom < dropTo) {
            std::fill(m_blockMade.begin() + static_cast<std::ptrdiff_t>(dropFrom) * blocksX,
                      m_blockMade.begin() + static_cast<std::ptrdiff_t>(dropTo) * blocksX, std::uint8_t{0});
        }
    }
    while (m_pendingAt < m_pending.size() && m_pending[m_pendingAt].first < first) {
        ++m_pendingAt;
    }
    while (m_pendingAt < m_pending.size() && m_pending[m_pendingAt].first <= last) {
        m_foretold.emplace_back(m_pending[m_pendingAt].second, m_pending[m_pendingAt].first);
        ++m_pendingAt;
    }
    if (!m_foretold.empty()) {
        MakeForetold();
        // The image rows the next block row's burst adds, while the flood walks this one's cells: the burst
        // waited on them (photo 2592 x 1944 with 5 and -4 about 1% faster).
        m_tiles->PrefetchRowFor(last + 1);
    }
}

std::int64_t ExactSumBounds::BoxRowCost(const Position* positions, int i, int j, int n, const BoxSums& boxes) const
{
    const int y = positions[i].y;
    const bool apart = (j < n && positions[j].y > y + 1) || (i > 0 && positions[i - 1].y < y - 1);
    return m_method == -4 || apart ? boxes.StepCost(y) : boxes.Cost(y);
}

// P, S and Q of n cells into products, sums and squares, by the chunks, pieces and stretches.
void ExactSumBounds::Sums(const Position* positions, int n, BoxSums* boxes, std::int64_t* __restrict products, std::int64_t* __restrict sums,
                          std::int64_t* __restrict squares, const CellRowBits* rows, int rowCount)
{
    int rowAt = 0;
    for (int i = 0; i < n;) {
        int j = i + 1;
        // A row told as bits: its cells end where its count says.
        const CellRowBits* told = nullptr;
        if (m_bitRows && m_dot && rows) {
            while (rowAt < rowCount && rows[rowAt].first + rows[rowAt].count <= i) {
                ++rowAt;
            }
            if (rowAt < rowCount && rows[rowAt].first == i && rows[rowAt].count > 0) {
                told = &rows[rowAt];
                j = i + told->count;
            }
        }
#if defined(__x86_64__) || defined(__i386__)
        if (m_dot && !told) {
            j = RowEndAvx512(positions, i, n);
        }
#endif
        while (!told && j < n && positions[j].y == positions[i].y) {
            ++j;
        }
        const int y = positions[i].y;
        const unsigned char* row = m_image + static_cast<std::ptrdiff_t>(y) * m_stride;
        if (!m_dot) {
            for (int k = i; k < j; ++k) {
                PortableSums(row + positions[k].x, &products[k], &sums[k], &squares[k]);
            }
            i = j;
            continue;
        }
        // A coarse grid's row, its corners a step apart: the chunks would each serve a few of them, the pieces
        // load each window's rows afresh.
        if (m_strided && j - i >= kStridedCells) {
            const int x0 = positions[i].x;
            const int step = positions[i + 1].x - x0;
            bool even = StridedWindowSums::TakesStep(step);
            for (int k = i + 2; even && k < j; ++k) {
                even = positions[k].x == x0 + (k - i) * step;
            }
            if (even) {
                m_strided->Sums(row + x0, m_stride, step, j - i, m_imageWidth - x0, &products[i], &sums[i], &squares[i]);
                i = j;
                continue;
            }
        }
        // The box sums spare a byte sum, a flip and a dot product per 64-byte piece of each window, and the
        // chunks' column sums, and they open the half chunks. For 5 and -5, whose floods evaluate most cells
        // of a photograph's rows, that pays from a quarter of the pieces' count (photographs 640 x 480 and
        // 1024 x 1024 with 32- and 64-pixel templates 10-15% faster). -4 pays from a sixteenth, against what
        // the row costs now: its coarse grid's rows lie too far apart to share a fresh start, and its flood
        // asks for a few cells ahead of its runs, which the box rows kept serve again (photo 1024 x 1024 t64 and
        // parts 640 x 480 t32 7-9% faster than from an eighth, no row slower). Rows a call asks for apart, as a
        // coarse grid's, share no fresh start either: each pays what it costs now (photo 640 x 480 and
        // 1024 x 1024 with a 32-pixel template and 5 or -5 5-14% faster).
        const bool cross = m_method == -4;
        const std::int64_t weight = cross ? 16 : 4;
        const std::int64_t rowCost = boxes ? BoxRowCost(positions, i, j, n, *boxes) : 0;
        const bool useBoxes = boxes && m_fullRows && static_cast<std::int64_t>(j - i) * m_pieces * weight > rowCost;
        const std::uint32_t* boxSums = nullptr;
        const std::uint32_t* boxSquares = nullptr;
        if (useBoxes) {
            boxes->Row(y, &boxSums, &boxSquares);
        }
        // Windows within a chunk of the first: together where that costs less than one by one; with the box
        // sums, those within half a chunk for half the cost where that spares more.
        // With quarter chunks (-4), a chunk pays only where the quarters covering its windows would cost more.
        const bool quarters = useBoxes && m_quarterChunkCost > 0.0;
        // Without quarters, the chunk's and the half chunk's ends only move right as k does (the x rise along
        // a stretch), so each call goes on from the last one's.
        int endAt = i;
        int halfAt = i;
        // Rows whose corners rise, as the flood's do, find the chunks' ends and offsets sixteen corners at a
        // time, from the corners' x in xs[k - i].
        bool rising = false;
        const std::int32_t* xs = nullptr;
        // Without quarters a row told as bits finds its chunks' corners from them, sixty-four columns at once.
        const bool bits = told && !quarters && m_chunkCost > 0.0;
#if defined(__x86_64__) || defined(__i386__)
        // (With quarters only rows of more than a few corners: a short row's scans cost less than the look.)
        constexpr int kQuarterRow = 48;
        if (m_chunkCost > 0.0 && (!quarters || j - i > kQuarterRow) && !bits) {
            m_rowXs.resize(static_cast<std::size_t>(j - i));
            rising = RowXsAvx512(positions + i, j - i, m_rowXs.data());
            xs = m_rowXs.data();
        }
#endif
        const int chunk = useBoxes && PairedChunks() ? kPairedChunk : kChunk;
        // Quarters enough to cost a whole chunk: more change nothing.
        const int coverLimit = m_coverLimit;
        // The fewest corners for which a whole chunk, a half or a quarter chunk costs less than the corners alone.
        int wholeCells = 1;
        int halfCells = 1;
        int quarterCells = 1;
        if (rising || bits) {
            wholeCells = m_wholeCells[useBoxes && PairedChunks()];
            halfCells = useBoxes ? m_halfCells : kHalfChunk + 1;
            quarterCells = quarters ? m_quarterCells : 1;
        }
        std::uint64_t window = 0;  // bits: the corners from k's on, bit d for column x + d
        const auto chunkEnd = [&](int k) {
            int end = k + 1;
            int half = k + 1;
            int quarter = k + 1;
            int covers = 1;  // quarters covering the windows so far, each from the first window it takes
            if (bits) {
                // The corners within each chunk's reach counted; too few for either to pay: alone.
                window = RowBitsFrom(*told, positions[k].x);
                const int inWhole = __builtin_popcountll(BitsBelow(window, chunk));
                const int inHalf = __builtin_popcountll(BitsBelow(window, kHalfChunk));
                if (inWhole < wholeCells && inHalf < halfCells) {
                    return k;
                }
                end = k + inWhole;
                half = k + inHalf;
            } else if (quarters && rising) {
                // Too few corners within any chunk's reach for it to pay: alone, without the scan.
                const int x = xs[k - i];
                if ((k + wholeCells > j || xs[k - i + wholeCells - 1] >= x + kChunk) &&
                    (k + halfCells > j || xs[k - i + halfCells - 1] >= x + kHalfChunk) &&
                    (k + quarterCells > j || xs[k - i + quarterCells - 1] >= x + kChunk / 4)) {
                    return k;
                }
#if defined(__x86_64__) || defined(__i386__)
                QuarterReachAvx512(xs + (k - i), j - k, coverLimit, &end, &half, &quarter, &covers);
                end += k;
                half += k;
                quarter += k;
#endif
            } else if (quarters) {
                int cover = positions[k].x;
                while (end < j && positions[end].x < positions[k].x + kChunk && positions[end].x > positions[end - 1].x) {
                    half += positions[end].x < positions[k].x + kHalfChunk;
                    quarter += positions[end].x < positions[k].x + kChunk / 4;
                    if (positions[end].x >= cover + kChunk / 4) {
                        ++covers;
                        cover = positions[end].x;
                    }
                    ++end;
                }
            } else if (rising) {
                // Corners past k + chunk - 1 lie at least chunk right of k's. Where too few lie within either
                // chunk's reach for it to pay, the corner goes on alone without the scans.
                const int x = xs[k - i];
                const bool fewWhole = k + wholeCells > j || xs[k - i + wholeCells - 1] >= x + chunk;
                const bool fewHalf = k + halfCells > j || xs[k - i + halfCells - 1] >= x + kHalfChunk;
                if (fewWhole && fewHalf) {
                    return k;
                }
                const int reach = std::min(j, k + chunk);
                if (xs[reach - 1 - i] == x + (reach - 1 - k)) {
                    // Neighbours all the way, as a dense flood's rows mostly are: no scans.
                    end = reach;
                    half = std::min(end, k + kHalfChunk);
                } else {
                    end = i + FirstAtLeast(xs, std::max(endAt, k + 1) - i, reach - i, x + chunk);
                    half = i + FirstAtLeast(xs, std::max(halfAt, k + 1) - i, std::min(end, k + kHalfChunk) - i, x + kHalfChunk);
                }
                endAt = end;
                halfAt = half;
            } else {
                end = std::max(endAt, k + 1);
                while (end < j && positions[end].x < positions[k].x + chunk && positions[end].x > positions[end - 1].x) {
                    ++end;
                }
                half = std::max(halfAt, k + 1);
                while (half < end && positions[half].x < positions[k].x + kHalfChunk) {
                    ++half;
                }
                endAt = end;
                halfAt = half;
            }
            if (m_chunkCost <= 0.0) {
                return k;
            }
            const double whole = (end - k) * m_cellCost - m_chunkCost;
            if (quarters && (whole <= 0.0 || covers * m_quarterChunkCost < m_chunkCost) &&
                (quarter - k) * m_cellCost > m_quarterChunkCost) {
                return quarter;
            }
            const double halfSaving = useBoxes ? (half - k) * m_cellCost - m_halfChunkCost : 0.0;
            if (halfSaving > 0.0 && halfSaving >= whole) {
                return half;
            }
            return whole > 0.0 ? end : k;
        };
        // Without the box sums, S and Q of the windows from spanFrom to spanTo, shared from their span.
        int spanFrom = i;
        int spanTo = i;
        std::int64_t spanSums[kSpanCells];
        std::int64_t spanSquares[kSpanCells];
        for (int k = i; k < j;) {
            const int end = chunkEnd(k);
            if (end > k) {
                std::uint8_t offsets[kChunk];
                const int x0 = positions[k].x;
                if (bits) {
#if defined(__x86_64__) || defined(__i386__)
                    BitOffsetsAvx512(window, end - k, offsets);
#endif
                } else if (rising) {
                    Offsets(xs + (k - i), end - k, x0, offsets);
                } else {
                    for (int c = k; c < end; ++c) {
                        offsets[c - k] = static_cast<std::uint8_t>(positions[c].x - x0);
                    }
                }
                // Windows within a quarter chunk take it, whichever chunk priced them.
                const bool quarter = quarters && offsets[end - k - 1] < kChunk / 4;
                ChunkSums(row + x0, m_imageWidth - x0, useBoxes ? boxSums + x0 : nullptr,
                          useBoxes ? boxSquares + x0 : nullptr, offsets, end - k, quarter, &products[k], &sums[k],
                          &squares[k]);
                k = end;
                continue;
            }
            // 5 and -5: corners within eight of the first take P from one stretch pass, which costs less
            // than two passes of the pieces over four corners, S and Q from the box sums.
            if (useBoxes && !m_shifted.empty() && m_imageWidth - m_width + 1 >= 8) {
                int end = k + 1;
                while (end < j && positions[end].x > positions[end - 1].x &&
                       positions[end].x < positions[k].x + 8) {
                    ++end;
                }
                if (end > k + 1) {
                    const int width = positions[end - 1].x < positions[k].x + 4 ? 4 : 8;
                    const int x0 = std::min(positions[k].x, m_imageWidth - m_width + 1 - width);
                    std::int64_t p[8];
                    DotStretch(m_shifted.data(), row + x0, m_runs.data(), static_cast<int>(m_runs.size()), width,
                               m_pairedRuns, p);
                    for (int c = k; c < end; ++c) {
                        const int x = positions[c].x;
                        sums[c] = boxSums[x];
                        squares[c] = boxSquares[x];
                        products[c] = p[x - x0] + 128 * static_cast<std::int64_t>(boxSums[x]);
                    }
                    k = end;
                    continue;
                }
            }
            // Corners within four of the first take P from its loads, S and Q from the box sums.
            const auto neighbourEnd = [&](int first) {
                const int x0 = positions[first].x;
                int end = first + 1;
                if (!useBoxes || m_width == 0 || x0 + kCells - 1 + m_width > m_imageWidth) {
                    return end;
                }
                while (end < j && positions[end].x > positions[end - 1].x && positions[end].x < x0 + kCells) {
                    ++end;
                }
                return end;
            };
            const int near = neighbourEnd(k);
            if (near > k + 1) {
                std::int64_t p[kCells];
                NeighbourProducts(row + positions[k].x, p);
                for (int c = k; c < near; ++c) {
                    const int x = positions[c].x;
                    sums[c] = boxSums[x];
                    squares[c] = boxSquares[x];
                    products[c] = p[x - positions[k].x] + 128 * static_cast<std::int64_t>(boxSums[x]);
                }
                k = near;
                continue;
            }
            int cells = 1;
            while (cells < kCells && k + cells < j && neighbourEnd(k + cells) == k + cells + 1) {
                ++cells;
            }
            const unsigned char* windows[kCells];
            std::int64_t p[kCells], s[kCells], q[kCells];
            for (int c = 0; c < cells; ++c) {
                const int x = positions[k + c].x;
                windows[c] = row + x;
                if (useBoxes) {
                    s[c] = boxSums[x];
                    q[c] = boxSquares[x];
                }
            }
            if (useBoxes && !m_shifted.empty() && cells <= 2) {
                // One or two windows alone cost less than the pieces' pass over four; with paired runs, half
                // again.
                const int runCount = static_cast<int>(m_runs.size());
                if (m_pairedRuns) {
                    DotFew(m_shifted.data(), windows, cells, m_runs.data(), runCount, p);
                } else {
                    for (int c = 0; c < cells; ++c) {
                        p[c] = DotProducts(m_shifted.data(), windows[c], m_runs.data(), runCount);
                    }
                }
                for (int c = 0; c < cells; ++c) {
                    p[c] += 128 * s[c];
                }
            } else if (!useBoxes && m_spans &&
                       SpanCovers(positions, k, j, cells, row, &spanFrom, &spanTo, spanSums, spanSquares)) {
                for (int c = 0; c < cells; ++c) {
                    s[c] = spanSums[k + c - spanFrom];
                    q[c] = spanSquares[k + c - spanFrom];
                }
                GroupSums(windows, cells, false, p, s, q);
            } else {
                GroupSums(windows, cells, !useBoxes, p, s, q);
            }
            for (int c = 0; c < cells; ++c) {
                products[k + c] = p[c];
                sums[k + c] = s[c];
                squares[k + c] = q[c];
            }
            k += cells;
        }
        i = j;
    }
}

void ExactSumBounds::Bound(const Position* positions, int n, float* lo, float* hi, BoxSums* boxes, const float* side,
                           const CellRowBits* rows, int rowCount)
{
    // Scratch that only grows: sizing it down and up again between calls would zero it each time.
    if (m_products.size() < static_cast<std::size_t>(std::max(n, 0))) {
        m_products.resize(static_cast<std::size_t>(n));
        m_sums.resize(m_products.size());
        m_squares.resize(m_products.size());
    }
    const int rest = m_tiled && !m_tilesStopped && boxes ? TiledSums(positions, n, *boxes, rows, rowCount) : n;
    if (rest == n) {
        Sums(positions, n, boxes, m_products.data(), m_sums.data(), m_squares.data(), rows, rowCount);
    } else if (rest > 0) {
        Sums(m_rest.data(), rest, boxes, m_restProducts.data(), m_restSums.data(), m_restSquares.data());
        for (int k = 0; k < rest; ++k) {
            const auto at = static_cast<std::size_t>(m_restAt[static_cast<std::size_t>(k)]);
            m_products[at] = m_restProducts[static_cast<std::size_t>(k)];
            m_sums[at] = m_restSums[static_cast<std::size_t>(k)];
            m_squares[at] = m_restSquares[static_cast<std::size_t>(k)];
        }
    }
    FromSums(m_products.data(), m_sums.data(), m_squares.data(), n, lo, hi, side);
    if (m_narrow && side) {
        m_prefixes->Narrow(positions, n, m_products.data(), m_squares.data(), *side, lo, hi);
    }
    if (m_foretelling && boxes) {
        Foretell(positions, n, lo, hi);
    }
}

void ExactSumBounds::FromSums(const std::int64_t* products, const std::int64_t* sums, const std::int64_t* squares, int n,
                              float* lo, float* hi, const float* side) const
{
    int k = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (m_dot) {
        k = FinishAvx512(products, sums, squares, n, lo, hi, side);
        if (k < n) {
            // The last few windows through the lanes too, the spare lanes repeating the first of them: each
            // lane's bounds are its own window's.
            std::int64_t p[8], s[8], q[8];
            float low[8], high[8];
            for (int c = 0; c < 8; ++c) {
                const int at = k + c < n ? k + c : k;
                p[c] = products[at];
                s[c] = sums[at];
                q[c] = squares[at];
            }
            FinishAvx512(p, s, q, 8, low, high, side);
            for (int c = 0; k < n; ++k, ++c) {
                lo[k] = low[c];
                hi[k] = high[c];
            }
        }
    }
#endif
    for (; k < n; ++k) {
        FromSums(products[k], sums[k], squares[k], lo + k, hi + k);
    }
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

// The covariance bounds of FinishAvx512 from fl(rootD x allowance), the plain steps' own additions.
__attribute__((target("avx512f"), always_inline)) inline void CovarianceBounds(__m512d r, __m512d scaled, __m512d rest,
                                                                              __m512d* low, __m512d* high)
{
    const __m512d slack = _mm512_set1_pd(kDoubleSlack);
    const __m512d allowance = _mm512_add_pd(scaled, rest);
    const __m512d margin = _mm512_mul_pd(slack, _mm512_add_pd(_mm512_abs_pd(r), allowance));
    *low = _mm512_sub_pd(_mm512_sub_pd(r, allowance), margin);
    *high = _mm512_add_pd(_mm512_add_pd(r, allowance), margin);
}

// q + |q| by.
__attribute__((target("avx512f"), always_inline)) inline __m512d Widened(__m512d q, __m512d by)
{
    return _mm512_fmadd_pd(_mm512_abs_pd(q), by, q);
}

}  // namespace

// FromSums for eight windows at a time, the same steps in double lanes (but for -5 given a side, whose estimated roots
// settle most cells: see Bound), the outward roundings to float by the conversions' own directed rounding (toward -inf
// is the largest float at most the value, as Below gives). Returns how many windows it took (a multiple of eight); the
// rest are left to FromSums.
__attribute__((target("avx512f,avx512dq,avx512vl"))) int
ExactSumBounds::FinishAvx512(const std::int64_t* products, const std::int64_t* sums, const std::int64_t* squares, int n,
                             float* lo, float* hi, const float* side) const
{
    constexpr int kDown = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
    constexpr int kUp = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
    const __m512d slack = _mm512_set1_pd(kDoubleSlack);
    const __m512d one = _mm512_set1_pd(1.0);
#define TREMOVA_ABS(v) _mm512_abs_pd(v)
    int k = 0;
    if (m_method == -4) {
        const __m512i limit = _mm512_set1_epi64(static_cast<long long>(kExactFloatLimit));
        const __m256 templF = _mm256_set1_ps(m_templSquares);
        const __m512d templD = _mm512_set1_pd(m_templSquares);
        for (; k + 8 <= n; k += 8) {
            const __m512i p = _mm512_loadu_si512(products + k);
            const __m512i q = _mm512_loadu_si512(squares + k);
            const __mmask8 exactP = _mm512_cmplt_epi64_mask(p, limit);
            const __mmask8 exactQ = _mm512_cmplt_epi64_mask(q, limit);
            const __mmask8 both = exactP & exactQ;
            // Each path only where a lane takes it: their divisions and roots hold the loop up, and a flood's
            // neighbours mostly take the same one.
            __m256 low = _mm256_setzero_ps();
            __m256 high = _mm256_setzero_ps();
            if (both != 0xff) {
                // The exact sums, each widened by its walk's allowance where it passes 2^24.
                const __m512d pd = _mm512_cvtepi64_pd(p);
                const __m512d qd = _mm512_cvtepi64_pd(q);
                const __m512d quotient = _mm512_div_pd(pd, _mm512_sqrt_pd(_mm512_mul_pd(qd, templD)));
                __m512d lowD;
                __m512d highD;
                m_cross.Bounds8(quotient, m_cross.RelativeOf8(pd, exactP), m_cross.RelativeOf8(qd, exactQ), &lowD, &highD);
                low = _mm512_cvt_roundpd_ps(lowD, kDown);
                high = _mm512_cvt_roundpd_ps(highD, kUp);
            }
            if (both != 0) {
                // Both exact: the scorer's own float steps.
                const __m256 pf = _mm512_cvtepi64_ps(p);
                const __m256 root = _mm256_sqrt_ps(_mm256_mul_ps(_mm512_cvtepi64_ps(q), templF));
                const __mmask8 zeroRoot = _mm512_cmp_pd_mask(_mm512_cvtps_pd(root), _mm512_set1_pd(1e-11), _CMP_LE_OQ);
                const __m256 exact = _mm256_mask_blend_ps(zeroRoot, _mm256_div_ps(pf, root), _mm256_set1_ps(-1.0f));
                low = _mm256_mask_blend_ps(both, low, exact);
                high = _mm256_mask_blend_ps(both, high, exact);
            }
            if (m_templSquares == 0.0f) {
                low = high = _mm256_set1_ps(-1.0f);
            }
            _mm256_storeu_ps(lo + k, low);
            _mm256_storeu_ps(hi + k, high);
        }
        return k;
    }
    const __m512d countD = _mm512_set1_pd(static_cast<double>(m_count));
    const __m512d inverse = _mm512_set1_pd(m_inverseCount);
    const __m512d templMean = _mm512_set1_pd(m_mean);
    const __m512d centredTotal = _mm512_set1_pd(m_centredTotal);
    const __m512d allowanceFactor = _mm512_set1_pd(m_allowance);
    const bool constantTemplate = m_centredSquaresHigh == 0.0;
    const __m512d sideD = _mm512_set1_pd(side ? *side : 0.0f);
    const __m512d sideBelow = _mm512_set1_pd(side ? std::nextafter(*side, -HUGE_VALF) : 0.0f);  // the float below
    const bool estimated = m_estimatedRoots && side != nullptr;
    for (; k + 8 <= n; k += 8) {
        // N Q - S^2 exact in double: N Q and S^2 below 2^48, the square exact and the difference rounded once.
        const __m512d sd = _mm512_cvtepi64_pd(_mm512_loadu_si512(sums + k));
        const __m512d spread = _mm512_fmsub_pd(countD, _mm512_cvtepi64_pd(_mm512_loadu_si512(squares + k)),
                                               _mm512_mul_pd(sd, sd));
        const __mmask8 constant = _mm512_cmp_pd_mask(spread, _mm512_setzero_pd(), _CMP_EQ_OQ);
        // The window mean fl(S / N) is mu rounded to float: S / N (S < 2^24, N <= 2^16) is no float's midpoint
        // (S would be a multiple of the midpoint's odd 25-bit mantissa) and lies at least 2^-41 of itself from
        // each, mu within 2^-51 of it.
        const __m512d mu = _mm512_mul_pd(sd, inverse);
        // Rounded to float's 24 bits in the double lanes by the split c - (c - mu), c = (2^29 + 1) mu, which rounds
        // to nearest: no conversions there and back, which hold the shuffle pipes.
        const __m512d scaled = _mm512_mul_pd(mu, _mm512_set1_pd(536870913.0));
        const __m512d mean = _mm512_sub_pd(scaled, _mm512_sub_pd(scaled, mu));
        const __m512d off = _mm512_add_pd(TREMOVA_ABS(_mm512_sub_pd(mu, mean)), _mm512_mul_pd(mu, slack));
        const __m512d base = _mm512_mul_pd(spread, inverse);
        const __m512d meanShift = _mm512_mul_pd(countD, _mm512_mul_pd(off, off));
        const __m512d a = _mm512_mul_pd(templMean, sd);
        const __m512d b = _mm512_mul_pd(mean, centredTotal);
        const __m512d p = _mm512_cvtepi64_pd(_mm512_loadu_si512(products + k));
        const __m512d r = _mm512_sub_pd(_mm512_sub_pd(p, a), b);
        const __m512d rest = _mm512_mul_pd(slack, _mm512_add_pd(p, _mm512_add_pd(TREMOVA_ABS(a), TREMOVA_ABS(b))));
        if (estimated) {
            // Given a side, -5's bounds from an estimated root where both fall on one side of it: no root and no
            // division, which hold the divider longer than the rest of the lanes' steps take. (The plain bits from two
            // Newton steps and both ends of each bound would cost as much as the root and the division.) Where the
            // mean's shift is small, the estimate times m_allowanceHigh is at least the plain upper root sqrt(base)
            // (1 + 2^-40) times the allowance, so the numerator's bounds hold the plain ones. The reciprocal estimate
            // times the factors' reciprocals lies within 2^-27 + 2^-50 and seven roundings of the plain roots'
            // reciprocals, so the least (greatest) quotient over the two within 2^-26.9 of the lower (upper)
            // numerator's over the plain roots, and kBracket either way of it holds that: these bounds hold the plain
            // ones and lie within a float or two of them. Compared before rounding to float: at or above the side, or
            // at most the float below it, as the floats would be.
            const __mmask8 small =
                _mm512_cmp_pd_mask(meanShift, _mm512_mul_pd(base, _mm512_set1_pd(kShiftShare)), _CMP_LE_OQ);
            const __m512d inverseRoot = InverseRoots(base);
            const __m512d root = _mm512_mul_pd(base, inverseRoot);
            __m512d firstLow, firstHigh;
            CovarianceBounds(r, _mm512_mul_pd(root, _mm512_set1_pd(m_allowanceHigh)), rest, &firstLow, &firstHigh);
            const __m512d inverseLow = _mm512_mul_pd(inverseRoot, _mm512_set1_pd(m_inverseRootLow));
            const __m512d inverseHigh = _mm512_mul_pd(inverseRoot, _mm512_set1_pd(m_inverseRootHigh));
            const __m512d lowQ = _mm512_min_pd(_mm512_mul_pd(firstLow, inverseLow), _mm512_mul_pd(firstLow, inverseHigh));
            const __m512d highQ = _mm512_max_pd(_mm512_mul_pd(firstHigh, inverseLow), _mm512_mul_pd(firstHigh, inverseHigh));
            const __m512d bracket = _mm512_set1_pd(kBracket);
            const __m512d under = Widened(lowQ, _mm512_sub_pd(_mm512_setzero_pd(), bracket));
            const __m512d over = Widened(highQ, bracket);
            const __mmask8 decided = (small & (_mm512_cmp_pd_mask(under, sideD, _CMP_GE_OQ) |
                                               _mm512_cmp_pd_mask(over, sideBelow, _CMP_LE_OQ))) | constant;
            if (decided == 0xff) {
                __m256 low = _mm512_cvt_roundpd_ps(under, kDown);
                __m256 high = _mm512_cvt_roundpd_ps(over, kUp);
                low = _mm256_mask_blend_ps(constant, low, _mm256_setzero_ps());
                high = _mm256_mask_blend_ps(constant, high, _mm256_setzero_ps());
                _mm256_storeu_ps(lo + k, low);
                _mm256_storeu_ps(hi + k, high);
                continue;
            }
        }
        __m512d rootD;
        __m512d rootBase;  // -5: at most sqrt(base (1 - slack))
        if (m_method == 5) {
            rootD = _mm512_sqrt_pd(_mm512_mul_pd(_mm512_add_pd(base, meanShift), _mm512_add_pd(one, slack)));
            rootBase = rootD;
        } else {
            // Where the mean's shift is below 2^-42 of the base, one root gives both: sqrt(base) lifted by
            // 2^-40 holds the shifted root (see CentredBounds), lowered by 2^-50 the lower one.
            const __m512d root = _mm512_sqrt_pd(base);
            const __mmask8 small =
                _mm512_cmp_pd_mask(meanShift, _mm512_mul_pd(base, _mm512_set1_pd(kShiftShare)), _CMP_LE_OQ);
            rootD = _mm512_mul_pd(root, _mm512_set1_pd(1.0 + kRootLift));
            rootBase = _mm512_mul_pd(root, _mm512_set1_pd(1.0 - kDoubleSlack));
            if (small != 0xff) {
                const __m512d shifted = _mm512_mul_pd(_mm512_add_pd(base, meanShift), _mm512_add_pd(one, slack));
                rootD = _mm512_mask_blend_pd(small, _mm512_sqrt_pd(shifted), rootD);
                const __m512d lowered = _mm512_mul_pd(base, _mm512_sub_pd(one, slack));
                rootBase = _mm512_mask_blend_pd(small, _mm512_sqrt_pd(lowered), rootBase);
            }
        }
        __m512d firstLow;
        __m512d firstHigh;
        CovarianceBounds(r, _mm512_mul_pd(rootD, allowanceFactor), rest, &firstLow, &firstHigh);
        __m256 low;
        __m256 high;
        if (m_method == 5) {
            low = _mm512_cvt_roundpd_ps(firstLow, kDown);
            high = _mm512_cvt_roundpd_ps(firstHigh, kUp);
        } else {
            const __m512d rootLow = _mm512_mul_pd(rootBase, _mm512_set1_pd(m_rootLow));
            const __m512d rootHigh = _mm512_mul_pd(rootD, _mm512_set1_pd(m_rootHigh));
            const __m512d limit = _mm512_set1_pd(1e-9);
            const __mmask8 zero = _mm512_cmp_pd_mask(rootHigh, limit, _CMP_LE_OQ);
            const __mmask8 divides = _mm512_cmp_pd_mask(rootLow, limit, _CMP_GT_OQ);
            const __mmask8 lowPositive = _mm512_cmp_pd_mask(firstLow, _mm512_setzero_pd(), _CMP_GE_OQ);
            const __mmask8 highPositive = _mm512_cmp_pd_mask(firstHigh, _mm512_setzero_pd(), _CMP_GE_OQ);
            const __m512d lowRoot = _mm512_mask_blend_pd(lowPositive, rootLow, rootHigh);
            // Given a side: the estimate's quotient lies within 2^-13.99 of the division's, so 2^-12 of it either
            // way brackets the lowered quotient. Where the bracket lies on one side, its floor is a lower bound on
            // that side; else the division.
            bool divide = side == nullptr;
            if (!divide) {
                const __m512d near = _mm512_mul_pd(firstLow, _mm512_rcp14_pd(lowRoot));
                const __m512d spread = _mm512_mul_pd(TREMOVA_ABS(near), _mm512_set1_pd(1.0 / 4096.0));
                const __m512d under = _mm512_sub_pd(near, spread);
                const __mmask8 decided = _mm512_cmp_pd_mask(under, sideD, _CMP_GE_OQ) |
                                         _mm512_cmp_pd_mask(_mm512_add_pd(near, spread), sideD, _CMP_LT_OQ);
                divide = (static_cast<__mmask8>(~decided) & divides & ~constant) != 0 && !constantTemplate;
                low = _mm512_cvt_roundpd_ps(under, kDown);
            }
            if (divide) {
                const __m512d lowQ = _mm512_div_pd(firstLow, lowRoot);
                low = _mm512_cvt_roundpd_ps(_mm512_sub_pd(lowQ, _mm512_mul_pd(TREMOVA_ABS(lowQ), slack)), kDown);
            }
            const __m512d highQ = _mm512_div_pd(firstHigh, _mm512_mask_blend_pd(highPositive, rootHigh, rootLow));
            high = _mm512_cvt_roundpd_ps(_mm512_add_pd(highQ, _mm512_mul_pd(TREMOVA_ABS(highQ), slack)), kUp);
            const __mmask8 neither = static_cast<__mmask8>(~zero & ~divides);
            low = _mm256_mask_blend_ps(neither, low, _mm256_set1_ps(-kHuge));
            high = _mm256_mask_blend_ps(neither, high, _mm256_set1_ps(kHuge));
            low = _mm256_mask_blend_ps(zero, low, _mm256_setzero_ps());
            high = _mm256_mask_blend_ps(zero, high, _mm256_setzero_ps());
        }
        const __mmask8 zeroScore = constantTemplate ? static_cast<__mmask8>(0xff) : constant;
        low = _mm256_mask_blend_ps(zeroScore, low, _mm256_setzero_ps());
        high = _mm256_mask_blend_ps(zeroScore, high, _mm256_setzero_ps());
        _mm256_storeu_ps(lo + k, low);
        _mm256_storeu_ps(hi + k, high);
    }
    return k;
}

#undef TREMOVA_ABS

#endif

void ExactSumBounds::BoundRun(int x, int y, int n, float* lo, float* hi, BoxSums* boxes)
{
    m_run.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) {
        m_run[static_cast<std::size_t>(k)] = {x + k, y};
    }
    Bound(m_run.data(), n, lo, hi, boxes);
}

void ExactSumBounds::FromSums(std::int64_t products, std::int64_t sum, std::int64_t squares, float* lo,
                              float* hi) const
{
    if (m_method == -4) {
        CrossBounds(products, squares, lo, hi);
    } else {
        CentredBounds(products, sum, squares, lo, hi);
    }
}

// Method -4 forms fl(P_f / root), root = fl(sqrt(fl(Q_f x sum t^2))), from the walk's float sums P_f and
// Q_f, and gives -1 where the root is at most 1e-11. A float sum of non-negative integer terms is the exact
// total while that stays below 2^24 (every partial sum is an integer below it); past that it lies within
// the allowance CrossAllowance proves. So below 2^24 both sums are exact and so is the score, formed here as
// the scorer forms it.
void ExactSumBounds::CrossBounds(std::int64_t products, std::int64_t squares, float* lo, float* hi) const
{
    const auto limit = static_cast<std::int64_t>(kExactFloatLimit);
    const bool exactP = products < limit;
    const bool exactQ = squares < limit;
    if (exactP && exactQ) {
        const float root = std::sqrt(static_cast<float>(squares) * m_templSquares);
        *lo = *hi = static_cast<double>(root) <= 1e-11 ? -1.0f : static_cast<float>(products) / root;
        return;
    }
    // Past 2^24, Q >= 2^24 or P >= 2^24 (so Q >= 2^24 / 255): the root is far above 1e-11 unless the
    // template's squares are 0, when it is 0.
    if (m_templSquares == 0.0f) {
        *lo = *hi = -1.0f;
        return;
    }
    double low = 0.0;
    double high = 0.0;
    m_cross.Bounds(products, squares, exactP ? 0.0 : m_cross.Of(products), exactQ ? 0.0 : m_cross.Of(squares), &low,
                   &high);
    *lo = FloatBelow(low);
    *hi = FloatAbove(high);
}

// Methods 5 and -5. The walk takes the window mean m = fl(S / N) (S exact in float), d_k = fl(i_k - m) and
// adds fl(d_k e_k) (and for -5 fl(d_k d_k)) in pixel order.
//
// The real sums. With mu = S / N, D = sum (i_k - m)^2 = (N Q - S^2) / N + N (mu - m)^2, the first numerator
// an exact integer. With e_k = t_k - mean + eta_k,
//   R = sum (i_k - m) e_k = P - mean S - m (T - N mean) + sum (i_k - m) eta_k,
// the last term within sqrt(D sum eta^2) (Cauchy-Schwarz); mean S is exact in double, T - N mean too.
//
// The walk's covariance F: |F - R| <= g C with C = sum |i_k - m| |e_k| <= sqrt(D sum e^2) and g the growth
// of the constructor (about (N + 1) u). The walk's sum of squares, of non-negative terms d_k^2 each within
// (1 +- u)^3 of (i_k - m)^2, lies within (1 +- u)^3 (1 +- gamma_(N-1)) of D. Then -5 forms
// fl(F / root), root = fl(sqrt(fl(Fdd x sum e^2))) with sum e^2 the scorer's float, and gives 0 where the
// root is at most 1e-9. Double roundings along the way are covered by lifts of 2^-50 (at least 2^3 of them).
void ExactSumBounds::CentredBounds(std::int64_t products, std::int64_t sum, std::int64_t squares, float* lo,
                                   float* hi) const
{
    const std::int64_t n = m_count;
    const std::int64_t spread = n * squares - sum * sum;  // N Q - S^2 < 2^53
    if (spread == 0 || m_centredSquaresHigh == 0.0) {
        // A constant window (every d_k is 0) or template (every e_k is 0): each product is +-0, and a walk
        // from +0 adding signed zeros stays +0; the -5 root is 0, which gives 0.
        *lo = *hi = 0.0f;
        return;
    }
    const float m = static_cast<float>(sum) / static_cast<float>(m_count);
    const double mean = m;
    const double count = static_cast<double>(n);
    // Products by the rounded 1 / N: each within 2^-52 of its quotient.
    const double mu = static_cast<double>(sum) * m_inverseCount;
    const double off = std::fabs(mu - mean) + mu * kDoubleSlack;  // at least |S / N - m|
    const double base = static_cast<double>(spread) * m_inverseCount;
    // At least sqrt(D). For -5, where the mean's shift N (mu - m)^2 is at most 2^-42 of the base, one root
    // serves both of its roots: sqrt(D), within sqrt((base + shift) (1 + 2^-50)) and a few roundings, lies
    // below sqrt(base) (1 + 2^-42), which the rounded root of the base lifted by 2^-40 passes; lowered by
    // 2^-50 it lies below sqrt(base (1 - 2^-50)), as the lower root needs. (A root of eight lanes costs what
    // a division does: photo 640 x 480 with a 32-pixel template 3-4% faster.)
    const double meanShift = count * (off * off);
    const bool oneRoot = m_method == -5 && meanShift <= base * kShiftShare;
    const double root = oneRoot ? std::sqrt(base) : 0.0;
    const double rootD =
        oneRoot ? root * (1.0 + kRootLift) : std::sqrt((base + meanShift) * (1.0 + kDoubleSlack));
    const double a = m_mean * static_cast<double>(sum);
    const double b = mean * m_centredTotal;
    const double p = static_cast<double>(products);
    const double r = (p - a) - b;
    const double slack = kDoubleSlack * (p + std::fabs(a) + std::fabs(b));
    const double allowance = rootD * m_allowance + slack;
    const double firstLow = (r - allowance) - kDoubleSlack * (std::fabs(r) + allowance);
    const double firstHigh = (r + allowance) + kDoubleSlack * (std::fabs(r) + allowance);
    if (m_method == 5) {
        *lo = FloatBelow(firstLow);
        *hi = FloatAbove(firstHigh);
        return;
    }
    const double rootLow =
        (oneRoot ? root * (1.0 - kDoubleSlack) : std::sqrt(base * (1.0 - kDoubleSlack))) * m_rootLow;
    const double rootHigh = rootD * m_rootHigh;
    QuotientBounds(firstLow, firstHigh, rootLow, rootHigh, lo, hi);
}

void ExactSumBounds::QuotientBounds(double firstLow, double firstHigh, double rootLow, double rootHigh, float* lo,
                                    float* hi)
{
    if (rootHigh <= 1e-9) {
        *lo = *hi = 0.0f;
    } else if (rootLow > 1e-9) {
        // fl(F / root) is monotone in F and in root > 0, and so is its rounding to float.
        const double low = firstLow / (firstLow >= 0.0 ? rootHigh : rootLow);
        const double high = firstHigh / (firstHigh >= 0.0 ? rootLow : rootHigh);
        *lo = FloatBelow(low - std::fabs(low) * kDoubleSlack);
        *hi = FloatAbove(high + std::fabs(high) * kDoubleSlack);
    } else {
        *lo = -kHuge;  // either rule may apply: no bound worth having
        *hi = kHuge;
    }
}

}  // namespace tremova
