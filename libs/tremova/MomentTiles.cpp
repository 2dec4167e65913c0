// Tile bounds of the cross-correlation score: pooled extremes of the block-moment planes, one bound per tile.
#include "MomentTiles.h"

#include "ScoreTerms.h"

#include <algorithm>
#include <cmath>

#include "Intrinsics.h"

namespace tremova {

namespace {

constexpr int kSpan = 256;  // plane columns pooled together: a flood over a small area pools little
constexpr int kPooledSpan = kSpan / MomentTiles::kSide;
constexpr std::size_t kFirstTiles = 4;   // tiles bounded cell by cell before the first scores
constexpr std::size_t kScoredFirst = 8;  // the best bounded of them, scored

// Per plane column x < count: the largest and least box sums and the largest spread over `rows` plane rows.
void ColumnExtremes(const float* const* sums, const float* const* spreads, int rows, int count, float* high,
                    float* low, float* spreadHigh)
{
    std::fill(high, high + count, 0.0f);
    std::fill(low, low + count, INFINITY);
    std::fill(spreadHigh, spreadHigh + count, 0.0f);
    for (int r = 0; r < rows; ++r) {
        const float* s = sums[r];
        const float* d = spreads[r];
        for (int x = 0; x < count; ++x) {
            high[x] = std::max(high[x], s[x]);
            low[x] = std::min(low[x], s[x]);
            spreadHigh[x] = std::max(spreadHigh[x], d[x]);
        }
    }
}

// Of each kSide columns, k < ceil(count / kSide): the extremes of ColumnExtremes' output.
void PoolColumns(const float* high, const float* low, const float* spreadHigh, int count, float* outHigh,
                 float* outLow, float* outSpread)
{
    constexpr int kSide = MomentTiles::kSide;
    for (int k = 0; k * kSide < count; ++k) {
        const int end = std::min(count, (k + 1) * kSide);
        float h = 0.0f;
        float l = INFINITY;
        float s = 0.0f;
        for (int x = k * kSide; x < end; ++x) {
            h = std::max(h, high[x]);
            l = std::min(l, low[x]);
            s = std::max(s, spreadHigh[x]);
        }
        outHigh[k] = h;
        outLow[k] = l;
        outSpread[k] = s;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Lanes 7 and 15 get the extreme of lanes 0 .. 7 and 8 .. 15: each lane takes the lanes 1, 2 and 4 before it.
template <bool kMax> __attribute__((target("avx512f"), always_inline)) inline __m512 EighthExtremes(__m512 v)
{
    for (int shift : {1, 2, 4}) {
        const __m512i lanes = _mm512_castps_si512(v);
        __m512 before;
        switch (shift) {
        case 1: before = _mm512_castsi512_ps(_mm512_alignr_epi32(lanes, lanes, 15)); break;
        case 2: before = _mm512_castsi512_ps(_mm512_alignr_epi32(lanes, lanes, 14)); break;
        default: before = _mm512_castsi512_ps(_mm512_alignr_epi32(lanes, lanes, 12)); break;
        }
        v = kMax ? _mm512_max_ps(v, before) : _mm512_min_ps(v, before);
    }
    return v;
}

// ColumnExtremes and PoolColumns in one pass of sixteen columns a vector; columns past count take values that
// change no extreme.
__attribute__((target("avx512f"))) void PoolRowsAvx512(const float* const* sums, const float* const* spreads, int rows,
                                                       int count, float* outHigh, float* outLow, float* outSpread)
{
    static_assert(MomentTiles::kSide == 8, "two pooled columns a vector");
    const __m512 zero = _mm512_setzero_ps();
    const __m512 infinity = _mm512_set1_ps(INFINITY);
    for (int x = 0; x < count; x += 16) {
        const __mmask16 lanes = count - x >= 16 ? static_cast<__mmask16>(0xffff)
                                                : static_cast<__mmask16>((1u << (count - x)) - 1u);
        __m512 high = zero;
        __m512 low = infinity;
        __m512 spread = zero;
        if (count - x >= 16) {  // whole vectors load plainly: masked loads cost more
            for (int r = 0; r < rows; ++r) {
                const __m512 s = _mm512_loadu_ps(sums[r] + x);
                high = _mm512_max_ps(high, s);
                low = _mm512_min_ps(low, s);
                spread = _mm512_max_ps(spread, _mm512_loadu_ps(spreads[r] + x));
            }
        } else {
            for (int r = 0; r < rows; ++r) {
                const __m512 s = _mm512_maskz_loadu_ps(lanes, sums[r] + x);
                high = _mm512_max_ps(high, s);
                low = _mm512_min_ps(low, _mm512_mask_loadu_ps(infinity, lanes, sums[r] + x));
                spread = _mm512_max_ps(spread, _mm512_maskz_loadu_ps(lanes, spreads[r] + x));
            }
        }
        const __mmask16 outputs = count - x > 8 ? static_cast<__mmask16>(0x8080) : static_cast<__mmask16>(0x0080);
        _mm512_mask_compressstoreu_ps(outHigh + x / 8, outputs, EighthExtremes<true>(high));
        _mm512_mask_compressstoreu_ps(outLow + x / 8, outputs, EighthExtremes<false>(low));
        _mm512_mask_compressstoreu_ps(outSpread + x / 8, outputs, EighthExtremes<true>(spread));
    }
}

// The float sums of MomentTiles::DecideGroup for sixteen tiles in lanes, block by block, each lane as the
// scalar loop adds it: the blocks of run r, runBlocks[r] of them, read the pooled rows `step` apart from
// high[r], low[r] and spread[r] on.
__attribute__((target("avx512f"))) void TileSumsAvx512(const float* const* high, const float* const* low,
                                                       const float* const* spread, const int* runBlocks, int runs,
                                                       int step, const float* weights, const float* spreads, int tiles,
                                                       float* meansHigh, float* meansLow, float* deviations)
{
    const __mmask16 lanes = tiles >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << tiles) - 1u);
    const bool whole = tiles >= 16;
    __m512 mh = _mm512_setzero_ps();
    __m512 ml = mh;
    __m512 d = mh;
    int b = 0;
    for (int r = 0; r < runs; ++r) {
        const float* h = high[r];
        const float* l = low[r];
        const float* p = spread[r];
        for (int e = 0; e < runBlocks[r]; ++e, ++b, h += step, l += step, p += step) {
            const __m512 w = _mm512_set1_ps(weights[b]);
            const __m512 s = _mm512_set1_ps(spreads[b]);
            // A whole group loads plainly: masked loads cost more.
            const __m512 high = whole ? _mm512_loadu_ps(h) : _mm512_maskz_loadu_ps(lanes, h);
            const __m512 low = whole ? _mm512_loadu_ps(l) : _mm512_maskz_loadu_ps(lanes, l);
            const __m512 spread = whole ? _mm512_loadu_ps(p) : _mm512_maskz_loadu_ps(lanes, p);
            mh = _mm512_add_ps(mh, _mm512_mul_ps(w, high));
            ml = _mm512_add_ps(ml, _mm512_mul_ps(w, low));
            d = _mm512_add_ps(d, _mm512_mul_ps(s, spread));
        }
    }
    _mm512_storeu_ps(meansHigh, mh);
    _mm512_storeu_ps(meansLow, ml);
    _mm512_storeu_ps(deviations, d);
}
#endif

}  // namespace

MomentTiles::MomentTiles(BlockMomentBounds& moments, int matrixWidth, int matrixHeight, float candidate)
    : m_moments(moments), m_candidate(candidate), m_tilesWide((matrixWidth + kSide - 1) / kSide),
      m_tilesHigh((matrixHeight + kSide - 1) / kSide)
{
    if (!moments.Usable() || matrixWidth <= 0 || matrixHeight <= 0) {
        return;
    }
    for (const BlockMomentBounds::Block& block : moments.m_blocks) {
        if (block.dx % kSide != 0 || block.dy % kSide != 0) {
            return;
        }
    }
    const int planeHeights = moments.m_image.height;
    for (const BlockMomentBounds::Shape& shape : moments.m_shapes) {
        Pooled pooled;
        pooled.width = (shape.planeWidth + kSide - 1) / kSide;
        pooled.height = (planeHeights - shape.height + 1 + kSide - 1) / kSide;
        pooled.spans = (pooled.width + kPooledSpan - 1) / kPooledSpan;
        const std::size_t size = static_cast<std::size_t>(pooled.width) * static_cast<std::size_t>(pooled.height);
        pooled.sumsHigh.resize(size);
        pooled.sumsLow.resize(size);
        pooled.spreadHigh.resize(size);
        pooled.built.assign(static_cast<std::size_t>(pooled.height) * static_cast<std::size_t>(pooled.spans), 0);
        m_pooled.push_back(std::move(pooled));
    }
    m_sides.assign(static_cast<std::size_t>(m_tilesWide) * static_cast<std::size_t>(m_tilesHigh), Side::Unknown);
    m_values.resize(m_sides.size());
    m_usable = true;
}

// Pooled row `row` of a shape over one span: the extremes of plane rows row * kSide .. + kSide - 1 (those the
// plane has) over each kSide columns, built from the plane rows the moments build in their ring.
void MomentTiles::BuildPooled(int shapeIndex, int row, int span)
{
    BlockMomentBounds::Shape& shape = m_moments.m_shapes[static_cast<std::size_t>(shapeIndex)];
    Pooled& pooled = m_pooled[static_cast<std::size_t>(shapeIndex)];
    const int planeHeight = m_moments.m_image.height - shape.height + 1;
    const int x0 = span * kSpan;
    const int count = std::min(kSpan, shape.planeWidth - x0);
    const int y1 = std::min(planeHeight, (row + 1) * kSide);
    const float* sums[kSide];
    const float* spreads[kSide];
    for (int y = row * kSide; y < y1; ++y) {
        const std::size_t slot = static_cast<std::size_t>(y) % shape.slots;
        const std::size_t at = m_moments.PlaneRow(shape, y, slot, x0, count) + static_cast<std::size_t>(x0);
        sums[y - row * kSide] = shape.sums.data() + at;
        spreads[y - row * kSide] = shape.spread.data() + at;
    }
    const int rows = y1 - row * kSide;
    const std::size_t out = static_cast<std::size_t>(row) * static_cast<std::size_t>(pooled.width) +
                            static_cast<std::size_t>(x0 / kSide);
#if defined(__x86_64__) || defined(__i386__)
    if (m_moments.m_level == VectorLevel::Avx512) {
        PoolRowsAvx512(sums, spreads, rows, count, pooled.sumsHigh.data() + out, pooled.sumsLow.data() + out,
                       pooled.spreadHigh.data() + out);
    } else
#endif
    {
        m_columnHigh.resize(static_cast<std::size_t>(count));
        m_columnLow.resize(static_cast<std::size_t>(count));
        m_columnSpread.resize(static_cast<std::size_t>(count));
        ColumnExtremes(sums, spreads, rows, count, m_columnHigh.data(), m_columnLow.data(), m_columnSpread.data());
        PoolColumns(m_columnHigh.data(), m_columnLow.data(), m_columnSpread.data(), count, pooled.sumsHigh.data() + out,
                    pooled.sumsLow.data() + out, pooled.spreadHigh.data() + out);
    }
    pooled.built[static_cast<std::size_t>(row) * static_cast<std::size_t>(pooled.spans) + static_cast<std::size_t>(span)] = 1;
}

// The sums of BlockMomentBounds::Bound over each tile's extremes, then its allowances: the upper bound from the
// largest sums and spreads, the lower from the least sums and largest spreads, both with the walk's allowance
// wherever any cell's upper bound reaches 2^24. The pooled values of a tile cut by the matrix's edges cover plane
// positions of cells past them too, which only widens its bounds.
void MomentTiles::DecideGroup(int tx0, int ty)
{
    const int tiles = std::min(kGroup, m_tilesWide - tx0);
    const std::vector<BlockMomentBounds::BlockRun>& runs = m_moments.m_runs;
    m_highRows.resize(runs.size());
    m_lowRows.resize(runs.size());
    m_spreadRows.resize(runs.size());
    // The blocks of a run read one pooled row, over the spans from its first block's tiles to its last's; its
    // blocks lie a block side apart, `step` pooled positions.
    const int step = m_moments.m_side / kSide;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const BlockMomentBounds::BlockRun& run = runs[r];
        Pooled& pooled = m_pooled[static_cast<std::size_t>(run.shape)];
        const int py = ty + run.dy / kSide;
        const std::size_t row = static_cast<std::size_t>(py) * static_cast<std::size_t>(pooled.width);
        const std::uint8_t* built = pooled.built.data() + static_cast<std::size_t>(py) * static_cast<std::size_t>(pooled.spans);
        const int last = tx0 + run.dxLast / kSide + tiles - 1;
        for (int span = (tx0 + run.dxFirst / kSide) / kPooledSpan; span <= last / kPooledSpan; ++span) {
            if (!built[span]) {
                BuildPooled(run.shape, py, span);
            }
        }
        const std::size_t at = row + static_cast<std::size_t>(tx0 + run.dxFirst / kSide);
        m_highRows[r] = pooled.sumsHigh.data() + at;
        m_lowRows[r] = pooled.sumsLow.data() + at;
        m_spreadRows[r] = pooled.spreadHigh.data() + at;
    }
    float meansHigh[kGroup] = {};
    float meansLow[kGroup] = {};
    float deviations[kGroup] = {};
    const int count = static_cast<int>(m_moments.m_blocks.size());
#if defined(__x86_64__) || defined(__i386__)
    if (m_moments.m_level == VectorLevel::Avx512) {
        static_assert(kGroup == 16, "a group is a vector");
        TileSumsAvx512(m_highRows.data(), m_lowRows.data(), m_spreadRows.data(), m_moments.m_runBlocks.data(),
                       static_cast<int>(runs.size()), step, m_moments.m_weights.data(), m_moments.m_spreads.data(),
                       tiles, meansHigh, meansLow, deviations);
    } else
#endif
    {
        int b = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            for (int e = 0; e < m_moments.m_runBlocks[r]; ++e, ++b) {
                const float w = m_moments.m_weights[static_cast<std::size_t>(b)];
                const float s = m_moments.m_spreads[static_cast<std::size_t>(b)];
                const float* high = m_highRows[r] + e * step;
                const float* low = m_lowRows[r] + e * step;
                const float* spread = m_spreadRows[r] + e * step;
                for (int k = 0; k < tiles; ++k) {
                    meansHigh[k] += w * high[k];
                    meansLow[k] += w * low[k];
                    deviations[k] += s * spread[k];
                }
            }
        }
    }
    const double meanError = Gamma(count + 1.0);
    const double spreadGrowth = 1.0 + 2.0 * Gamma(count);
    const double walk = Gamma(m_moments.m_count);
    const double most = 65025.0 * m_moments.m_count;
    for (int k = 0; k < tiles; ++k) {
        const std::size_t i = Index(tx0 + k, ty);
        if (m_sides[i] != Side::Unknown) {
            continue;
        }
        const double d = static_cast<double>(deviations[k]) * spreadGrowth;
        const double high0 = std::min(most, static_cast<double>(meansHigh[k]) * (1.0 + 2.0 * meanError) + d);
        const bool rounds = high0 >= static_cast<double>(kExactFloatLimit);
        const double low =
            std::max(0.0, static_cast<double>(meansLow[k]) * (1.0 - meanError) - d) * (rounds ? 1.0 - walk : 1.0);
        const double high = high0 * (rounds ? 1.0 + walk : 1.0);
        const float lo = static_cast<float>(low * (1.0 - 1.0 / 4194304.0));
        const float hi = static_cast<float>(high * (1.0 + 1.0 / 4194304.0));
        m_values[i] = hi;
        if (lo == hi) {
            m_sides[i] = Side::Open;  // bounds that meet are a score, which the cells take one by one
        } else if (lo >= m_candidate) {
            m_sides[i] = Side::Passes;
        } else if (hi < m_candidate) {
            m_sides[i] = Side::Fails;
        } else {
            m_sides[i] = Side::Open;
        }
    }
}

void MomentTiles::SettledFrom(float threshold)
{
    m_order.clear();
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        if ((m_sides[i] == Side::Passes || m_sides[i] == Side::Fails) && m_values[i] >= threshold) {
            m_order.push_back(i);
        }
    }
}

// The `count` best of m_order first, best first (ties in raster order).
void MomentTiles::BestFirst(std::size_t count)
{
    count = std::min(count, m_order.size());
    std::partial_sort(m_order.begin(), m_order.begin() + static_cast<std::ptrdiff_t>(count), m_order.end(),
                      [&](std::size_t a, std::size_t b) { return m_values[a] != m_values[b] ? m_values[a] > m_values[b] : a < b; });
}

void MomentTiles::Tighten(ScoreMatrix<float>& matrix, std::size_t first, std::size_t last, RowBests<float>* rows)
{
    // The cells in raster order: the moments' plane rows then come in the order they build them best, and each
    // row once. The tiles in raster order give it band by band, a row of every tile of the band at a time.
    std::sort(m_order.begin() + static_cast<std::ptrdiff_t>(first), m_order.begin() + static_cast<std::ptrdiff_t>(last));
    m_cells.clear();
    const std::size_t wide = static_cast<std::size_t>(m_tilesWide);
    for (std::size_t k = first; k < last;) {
        const std::size_t ty = m_order[k] / wide;
        std::size_t end = k + 1;
        while (end < last && m_order[end] / wide == ty) {
            ++end;
        }
        const int y0 = static_cast<int>(ty) * kSide;
        const int y1 = std::min(matrix.Height(), y0 + kSide);
        for (int y = y0; y < y1; ++y) {
            if (!matrix.RowScored(y)) {
                continue;  // no bounds to tighten, and its row stays unreadied
            }
            const std::uint8_t* marks = matrix.ScoredRow(y);
            for (std::size_t t = k; t < end; ++t) {
                const int tx = static_cast<int>(m_order[t] % wide);
                const int x1 = std::min(matrix.Width(), (tx + 1) * kSide);
                for (int x = tx * kSide; x < x1; ++x) {
                    if (marks[x] == ScoreMatrix<float>::kBounds) {
                        m_cells.push_back({x, y});
                    }
                }
            }
        }
        k = end;
    }
    if (m_cells.empty()) {
        return;
    }
    m_low.resize(m_cells.size());
    m_high.resize(m_cells.size());
    m_moments.Bound(m_cells.data(), static_cast<int>(m_cells.size()), m_low.data(), m_high.data());
    for (std::size_t k = 0; k < m_cells.size(); ++k) {
        const MatchScorer::Position& p = m_cells[k];
        if (m_low[k] == m_high[k]) {
            matrix.Store(p.x, p.y, m_high[k]);  // as the cell-by-cell path keeps bounds that meet
        } else {
            matrix.StoreBound(p.x, p.y, m_high[k]);
        }
    }
    if (rows) {
        for (std::size_t k = 0; k < m_cells.size(); ++k) {
            if (k == 0 || m_cells[k].y != m_cells[k - 1].y) {
                rows->Take(matrix, m_cells[k].y);
            }
        }
    }
}

void MomentTiles::TightenForBest(ScoreMatrix<float>& matrix, const MatchScorer& scorer, float held,
                                 RowBests<float>* rows)
{
    SettledFrom(held);
    if (m_order.empty()) {
        return;
    }
    // The best tiles, and the kScoredFirst best of their cells scored.
    const std::size_t first = std::min(kFirstTiles, m_order.size());
    BestFirst(first);
    Tighten(matrix, 0, first, rows);
    float sure = held;
    if (!m_cells.empty()) {
        std::vector<std::size_t> best(m_cells.size());
        for (std::size_t k = 0; k < best.size(); ++k) {
            best[k] = k;
        }
        const std::size_t scored = std::min(best.size(), kScoredFirst);
        std::partial_sort(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(scored), best.end(),
                          [&](std::size_t a, std::size_t b) { return m_high[a] != m_high[b] ? m_high[a] > m_high[b] : a < b; });
        std::vector<MatchScorer::Position> positions;
        for (std::size_t k = 0; k < scored; ++k) {
            positions.push_back(m_cells[best[k]]);
        }
        std::sort(positions.begin(), positions.end(), [](const MatchScorer::Position& a, const MatchScorer::Position& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        std::vector<float> scores(positions.size());
        scorer.ScoreMany(positions.data(), static_cast<int>(positions.size()), scores.data());
        for (std::size_t k = 0; k < positions.size(); ++k) {
            matrix.Store(positions[k].x, positions[k].y, scores[k]);
            sure = std::max(sure, scores[k]);
        }
        if (rows) {
            for (const MatchScorer::Position& p : positions) {
                rows->Take(matrix, p.y);
            }
        }
    }
    std::size_t last = first;
    for (std::size_t k = first; k < m_order.size(); ++k) {
        if (m_values[m_order[k]] >= sure) {
            m_order[last++] = m_order[k];
        }
    }
    Tighten(matrix, first, last, rows);
}

void MomentTiles::TightenPassing(ScoreMatrix<float>& matrix, float accept, RowBests<float>* rows)
{
    SettledFrom(accept);
    Tighten(matrix, 0, m_order.size(), rows);
}

}  // namespace tremova
