// One bound of the cross-correlation score for every cell of a square tile, from the extremes of the block-moment
// planes over the tile.
#pragma once

#include "BlockMomentBounds.h"
#include "LargeBuffer.h"
#include "RowBests.h"
#include "ScoreMatrix.h"

#include <cstdint>
#include <vector>

namespace tremova {

/// Tiles of kSide x kSide cells of the matrix, aligned on multiples of kSide. A cell's block-moment bounds
/// (BlockMomentBounds) grow with the box sums of its blocks and their spreads, each a float sum of non-negative
/// terms in block order: the same sums over the tile's largest box sums and spreads bound every cell of the tile
/// from above, over its least box sums and largest spreads from below. Where both lie on one side of the
/// candidate threshold, every cell of the tile is settled at once. The planes' extremes come pooled over
/// kSide x kSide plane positions: the blocks lie multiples of kSide apart, so a tile's block reads one pooled
/// value. Method 4 only, higher being better; borrows the moments; one thread.
class MomentTiles {
public:
    static constexpr int kSide = 8;

    /// What a tile's bound settles for its cells.
    enum class Side : std::uint8_t { Unknown, Open, Passes, Fails };

    MomentTiles(BlockMomentBounds& moments, int matrixWidth, int matrixHeight, float candidate);

    /// False where the blocks do not lie on multiples of kSide.
    bool Usable() const { return m_usable; }

    /// The side of tile (tx, ty), deciding it (and the undecided tiles of its group on the band) the first time;
    /// Value holds its upper bound once settled.
    Side Decide(int tx, int ty)
    {
        const std::size_t i = Index(tx, ty);
        if (m_sides[i] == Side::Unknown) {
            DecideGroup(tx / kGroup * kGroup, ty);
        }
        return m_sides[i];
    }
    bool Decided(int tx, int ty) const { return m_sides[Index(tx, ty)] != Side::Unknown; }
    float Value(int tx, int ty) const { return m_values[Index(tx, ty)]; }

    /// Counts a row of a tile that a flood needed cells of, and whether the tile settled them.
    void Count(bool settled)
    {
        ++m_neededRows;
        m_settledRows += settled;
    }
    /// False once the tiles settled too few of the tile rows a flood needed to pay for their decisions (narrow
    /// floods, scores that crowd the threshold): the flood then takes its cells one by one.
    bool Pay() const { return m_neededRows < kTrialRows || 2 * m_settledRows >= m_neededRows; }

    /// Before settling for one result (CellEvaluator::Settle, capacity 1): every bounded cell of a settled tile
    /// that could reach the best score gets its own block-moment bound, the one the cell-by-cell path gives it;
    /// `held` is the best score the matrix holds. The tiles come in order of their bounds: the cells of the best
    /// ones, bounded, give a few cells scored first, whose best score no tile below it needs to reach. Rows
    /// that change are taken into `rows` (null: none) again.
    void TightenForBest(ScoreMatrix<float>& matrix, const MatchScorer& scorer, float held, RowBests<float>* rows);
    /// The same for settling for many results: every settled tile whose bound passes `accept`.
    void TightenPassing(ScoreMatrix<float>& matrix, float accept, RowBests<float>* rows);

private:
    // Written before they are read: no zero fill, nor its page faults over areas no flood reaches.
    using Values = std::vector<float, UnfilledLargeBufferAllocator<float>>;

    struct Pooled {
        Values sumsHigh;    // per pooled position: the largest box sum
        Values sumsLow;     // the least
        Values spreadHigh;  // the largest spread
        std::vector<std::uint8_t> built;  // per pooled row and span of plane tiles
        int width = 0;   // pooled positions of a row
        int height = 0;
        int spans = 0;
    };

    std::size_t Index(int tx, int ty) const
    {
        return static_cast<std::size_t>(ty) * static_cast<std::size_t>(m_tilesWide) + static_cast<std::size_t>(tx);
    }
    static constexpr int kGroup = 16;  // tiles of a band decided together, lane by lane
    static constexpr std::size_t kTrialRows = 512;

    void DecideGroup(int tx0, int ty);
    void BuildPooled(int shape, int row, int span);
    // Settled tiles whose bound reaches `threshold` into m_order.
    void SettledFrom(float threshold);
    void BestFirst(std::size_t count);
    // The bounded cells of tiles m_order[first .. last - 1] (sorted by the call) get their own bounds; their rows
    // go into rows again.
    void Tighten(ScoreMatrix<float>& matrix, std::size_t first, std::size_t last, RowBests<float>* rows);

    BlockMomentBounds& m_moments;
    bool m_usable = false;
    float m_candidate;
    int m_tilesWide;
    int m_tilesHigh;
    std::vector<Side> m_sides;
    Values m_values;
    std::size_t m_neededRows = 0;   // tile rows a flood asked the tiles for
    std::size_t m_settledRows = 0;  // those they settled
    std::vector<Pooled> m_pooled;  // per shape
    std::vector<const float*> m_highRows;  // a group's pooled rows, run by run at its first block
    std::vector<const float*> m_lowRows;
    std::vector<const float*> m_spreadRows;
    std::vector<float> m_columnHigh;  // pooling scratch: per plane column, over a pooled row's plane rows
    std::vector<float> m_columnLow;
    std::vector<float> m_columnSpread;
    std::vector<std::size_t> m_order;  // tiles to tighten
    std::vector<MatchScorer::Position> m_cells;  // Tighten's cells, and their bounds
    std::vector<float> m_low;
    std::vector<float> m_high;
};

}  // namespace tremova
