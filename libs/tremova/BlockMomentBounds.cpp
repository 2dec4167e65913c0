// Block-moment bounds of the cross-correlation score: planes of exact box sums, and the per-cell sums over blocks.
#include "BlockMomentBounds.h"

#include "BlockBoundTerms.h"
#include "ColumnSums.h"
#include "ScoreTerms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Intrinsics.h"
#include "LanePrefix.h"

namespace tremova {

namespace {

constexpr int kGroup = 256;  // neighbouring cells bounded together
constexpr int kGroupGap = 16;  // columns from one cell of a group to the next, at most
constexpr int kMaxCount = 65536;
constexpr float kSpreadLift = 1.0f + 1.0f / 1048576.0f;
constexpr int kRingSpare = 16;  // plane rows beyond twice the template's height
constexpr int kTile = 256;      // plane positions built together: a flood over a small area builds little
constexpr int kMaxColumnStates = 16;  // column sums kept per tile, beyond the spare
// Floats past a plane's last row: a vector from a row's last position reaches 15 past it, into the next
// slot's row or here.
constexpr std::size_t kPlaneSlack = 16;

// Adds one image row's bytes and squares to the column sums (portable and AVX-512 forms of one loop).
__attribute__((always_inline)) inline void AddColumnsBody(const unsigned char* __restrict p, int n,
                                                          std::uint32_t* __restrict sums,
                                                          std::uint32_t* __restrict squares)
{
    for (int x = 0; x < n; ++x) {
        const std::uint32_t v = p[x];
        sums[x] += v;
        squares[x] += v * v;
    }
}


#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx512f,avx512bw,avx512vl"))) void AddColumnsAvx512(const unsigned char* p, int n,
                                                                          std::uint32_t* sums, std::uint32_t* squares)
{
    AddColumnsWide(p, n, sums, squares);
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) void SlideColumnsAvx512(const unsigned char* in,
                                                                            const unsigned char* out, int n,
                                                                            std::uint32_t* sums,
                                                                            std::uint32_t* squares)
{
    SlideColumnsWide(in, out, n, sums, squares);
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// The column sums of `rows` image rows from p, n columns: sixteen columns at a time summed over the rows in
// registers and stored once, where adding the rows one by one loads and stores the sums every row.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void SumColumnsAvx512(const unsigned char* p,
                                                                          std::ptrdiff_t stride, int rows, int n,
                                                                          std::uint32_t* sums,
                                                                          std::uint32_t* squares)
{
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        __m512i sum = _mm512_setzero_si512();
        __m512i sumSq = sum;
        const unsigned char* q = p + x;
        for (int r = 0; r < rows; ++r, q += stride) {
            const __m512i v = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
            sum = _mm512_add_epi32(sum, v);
            sumSq = _mm512_add_epi32(sumSq, SquareLanes(v));
        }
        _mm512_storeu_si512(sums + x, sum);
        _mm512_storeu_si512(squares + x, sumSq);
    }
    if (x < n) {
        const auto lanes = static_cast<__mmask16>((1u << (n - x)) - 1u);
        __m512i sum = _mm512_setzero_si512();
        __m512i sumSq = sum;
        const unsigned char* q = p + x;
        for (int r = 0; r < rows; ++r, q += stride) {
            const __m512i v = ColumnBytes(q, lanes);
            sum = _mm512_add_epi32(sum, v);
            sumSq = _mm512_add_epi32(sumSq, SquareLanes(v));
        }
        _mm512_mask_storeu_epi32(sums + x, lanes, sum);
        _mm512_mask_storeu_epi32(squares + x, lanes, sumSq);
    }
}
#endif

void AddColumns(VectorLevel level, const unsigned char* p, int n, std::uint32_t* sums, std::uint32_t* squares)
{
#if defined(__x86_64__) || defined(__i386__)
    if (level == VectorLevel::Avx512) {
        AddColumnsAvx512(p, n, sums, squares);
        return;
    }
#endif
    (void)level;
    AddColumnsBody(p, n, sums, squares);
}

void SlideColumns(VectorLevel level, const unsigned char* in, const unsigned char* out, int n, std::uint32_t* sums,
                  std::uint32_t* squares)
{
#if defined(__x86_64__) || defined(__i386__)
    if (level == VectorLevel::Avx512) {
        SlideColumnsAvx512(in, out, n, sums, squares);
        return;
    }
#endif
    (void)level;
    SlideColumnsBody(in, out, n, sums, squares);
}

// out[0] = 0 and out[k + 1] = out[k] + in[k], wrapping in 32 bits as the box sums' differences allow, for
// the sums and the squares in one loop: the two chains of additions are independent and overlap.
void PrefixPairPortable(const std::uint32_t* in, const std::uint32_t* inSq, int n, std::uint32_t* out,
                        std::uint32_t* outSq)
{
    std::uint32_t sum = 0;
    std::uint32_t sumSq = 0;
    out[0] = 0;
    outSq[0] = 0;
    for (int x = 0; x < n; ++x) {
        sum += in[x];
        sumSq += inSq[x];
        out[x + 1] = sum;
        outSq[x + 1] = sumSq;
    }
}

#if defined(__x86_64__) || defined(__i386__)

// Sixteen sums a vector, the last vector masked. The total carried from vector to vector grows by the
// vector's own total, broadcast off the chain, so the chain is one addition a vector for each of the two.
__attribute__((target("avx512f"))) void PrefixPairAvx512(const std::uint32_t* in, const std::uint32_t* inSq, int n,
                                                         std::uint32_t* out, std::uint32_t* outSq)
{
    const __m512i last = _mm512_set1_epi32(15);
    __m512i before = _mm512_setzero_si512();  // every lane: the sum of the inputs before this vector
    __m512i beforeSq = before;
    out[0] = 0;
    outSq[0] = 0;
    for (int x = 0; x < n; x += 16) {
        const __mmask16 lanes = n - x >= 16 ? static_cast<__mmask16>(0xffff)
                                            : static_cast<__mmask16>((1u << (n - x)) - 1u);
        const __m512i v = LanePrefix(_mm512_maskz_loadu_epi32(lanes, in + x));
        const __m512i w = LanePrefix(_mm512_maskz_loadu_epi32(lanes, inSq + x));
        _mm512_mask_storeu_epi32(out + x + 1, lanes, _mm512_add_epi32(v, before));
        _mm512_mask_storeu_epi32(outSq + x + 1, lanes, _mm512_add_epi32(w, beforeSq));
        before = _mm512_add_epi32(before, _mm512_permutexvar_epi32(last, v));
        beforeSq = _mm512_add_epi32(beforeSq, _mm512_permutexvar_epi32(last, w));
    }
}
#endif

void PrefixPair(VectorLevel level, const std::uint32_t* in, const std::uint32_t* inSq, int n, std::uint32_t* out,
                std::uint32_t* outSq)
{
#if defined(__x86_64__) || defined(__i386__)
    if (level == VectorLevel::Avx512) {
        PrefixPairAvx512(in, inSq, n, out, outSq);
        return;
    }
#endif
    (void)level;
    PrefixPairPortable(in, inSq, n, out, outSq);
}

using BoundTerms = BlockBoundTerms;

BoundTerms TermsOf(int blocks, int count)
{
    const double u = kUnitRoundoff;
    const double meanError = Gamma(blocks + 1.0);
    const double walk = Gamma(count);
    BoundTerms terms{};
    terms.up = FloatAbove(1.0 + 2.0 * meanError);
    terms.down = FloatBelow((1.0 - meanError) * (1.0 - 4.0 * u));
    terms.growth = FloatAbove((1.0 + 2.0 * Gamma(blocks)) * (1.0 + 4.0 * u));
    terms.most = FloatAbove(65025.0 * count);
    terms.rounds = static_cast<float>(kExactFloatLimit - 8);
    terms.high = FloatAbove(1.0 + 8.0 * u);
    terms.highWalk = FloatAbove((1.0 + walk) * (1.0 + 8.0 * u));
    terms.low = FloatBelow(1.0 - 8.0 * u);
    terms.lowWalk = FloatBelow((1.0 - walk) * (1.0 - 8.0 * u));
    return terms;
}

// The bounds of cells 0 .. count - 1 from their float block sums (see Bound), in single precision.
__attribute__((always_inline)) inline void FinishBoundsBody(const float* __restrict means,
                                                            const float* __restrict deviations, int count,
                                                            const BoundTerms& terms, float* __restrict lo,
                                                            float* __restrict hi)
{
    for (int k = 0; k < count; ++k) {
        const float m = means[k];
        const float d = deviations[k] * terms.growth;
        const float high = std::min(m * terms.up + d, terms.most);
        const bool rounds = high >= terms.rounds;
        hi[k] = high * (rounds ? terms.highWalk : terms.high);
        lo[k] = std::max(m * terms.down - d, 0.0f) * (rounds ? terms.lowWalk : terms.low);
    }
}

void FinishBounds(const float* means, const float* deviations, int count, const BoundTerms& terms, float* lo,
                  float* hi)
{
    FinishBoundsBody(means, deviations, count, terms, lo, hi);
}

#if defined(__x86_64__) || defined(__i386__)
// FinishBoundsBody's factors in every lane.
struct BoundVectors {
    __m512 up, down, growth, most, rounds, high, highWalk, low, lowWalk;
};

__attribute__((target("avx512f"), always_inline)) inline BoundVectors VectorsOf(const BoundTerms& terms)
{
    return {_mm512_set1_ps(terms.up),     _mm512_set1_ps(terms.down),     _mm512_set1_ps(terms.growth),
            _mm512_set1_ps(terms.most),   _mm512_set1_ps(terms.rounds),   _mm512_set1_ps(terms.high),
            _mm512_set1_ps(terms.highWalk), _mm512_set1_ps(terms.low),    _mm512_set1_ps(terms.lowWalk)};
}

// FinishBoundsBody of sixteen cells' m and d, each operation as the scalar form does it (min and max pick
// alike on the finite, non-negative values here: no -0 arises).
__attribute__((target("avx512f"), always_inline)) inline void FinishVector(__m512 m, __m512 deviation,
                                                                           const BoundVectors& t, __m512* lo,
                                                                           __m512* hi)
{
    const __m512 d = _mm512_mul_ps(deviation, t.growth);
    const __m512 top = _mm512_min_ps(_mm512_add_ps(_mm512_mul_ps(m, t.up), d), t.most);
    const __mmask16 walks = _mm512_cmp_ps_mask(top, t.rounds, _CMP_GE_OQ);
    *hi = _mm512_mul_ps(top, _mm512_mask_blend_ps(walks, t.high, t.highWalk));
    const __m512 bottom = _mm512_max_ps(_mm512_sub_ps(_mm512_mul_ps(m, t.down), d), _mm512_setzero_ps());
    *lo = _mm512_mul_ps(bottom, _mm512_mask_blend_ps(walks, t.low, t.lowWalk));
}
#endif

// Per cell k: means[k] = sum_b weight_b x sums_b[k], spreads[k] = sum_b spread_b x spreadRows_b[k], each in
// single precision in block order.
void BlockSums(const float* const* sums, const float* const* spreadRows, const float* weights, const float* spreads,
               int blocks, int count, float* means, float* deviations)
{
    std::fill(means, means + count, 0.0f);
    std::fill(deviations, deviations + count, 0.0f);
    for (int b = 0; b < blocks; ++b) {
        const float* s = sums[b];
        const float* r = spreadRows[b];
        const float w = weights[b];
        const float v = spreads[b];
        for (int k = 0; k < count; ++k) {
            means[k] += w * s[k];
            deviations[k] += v * r[k];
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)

// Where a group's blocks read their planes: the blocks of run r, runBlocks[r] of them, lie `side` columns
// apart from runSums[r] and runSpreads[r] on, so each block's rows come by a step, not a table's load.
struct GroupRuns {
    const float* const* sums;
    const float* const* spreads;
    const int* blocks;
    int count;
    int side;
};

// BlockSums and FinishBoundsBody with up to kVectors x 16 cells in registers across all blocks. Every vector
// loads plainly, masked loads costing more: lanes past count read up to 15 floats past a group's last cell,
// within the planes' slack (kPlaneSlack), and their bounds are never stored. kWhole: every vector full
// (count - begin a multiple of kVectors x 16), stored plainly.
template <int kVectors, bool kWhole = false>
__attribute__((target("avx512f"))) void BlockSumsVectors(const GroupRuns& runs, const float* weights,
                                                         const float* spreads, int begin, int count,
                                                         const BoundVectors& terms, float* lo, float* hi)
{
    constexpr int kLanes = 16;
    for (int k0 = begin; k0 < count; k0 += kVectors * kLanes) {
        __mmask16 masks[kVectors];
        for (int v = 0; v < kVectors; ++v) {
            const int left = std::max(0, std::min(kLanes, count - k0 - kLanes * v));
            masks[v] = static_cast<__mmask16>((1u << left) - 1u);
        }
        __m512 m[kVectors];
        __m512 d[kVectors];
        for (int v = 0; v < kVectors; ++v) {
            m[v] = _mm512_setzero_ps();
            d[v] = _mm512_setzero_ps();
        }
        int b = 0;
        for (int r = 0; r < runs.count; ++r) {
            const float* p = runs.sums[r] + k0;
            const float* q = runs.spreads[r] + k0;
#pragma GCC unroll 8
            for (int e = 0; e < runs.blocks[r]; ++e, ++b, p += runs.side, q += runs.side) {
                const __m512 w = _mm512_set1_ps(weights[b]);
                const __m512 s = _mm512_set1_ps(spreads[b]);
                for (int v = 0; v < kVectors; ++v) {
                    const __m512 sum = _mm512_loadu_ps(p + kLanes * v);
                    const __m512 root = _mm512_loadu_ps(q + kLanes * v);
                    m[v] = _mm512_add_ps(m[v], _mm512_mul_ps(w, sum));
                    d[v] = _mm512_add_ps(d[v], _mm512_mul_ps(s, root));
                }
            }
        }
        for (int v = 0; v < kVectors; ++v) {
            __m512 low;
            __m512 high;
            FinishVector(m[v], d[v], terms, &low, &high);
            if (kWhole) {
                _mm512_storeu_ps(lo + k0 + kLanes * v, low);
                _mm512_storeu_ps(hi + k0 + kLanes * v, high);
            } else {
                _mm512_mask_storeu_ps(lo + k0 + kLanes * v, masks[v], low);
                _mm512_mask_storeu_ps(hi + k0 + kLanes * v, masks[v], high);
            }
        }
    }
}

// Groups of a flood often hold a few cells: they take as many vectors as they fill, sixty-four cells at most
// at a time. The bounds of cells 0 .. count - 1, as BlockSums and FinishBounds give them.
__attribute__((target("avx512f"))) void BlockBoundsAvx512(const GroupRuns& runs, const float* weights,
                                                          const float* spreads, int count, const BoundTerms& bounds,
                                                          float* lo, float* hi)
{
    const BoundVectors terms = VectorsOf(bounds);
    const int whole = count / 64 * 64;
    BlockSumsVectors<4, true>(runs, weights, spreads, 0, whole, terms, lo, hi);
    switch ((count - whole + 15) / 16) {
    case 0: break;
    case 1: BlockSumsVectors<1>(runs, weights, spreads, whole, count, terms, lo, hi); break;
    case 2: BlockSumsVectors<2>(runs, weights, spreads, whole, count, terms, lo, hi); break;
    case 3: BlockSumsVectors<3>(runs, weights, spreads, whole, count, terms, lo, hi); break;
    default: BlockSumsVectors<4>(runs, weights, spreads, whole, count, terms, lo, hi); break;
    }
}

#endif

// Whether cell b may join the group of cell a that reached cell b - 1 (`last`): on a's row, right of last
// and at most kGroupGap from it, within kGroup of a.
inline bool Joins(const MatchScorer::Position& a, const MatchScorer::Position& last, const MatchScorer::Position& b)
{
    return b.y == a.y && b.x > last.x && b.x - last.x <= kGroupGap && b.x - a.x < kGroup;
}

// The end of the group that starts at cell i: the first cell after it that does not join.
int GroupEnd(const MatchScorer::Position* positions, int i, int n)
{
    int j = i + 1;
    while (j < n && Joins(positions[i], positions[j - 1], positions[j])) {
        ++j;
    }
    return j;
}

#if defined(__x86_64__) || defined(__i386__)
// GroupEnd sixteen cells at a time: the cells' x and y split into a vector each, each x beside the x
// before it, and the first cell whose test fails ends the group. Reads no cell at or past n.
__attribute__((target("avx512f"))) int GroupEndAvx512(const MatchScorer::Position* positions, int i, int n)
{
    static_assert(sizeof(MatchScorer::Position) == 2 * sizeof(int), "a cell is its x and y");
    const __m512i startX = _mm512_set1_epi32(positions[i].x);
    const __m512i startY = _mm512_set1_epi32(positions[i].y);
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i gap = _mm512_set1_epi32(kGroupGap);
    const __m512i group = _mm512_set1_epi32(kGroup);
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_add_epi32(evens, one);
    __m512i before = startX;  // lane 15: the x of the cell before the next sixteen
    int j = i + 1;
    while (j < n) {
        const int cells = n - j < 16 ? n - j : 16;
        const auto lanes = static_cast<__mmask16>((1u << cells) - 1u);
        const int* p = reinterpret_cast<const int*>(positions + j);
        const __m512i low = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(cells >= 8 ? 0xffffu : (1u << (2 * cells)) - 1u), p);
        const __m512i high =
            _mm512_maskz_loadu_epi32(static_cast<__mmask16>(cells <= 8 ? 0u : (1u << (2 * (cells - 8))) - 1u), p + 16);
        const __m512i x = _mm512_permutex2var_epi32(low, evens, high);
        const __m512i y = _mm512_permutex2var_epi32(low, odds, high);
        const __m512i last = _mm512_alignr_epi32(x, before, 15);
        const __m512i step = _mm512_sub_epi32(x, last);
        __mmask16 joins = _mm512_mask_cmpeq_epi32_mask(lanes, y, startY);
        joins = _mm512_mask_cmpge_epi32_mask(joins, step, one);
        joins = _mm512_mask_cmple_epi32_mask(joins, step, gap);
        joins = _mm512_mask_cmplt_epi32_mask(joins, _mm512_sub_epi32(x, startX), group);
        const unsigned fails = ~static_cast<unsigned>(joins) & lanes;
        if (fails != 0) {
            return j + __builtin_ctz(fails);
        }
        before = x;
        j += cells;
    }
    return j;
}
#endif

// Box sums I and roots of n Q - I^2 (n times the sum of squared deviations) along one plane row, from
// prefix sums of the column sums. n Q stays below 2^36, so the integer difference v is exact. Each of the
// four roundings after it (to float, the lift, the root, the second lift) moves by at most 2^-24
// relatively, and each lift of 2^-20 outweighs two of them: the stored root is above sqrt(v). All in
// single precision: the roots bound the rate of a plane row's building.
template <bool kNarrow>
__attribute__((always_inline)) inline void BoxRowBody(const std::uint32_t* prefix, const std::uint32_t* prefixSq,
                                                      int boxWidth, int count, std::uint32_t n, float* sums,
                                                      float* spread)
{
    for (int x = 0; x < count; ++x) {
        const std::uint32_t sum = prefix[x + boxWidth] - prefix[x];
        const std::uint32_t sumSq = prefixSq[x + boxWidth] - prefixSq[x];
        sums[x] = static_cast<float>(sum);  // at most 255 n < 2^24: exact
        // n Q >= I^2. With n at most kNarrowBox, v = n Q - I^2 < n^2 127.5^2 stays below 2^31: the same
        // integer from a wrapped 32-bit difference, in a form that vectorises at every level.
        const float v = kNarrow ? static_cast<float>(static_cast<std::int32_t>(n * sumSq - sum * sum))
                                : static_cast<float>(static_cast<std::int64_t>(static_cast<std::uint64_t>(n) * sumSq -
                                                                               static_cast<std::uint64_t>(sum) * sum));
        // Lifted into float, rooted in float (rounded to nearest), lifted again: above the true root.
        const float square = v * kSpreadLift;
        spread[x] = std::sqrt(square) * kSpreadLift;
    }
}

constexpr std::uint32_t kNarrowBox = 362;
constexpr std::uint32_t kWordBox = 514;  // the most pixels whose n Q - I^2 stays below 2^32

void BoxRow(const std::uint32_t* prefix, const std::uint32_t* prefixSq, int boxWidth, int count, std::uint32_t n,
            float* sums, float* spread)
{
    if (n <= kNarrowBox) {
        BoxRowBody<true>(prefix, prefixSq, boxWidth, count, n, sums, spread);
    } else {
        BoxRowBody<false>(prefix, prefixSq, boxWidth, count, n, sums, spread);
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx512f,avx512dq"))) void BoxRowAvx512(const std::uint32_t* prefix,
                                                              const std::uint32_t* prefixSq, int boxWidth, int count,
                                                              std::uint32_t n, float* sums, float* spread)
{
    if (n <= kNarrowBox) {
        BoxRowBody<true>(prefix, prefixSq, boxWidth, count, n, sums, spread);
    } else {
        BoxRowBody<false>(prefix, prefixSq, boxWidth, count, n, sums, spread);
    }
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// Sums of 16 neighbouring columns from each lane's column on, as sums of 2, 4, 8 and 16: each level adds to a
// vector of the one below it that vector shifted on by half the level's width, the lanes past it from the next
// vector. Summing vector j takes the columns' vector j + 4, so the tree holds the levels of the vectors in
// between: four shifts and four additions a box vector, where lane prefixes took five shifts and seven.
struct ColumnTree {
    __m512i columns;  // vector j + 3
    __m512i pairs;    // sums of 2 of vector j + 2
    __m512i fours;    // of 4 of vector j + 1
    __m512i eights;   // of 8 of vector j
};

template <int kLanes>
__attribute__((target("avx512f"), always_inline)) inline __m512i PlusAhead(__m512i v, __m512i next)
{
    return _mm512_add_epi32(v, _mm512_alignr_epi32(next, v, kLanes));
}

__attribute__((target("avx512f"), always_inline)) inline ColumnTree StartTree(__m512i c0, __m512i c1, __m512i c2,
                                                                               __m512i c3)
{
    const __m512i pairs0 = PlusAhead<1>(c0, c1);
    const __m512i pairs1 = PlusAhead<1>(c1, c2);
    const __m512i pairs2 = PlusAhead<1>(c2, c3);
    const __m512i fours0 = PlusAhead<2>(pairs0, pairs1);
    const __m512i fours1 = PlusAhead<2>(pairs1, pairs2);
    return {c3, pairs2, fours1, PlusAhead<4>(fours0, fours1)};
}

// The box sums of vector j from the columns' vector j + 4; the tree moves on a vector.
__attribute__((target("avx512f"), always_inline)) inline __m512i NextBoxes(ColumnTree& tree, __m512i columns)
{
    const __m512i pairs = PlusAhead<1>(tree.columns, columns);
    const __m512i fours = PlusAhead<2>(tree.pairs, pairs);
    const __m512i eights = PlusAhead<4>(tree.fours, fours);
    const __m512i boxes = PlusAhead<8>(tree.eights, eights);
    tree = {columns, pairs, fours, eights};
    return boxes;
}

// Columns x .. x + 15 of a span's, those past it as 0.
__attribute__((target("avx512f"), always_inline)) inline __m512i SpanColumns(const std::uint32_t* p, int x, int span)
{
    const int left = span - x;
    const auto lanes =
        left >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << std::max(left, 0)) - 1u);
    return _mm512_maskz_loadu_epi32(lanes, p + x);
}

// What BoxRowSixteenOf needs across its vectors.
struct SixteenRow {
    const std::uint32_t* columns;
    const std::uint32_t* squares;
    int span;
    int count;
    __m512i boxPixels;  // n, or the shift that multiplies by it
    __m512 lift;
};

// One vector of boxes, x .. x + 15. kWhole: the columns' vector x + 64 lies inside the span (so the boxes lie
// inside count), loaded and stored plainly.
template <bool kShift, bool kWhole>
__attribute__((target("avx512f"), always_inline)) inline void SixteenBoxes(const SixteenRow& row, int x,
                                                                           ColumnTree& tree, ColumnTree& treeSq,
                                                                           float* sums, float* spread)
{
    const int at = x + 64;
    const __m512i sum =
        NextBoxes(tree, kWhole ? _mm512_loadu_si512(row.columns + at) : SpanColumns(row.columns, at, row.span));
    const __m512i sumSq =
        NextBoxes(treeSq, kWhole ? _mm512_loadu_si512(row.squares + at) : SpanColumns(row.squares, at, row.span));
    const __m512i scaled = kShift ? _mm512_sllv_epi32(sumSq, row.boxPixels) : _mm512_mullo_epi32(row.boxPixels, sumSq);
    const __m512i v = _mm512_sub_epi32(scaled, _mm512_mullo_epi32(sum, sum));
    const __m512 square = _mm512_mul_ps(_mm512_cvtepu32_ps(v), row.lift);
    const __m512 root = _mm512_mul_ps(_mm512_sqrt_ps(square), row.lift);
    if (kWhole) {
        _mm512_storeu_ps(sums + x, _mm512_cvtepu32_ps(sum));
        _mm512_storeu_ps(spread + x, root);
    } else {
        const int left = row.count - x;
        const auto out = left >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << left) - 1u);
        _mm512_mask_storeu_ps(sums + x, out, _mm512_cvtepu32_ps(sum));
        _mm512_mask_storeu_ps(spread + x, out, root);
    }
}

// BoxRowBody for boxes 16 columns wide straight from the column sums (span = count + 15 of them), by the
// column trees: columns past the span load as 0 and reach only boxes past count. The integer sums are those
// of the prefix differences. With n at most kWordBox, the difference n Q - I^2 wrapped in 32 bits is exact.
// kShift: n is 2^shift (blocks 16 wide and 1, 2, 4, 8 or 16 high), and n Q a shift instead of a multiply of two issues.
template <bool kShift>
__attribute__((target("avx512f"))) void BoxRowSixteenOf(const std::uint32_t* columns, const std::uint32_t* squares,
                                                        int count, std::uint32_t n, int shift, float* sums,
                                                        float* spread)
{
    const int span = count + 15;
    const SixteenRow row{columns, squares, span, count, _mm512_set1_epi32(kShift ? shift : static_cast<int>(n)),
                         _mm512_set1_ps(kSpreadLift)};
    ColumnTree tree = StartTree(SpanColumns(columns, 0, span), SpanColumns(columns, 16, span),
                                SpanColumns(columns, 32, span), SpanColumns(columns, 48, span));
    ColumnTree treeSq = StartTree(SpanColumns(squares, 0, span), SpanColumns(squares, 16, span),
                                  SpanColumns(squares, 32, span), SpanColumns(squares, 48, span));
    int x = 0;
    for (; x + 80 <= span; x += 16) {
        SixteenBoxes<kShift, true>(row, x, tree, treeSq, sums, spread);
    }
    for (; x < count; x += 16) {
        SixteenBoxes<kShift, false>(row, x, tree, treeSq, sums, spread);
    }
}

__attribute__((target("avx512f"))) void BoxRowSixteenAvx512(const std::uint32_t* columns,
                                                            const std::uint32_t* squares, int count,
                                                            std::uint32_t n, float* sums, float* spread)
{
    if ((n & (n - 1)) == 0) {
        BoxRowSixteenOf<true>(columns, squares, count, n, __builtin_ctz(n), sums, spread);
    } else {
        BoxRowSixteenOf<false>(columns, squares, count, n, 0, sums, spread);
    }
}
#endif


}  // namespace

BlockMomentBounds::BlockMomentBounds(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method,
                                     int blockSide)
    : m_image(image)
{
    const int w = templ.width;
    const int h = templ.height;
    const int side = std::max(1, blockSide);
    const int columns = std::max(1, w / side);
    const int rows = std::max(1, h / side);
    if (method != 4 || w <= 0 || h <= 0 || image.width < w || image.height < h ||
        static_cast<std::int64_t>(w) * h > kMaxCount || columns * rows < 2) {
        return;
    }
    for (int r = 0; mask && r < h; ++r) {
        const unsigned char* mrow = mask->imageData + static_cast<std::ptrdiff_t>(r) * mask->widthStep;
        if (std::find(mrow, mrow + w, 0) != mrow + w) {
            return;  // a masked pixel leaves the blocks' box sums apart from the score's pixels
        }
    }
    m_count = w * h;
    // The last block of a row or column takes the rest, so there are at most four shapes.
    const auto extent = [&](int index, int blocks, int size) { return index + 1 < blocks ? side : size - side * index; };
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            const int bw = extent(bx, columns, w);
            const int bh = extent(by, rows, h);
            int shape = 0;
            while (shape < static_cast<int>(m_shapes.size()) &&
                   (m_shapes[shape].width != bw || m_shapes[shape].height != bh)) {
                ++shape;
            }
            if (shape == static_cast<int>(m_shapes.size())) {
                Shape s;
                s.width = bw;
                s.height = bh;
                s.planeWidth = image.width - bw + 1;
                s.tiles = (s.planeWidth + kTile - 1) / kTile;
                // Plane rows y .. y + h of the template's height serve a group of cells on row y; the
                // flood moves down a row at a time, so a ring of rows a little taller holds what it needs.
                s.slots = static_cast<std::size_t>(std::min(image.height - bh + 1, 2 * h + kRingSpare));
                s.tileRows.assign(s.slots * static_cast<std::size_t>(s.tiles), -1);
                // A cell row needs plane rows a block height apart, one per block row; the cells below
                // need each of them a row further down.
                s.states = std::min(rows, kMaxColumnStates) + 1;
                m_shapes.push_back(std::move(s));
            }
            std::int64_t sum = 0;
            std::int64_t sumSq = 0;
            for (int y = by * side; y < by * side + bh; ++y) {
                const unsigned char* trow = templ.imageData + static_cast<std::ptrdiff_t>(y) * templ.widthStep;
                for (int x = bx * side; x < bx * side + bw; ++x) {
                    sum += trow[x];
                    sumSq += static_cast<std::int64_t>(trow[x]) * trow[x];
                }
            }
            const std::int64_t n = static_cast<std::int64_t>(bw) * bh;
            // sqrt(V_b W_b) = sqrt(V_b / n_b) sqrt(n_b W_b), the plane holding the second root;
            // V_b = (n sum t^2 - T_b^2) / n with an exact integer numerator. Rounded up.
            const double variance = static_cast<double>(n * sumSq - sum * sum) / static_cast<double>(n);
            const float spread = FloatAbove(std::sqrt(variance / static_cast<double>(n)) * (1.0 + 1e-12));
            m_blocks.push_back({bx * side, by * side, shape});
            m_weights.push_back(static_cast<float>(static_cast<double>(sum) / static_cast<double>(n)));
            m_spreads.push_back(spread);
        }
    }
    for (int b = 0; b < static_cast<int>(m_blocks.size()); ++b) {
        const Block& block = m_blocks[static_cast<std::size_t>(b)];
        if (m_runs.empty() || m_runs.back().dy != block.dy || m_runs.back().shape != block.shape) {
            m_runs.push_back({block.dy, block.shape, block.dx, block.dx, b, b});
        }
        m_runs.back().dxLast = block.dx;
        m_runs.back().last = b + 1;
    }
    for (const BlockRun& run : m_runs) {
        m_runBlocks.push_back(run.last - run.first);
    }
    m_runSums.resize(m_runs.size());
    m_runSpreads.resize(m_runs.size());
    m_side = side;
    m_terms = TermsOf(static_cast<int>(m_blocks.size()), m_count);
    m_usable = true;
}

// One tile of a plane row from the image rows' column sums of i and i^2 over the tile's span. Box sums
// come as differences of prefix sums, which may wrap in 32 bits: a box's own sums stay below 2^32, so the
// differences are exact.
void BlockMomentBounds::BuildTile(Shape& shape, int y, int tile)
{
    const std::size_t tiles = static_cast<std::size_t>(shape.tiles);
    if (shape.sums.empty()) {
        shape.sums.resize(shape.slots * static_cast<std::size_t>(shape.planeWidth) + kPlaneSlack);
        shape.spread.resize(shape.sums.size());
        std::fill(shape.sums.end() - static_cast<std::ptrdiff_t>(kPlaneSlack), shape.sums.end(), 0.0f);
        std::fill(shape.spread.end() - static_cast<std::ptrdiff_t>(kPlaneSlack), shape.spread.end(), 0.0f);
        const std::size_t states = tiles * static_cast<std::size_t>(shape.states);
        shape.columns.resize(states);
        shape.columnsRow.assign(states, -1);
        shape.columnsUse.assign(states, 0);
    }
    const int first = tile * kTile;
    const int count = std::min(kTile, shape.planeWidth - first);
    const int span = count + shape.width - 1;
    const TileColumns& columns = ColumnsFor(shape, y, tile, span);
    const std::size_t slot = static_cast<std::size_t>(y) % shape.slots;
    const std::size_t offset = slot * static_cast<std::size_t>(shape.planeWidth) + static_cast<std::size_t>(first);
    const auto n = static_cast<std::uint32_t>(shape.width * shape.height);
#if defined(__x86_64__) || defined(__i386__)
    if (m_level == VectorLevel::Avx512 && shape.width == 16 && n <= kWordBox) {
        BoxRowSixteenAvx512(columns.sums.data(), columns.squares.data(), count, n, shape.sums.data() + offset,
                            shape.spread.data() + offset);
        shape.tileRows[slot * tiles + static_cast<std::size_t>(tile)] = y;
        return;
    }
#endif
    m_prefix.resize(static_cast<std::size_t>(span) + 1);
    m_prefixSq.resize(static_cast<std::size_t>(span) + 1);
    PrefixPair(m_level, columns.sums.data(), columns.squares.data(), span, m_prefix.data(), m_prefixSq.data());
#if defined(__x86_64__) || defined(__i386__)
    if (m_level == VectorLevel::Avx512) {
        BoxRowAvx512(m_prefix.data(), m_prefixSq.data(), shape.width, count, n, shape.sums.data() + offset,
                     shape.spread.data() + offset);
    } else
#endif
    {
        BoxRow(m_prefix.data(), m_prefixSq.data(), shape.width, count, n, shape.sums.data() + offset,
               shape.spread.data() + offset);
    }
    shape.tileRows[slot * tiles + static_cast<std::size_t>(tile)] = y;
}

// Column sums of a tile's span over image rows y .. y + height - 1. From the state of the tile that lies
// closest above y within half a block height, slid down (cells on one row ask for rows a block height
// apart, each of which the next row's cells ask for one row lower); else summed afresh in the state used
// longest ago.
BlockMomentBounds::TileColumns& BlockMomentBounds::ColumnsFor(Shape& shape, int y, int tile, int span)
{
    const std::size_t base = static_cast<std::size_t>(tile) * static_cast<std::size_t>(shape.states);
    std::size_t pick = base;
    int nearest = -1;
    for (std::size_t k = base; k < base + static_cast<std::size_t>(shape.states); ++k) {
        const int from = shape.columnsRow[k];
        if (from >= 0 && from <= y && 2 * (y - from) <= shape.height && from > nearest) {
            nearest = from;
            pick = k;
        } else if (nearest < 0 && shape.columnsUse[k] < shape.columnsUse[pick]) {
            pick = k;
        }
    }
    TileColumns& columns = shape.columns[pick];
    const unsigned char* origin = m_image.imageData + static_cast<std::ptrdiff_t>(tile) * kTile;
    const auto row = [&](int r) { return origin + static_cast<std::ptrdiff_t>(r) * m_image.widthStep; };
    if (nearest >= 0) {
        for (int r = nearest; r < y; ++r) {  // slide the columns down a row at a time
            SlideColumns(m_level, row(r + shape.height), row(r), span, columns.sums.data(), columns.squares.data());
        }
    } else {
        columns.sums.resize(static_cast<std::size_t>(span));
        columns.squares.resize(static_cast<std::size_t>(span));
#if defined(__x86_64__) || defined(__i386__)
        if (m_level == VectorLevel::Avx512) {
            SumColumnsAvx512(row(y), m_image.widthStep, shape.height, span, columns.sums.data(),
                             columns.squares.data());
        } else
#endif
        {
            std::fill(columns.sums.begin(), columns.sums.end(), 0u);
            std::fill(columns.squares.begin(), columns.squares.end(), 0u);
            for (int r = 0; r < shape.height; ++r) {
                AddColumns(m_level, row(y + r), span, columns.sums.data(), columns.squares.data());
            }
        }
    }
    shape.columnsRow[pick] = y;
    shape.columnsUse[pick] = ++m_builds;
    return columns;
}

// Plane row y of a shape (in ring slot y mod slots), its tiles over positions x .. x + count - 1 built.
// Valid until a row of the same shape that maps to the same ring slot is asked for: at least 2 h rows later.
std::size_t BlockMomentBounds::PlaneRow(Shape& shape, int y, std::size_t slot, int x, int count)
{
    const std::size_t tiles = static_cast<std::size_t>(shape.tiles);
    for (int tile = x / kTile; tile <= (x + count - 1) / kTile; ++tile) {
        if (shape.tileRows[slot * tiles + static_cast<std::size_t>(tile)] != y) {
            BuildTile(shape, y, tile);
        }
    }
    return slot * static_cast<std::size_t>(shape.planeWidth);
}

// The exact sum S lies within M +- D, M = sum_b T_b I_b / n_b and D = sum_b sqrt(V_b W_b). The float sums m
// and d over k blocks: each term has two roundings (weight, product) and the sum k - 1 more, all terms
// non-negative, so m lies within gamma_(k+1) of M, and d, from rounded-up factors, is at least
// (1 - gamma_k) times D's. The walk's float sum lies within S x gamma_n of S (n non-negative terms) and is
// S itself below 2^24. The bounds are formed in single precision (FinishBoundsBody): the high side from
// non-negative terms in three roundings of at most u = 2^-24 relatively each, which its last factor's 8u
// outweighs; on the low side the factors of m and d carry 4u against their products' roundings, so the
// difference is at most the true one, and the last factor's 8u outweighs the difference's rounding and
// its own. A high side from 2^24 - 8 on, short of 2^24 by less than its roundings could take, may be a sum
// whose walk rounds.
void BlockMomentBounds::Bound(const MatchScorer::Position* positions, int n, float* lo, float* hi)
{
    const int blocks = static_cast<int>(m_blocks.size());
    const BoundTerms& terms = m_terms;
    float means[kGroup];
    float deviations[kGroup];
    m_sumRows.resize(m_blocks.size());
    m_spreadRows.resize(m_blocks.size());
    float spanLo[kGroup];
    float spanHi[kGroup];
    for (int i = 0; i < n;) {
        // Cells of a row with few others between them share the vectors, which bound those others too.
#if defined(__x86_64__) || defined(__i386__)
        const int j = m_level == VectorLevel::Avx512 ? GroupEndAvx512(positions, i, n) : GroupEnd(positions, i, n);
#else
        const int j = GroupEnd(positions, i, n);
#endif
        const int count = positions[j - 1].x - positions[i].x + 1;
        const bool whole = count == j - i;
        // The tiles the blocks of a run need lie within one span of the plane row: the gaps between the
        // blocks' own spans are narrower than a tile.
        for (std::size_t r = 0; r < m_runs.size(); ++r) {
            const BlockRun& run = m_runs[r];
            const int y = positions[i].y + run.dy;
            Shape& shape = m_shapes[static_cast<std::size_t>(run.shape)];
            const std::size_t slot = static_cast<std::size_t>(y) % shape.slots;
            const int x = positions[i].x;
            const std::size_t row = PlaneRow(shape, y, slot, x + run.dxFirst, run.dxLast - run.dxFirst + count);
            const float* sums = shape.sums.data() + row + x;
            const float* spread = shape.spread.data() + row + x;
#if defined(__x86_64__) || defined(__i386__)
            if (m_level == VectorLevel::Avx512) {
                m_runSums[r] = sums + run.dxFirst;
                m_runSpreads[r] = spread + run.dxFirst;
                continue;
            }
#endif
            for (int b = run.first; b < run.last; ++b) {
                const int dx = m_blocks[static_cast<std::size_t>(b)].dx;
                m_sumRows[static_cast<std::size_t>(b)] = sums + dx;
                m_spreadRows[static_cast<std::size_t>(b)] = spread + dx;
            }
        }
#if defined(__x86_64__) || defined(__i386__)
        if (m_level == VectorLevel::Avx512) {
            const GroupRuns runs{m_runSums.data(), m_runSpreads.data(), m_runBlocks.data(),
                                 static_cast<int>(m_runs.size()), m_side};
            BlockBoundsAvx512(runs, m_weights.data(), m_spreads.data(), count, terms, whole ? lo + i : spanLo,
                              whole ? hi + i : spanHi);
        } else
#endif
        {
            BlockSums(m_sumRows.data(), m_spreadRows.data(), m_weights.data(), m_spreads.data(), blocks, count, means,
                      deviations);
            FinishBounds(means, deviations, count, terms, whole ? lo + i : spanLo, whole ? hi + i : spanHi);
        }
        if (!whole) {
            for (int k = i; k < j; ++k) {
                const int at = positions[k].x - positions[i].x;
                lo[k] = spanLo[at];
                hi[k] = spanHi[at];
            }
        }
        i = j;
    }
}

}  // namespace tremova

