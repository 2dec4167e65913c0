// Whether the matrix search's flood would have scored a cell had some cells that pass for now failed.
#pragma once

#include "PackedXor.h"
#include "ScoreMatrix.h"

#include <functional>
#include <vector>

namespace tremova {

/// The flood visits the cells in raster order and scores the neighbours of each cell that passes the
/// candidate threshold when visited; a cell is scored at its visit only as a cell of the coarse grid or a
/// neighbour of a passing cell visited before it (left, above left, above, above right). So cell (x, y) is
/// scored where it lies on the grid or next to a cell from which a chain of passing cells, each next to the
/// one before it in that way, leads back to a grid cell.
/// Reached() tells whether that holds for the matrix as the flood left it, the cells of `unsure` that still
/// hold bounds passing only where their scores do: a cell that a flood with fewer passing cells scores, any
/// flood with more scores too. Those cells are settled (through `settle`) only where the chains of surer
/// cells come to an end, those met by then together.
class FloodReach {
public:
    /// Gives the values of the cells, in their order, that settle them against the candidate threshold (their
    /// scores, or bounds on the same side), and stores them in the matrix.
    using Settle = std::function<const std::vector<float>&(const std::vector<CellPosition>& cells)>;

    /// The grid has its cells where x is a multiple of stepX and y of stepY.
    /// unscoredUnsure: cells the matrix holds nothing for are settled too where a chain meets them (a flood
    /// was not run); otherwise they fail (the flood would have scored them had they been reached).
    FloodReach(const ScoreMatrix<float>& matrix, float candidate, bool lowerIsBetter, int stepX, int stepY,
               const std::vector<CellPosition>& unsure, Settle settle, bool unscoredUnsure = false);

    bool Reached(int x, int y);

private:
    bool OnGrid(int x, int y) const { return x % m_stepX == 0 && y % m_stepY == 0; }
    bool Unsure(int x, int y) const;
    bool Passes(float value) const { return m_lower ? value <= m_candidate : value >= m_candidate; }
    // Marks the cell seen; false where it was seen before.
    bool See(int x, int y);

    const ScoreMatrix<float>& m_matrix;
    float m_candidate;
    bool m_lower;
    int m_stepX;
    int m_stepY;
    std::vector<std::uint64_t> m_unsure;  // a bit a cell, row-major
    std::vector<std::uint64_t> m_seen;
    Settle m_settle;
    bool m_unscoredUnsure;
};

}  // namespace tremova
