// Tile bounds of the cross-correlation score: pooled extremes of the block-moment planes, one bound per tile.
#include "MomentTiles.h"

#include "ScoreTerms.h"

#include <algorithm>
#include <cmath>

namespace tremova {

namespace {

constexpr int kSpan = 256;  // plane columns pooled together: a flood over a small area pools little
constexpr int kPooledSpan = kSpan / MomentTiles::kSide;
constexpr std::size_t kFirstTiles = 4;   // tiles bounded cell by cell before the first scores
constexpr std::size_t kScoredFirst = 8;  // the best bounded of them, scored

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
    m_columnHigh.assign(static_cast<std::size_t>(count), 0.0f);
    m_columnLow.assign(static_cast<std::size_t>(count), INFINITY);
    m_columnSpread.assign(static_cast<std::size_t>(count), 0.0f);
    float* high = m_columnHigh.data();
    float* low = m_columnLow.data();
    float* spreadHigh = m_columnSpread.data();
    const int y1 = std::min(planeHeight, (row + 1) * kSide);
    for (int y = row * kSide; y < y1; ++y) {
        const std::size_t slot = static_cast<std::size_t>(y) % shape.slots;
        const std::size_t at = m_moments.PlaneRow(shape, y, slot, x0, count) + static_cast<std::size_t>(x0);
        const float* sums = shape.sums.data() + at;
        const float* spread = shape.spread.data() + at;
        for (int x = 0; x < count; ++x) {
            high[x] = std::max(high[x], sums[x]);
            low[x] = std::min(low[x], sums[x]);
            spreadHigh[x] = std::max(spreadHigh[x], spread[x]);
        }
    }
    const std::size_t out = static_cast<std::size_t>(row) * static_cast<std::size_t>(pooled.width) +
                            static_cast<std::size_t>(x0 / kSide);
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
        pooled.sumsHigh[out + static_cast<std::size_t>(k)] = h;
        pooled.sumsLow[out + static_cast<std::size_t>(k)] = l;
        pooled.spreadHigh[out + static_cast<std::size_t>(k)] = s;
    }
    pooled.built[static_cast<std::size_t>(row) * static_cast<std::size_t>(pooled.spans) + static_cast<std::size_t>(span)] = 1;
}

// The sums of BlockMomentBounds::Bound over each tile's extremes, then its allowances: the upper bound from the
// largest sums and spreads, the lower from the least sums and largest spreads, both with the walk's allowance
// wherever any cell's upper bound reaches 2^24. Tiles past the matrix take the last tile's pooled values.
void MomentTiles::DecideGroup(int tx0, int ty)
{
    const std::vector<BlockMomentBounds::Block>& blocks = m_moments.m_blocks;
    const int tiles = std::min(kGroup, m_tilesWide - tx0);
    float meansHigh[kGroup] = {};
    float meansLow[kGroup] = {};
    float deviations[kGroup] = {};
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const BlockMomentBounds::Block& block = blocks[b];
        Pooled& pooled = m_pooled[static_cast<std::size_t>(block.shape)];
        const int px = tx0 + block.dx / kSide;
        const int py = ty + block.dy / kSide;
        const int last = px + tiles - 1;
        for (int span = px / kPooledSpan; span <= last / kPooledSpan; ++span) {
            if (!pooled.built[static_cast<std::size_t>(py) * static_cast<std::size_t>(pooled.spans) +
                              static_cast<std::size_t>(span)]) {
                BuildPooled(block.shape, py, span);
            }
        }
        const std::size_t at = static_cast<std::size_t>(py) * static_cast<std::size_t>(pooled.width) + static_cast<std::size_t>(px);
        const float* high = pooled.sumsHigh.data() + at;
        const float* low = pooled.sumsLow.data() + at;
        const float* spread = pooled.spreadHigh.data() + at;
        const float w = m_moments.m_weights[b];
        const float s = m_moments.m_spreads[b];
        if (tiles == kGroup) {
            for (int k = 0; k < kGroup; ++k) {
                meansHigh[k] += w * high[k];
                meansLow[k] += w * low[k];
                deviations[k] += s * spread[k];
            }
        } else {
            for (int k = 0; k < tiles; ++k) {
                meansHigh[k] += w * high[k];
                meansLow[k] += w * low[k];
                deviations[k] += s * spread[k];
            }
        }
    }
    const double count = static_cast<double>(blocks.size());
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
    // In raster order: the moments' plane rows then come in the order they build them best.
    m_part.assign(m_order.begin() + static_cast<std::ptrdiff_t>(first), m_order.begin() + static_cast<std::ptrdiff_t>(last));
    std::sort(m_part.begin(), m_part.end());
    m_cells.clear();
    for (std::size_t i : m_part) {
        const int tx = static_cast<int>(i % static_cast<std::size_t>(m_tilesWide));
        const int ty = static_cast<int>(i / static_cast<std::size_t>(m_tilesWide));
        const int x1 = std::min(matrix.Width(), (tx + 1) * kSide);
        const int y1 = std::min(matrix.Height(), (ty + 1) * kSide);
        for (int y = ty * kSide; y < y1; ++y) {
            const std::uint8_t* marks = matrix.ScoredRow(y);
            for (int x = tx * kSide; x < x1; ++x) {
                if (marks[x] == ScoreMatrix<float>::kBounds) {
                    m_cells.push_back({x, y});
                }
            }
        }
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
        int taken = -1;  // the cells come in raster order
        for (const MatchScorer::Position& p : m_cells) {
            if (p.y > taken) {
                taken = p.y;
                rows->Take(matrix, p.y);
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
