// Coarse grid and neighbour re-scoring over a matrix of top-left corners, then result picking.
#include "MatrixSearch.h"

#include "BoxSums.h"
#include "BlockMomentBounds.h"
#include "CrossBandBounds.h"
#include "ExactSumBounds.h"
#include "MatchMethods.h"
#include "MatchScorer.h"
#include "PeakPicker.h"
#include "RowSumBounds.h"
#include "RunWalkBounds.h"
#include "ScoreMatrix.h"
#include "ScoreTerms.h"
#include "LargeBuffer.h"
#include "CellEvaluator.h"
#include "CrossMeanBlocks.h"
#include "DotStretches.h"
#include "FloatRows.h"
#include "FloatRowBlocks.h"
#include "FloodReach.h"
#include "FloodVisit.h"
#include "MomentTiles.h"
#include "VectorLevel.h"
#include "WindowBlockBounds.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <type_traits>
#include <vector>

namespace tremova {

namespace {

// A coarse grid scoring at least one cell in this many: building the image's row sums pays for itself.
constexpr std::int64_t kDenseGrid = 4;
// Blocks of the closer bounds: an eighth or less of a score's work per cell, and tight on binary images.
constexpr int kBlockWidth = 8;
// Blocks of the cross-correlation's moment bounds: on photographs from 32 to 128 pixels, smaller blocks
// or a second, finer tier cost more than the exact sums they spare.
constexpr int kMomentBlockSide = 16;
// Template pixels from which the moment bounds pay in a coarse search.
constexpr std::int64_t kMomentTemplate = 4096;
// Template pixels past which -4's flood evaluates every other row below with the row above it while the exact
// sums bound (FloodVisit::EvaluateAround).
constexpr int kPairedRowsTemplate = 32 * 32;

template <typename T>
class MatrixSearch {
public:
    MatrixSearch(ScoreMatrix<T>& matrix, const MatchScorer& scorer, RowSumBounds& rowSums, RowSumBounds& blockSums,
                 int method, int mode, T candidate)
        : m_matrix(matrix), m_scorer(scorer), m_direction(method), m_method(method), m_mode(mode),
          m_cells(matrix, scorer, rowSums, blockSums, method, candidate)
    {
    }

    // When every score the images allow passes the candidate threshold, as the worst score does, every
    // visited cell passes and has its neighbours scored: the grid and the visit score every cell of the
    // searched rows, whatever the scores. So they are scored row by row at once.
    bool ScoreEveryCell(const ZkImageData& image, const ZkImageData& templ)
    {
        if ((m_mode != 0 && m_mode != 1 && m_mode != 2) || !m_cells.EveryScorePasses()) {
            return false;
        }
        const int rows = m_mode == 1 ? 1 : m_matrix.Height();
        const int cols = m_mode == 2 ? 1 : m_matrix.Width();
        if (ScoreRowsWhole(image, templ, rows, cols)) {
            return true;
        }
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                Append(x, y);
            }
            if (m_pendingCount >= kDenseBatch || y + 1 == rows) {
                Flush();
            }
        }
        return true;
    }

    // A small template's exact sums, a row of neighbours at once, cost less than bounding the cells
    // and settling the bounds: every cell gets its score directly.
    bool ScoreRowsWhole(const ZkImageData& image, const ZkImageData& templ, int rows, int cols)
    {
        if (m_mode == 2 || cols < 2) {
            return false;
        }
        if constexpr (std::is_same<T, std::uint32_t>::value) {
            (void)image;
            (void)templ;
            const int area = m_scorer.ScoresRowsInGroups() ? kGroupedRowsWholeArea : kRowsWholeArea;
            if (!m_scorer.ScoresRows() || m_scorer.Count() > area) {
                return false;
            }
            std::vector<T> row(static_cast<std::size_t>(cols));
            for (int y = 0; y < rows; ++y) {
                m_scorer.ScoreRow(0, y, cols, row.data());
                m_matrix.StoreRow(y, row.data(), cols);
            }
        } else {
            // Products have no cheap bounds, so every cell is scored anyway.
            if (!FloatRows::Usable(m_method, cols) || (m_method == 3 && m_scorer.Count() > kRowsWholeArea) ||
                (m_method == 5 && (!m_scorer.WholeTemplate() ||
                                   static_cast<std::uint64_t>(m_scorer.Count()) * 255 >= kExactFloatLimit))) {
                return false;
            }
            std::vector<T> row(static_cast<std::size_t>(cols));
            FloatRows floatRows(image, m_scorer.Pixels(), m_scorer.Runs(), templ.width, templ.height, m_method);
            if (m_method == 5) {
                floatRows.UseCentredTemplate(m_scorer.Centred());
            }
            // Sums of products of more pixels pass 2^24 about always: their integer sums would not pay.
            const int exactArea = m_method == 3 ? kRowsWholeArea : kExactProductsArea;
            if (m_method != 5 && m_scorer.Count() <= exactArea && WindowSums::Usable(templ, m_scorer.WholeTemplate())) {
                floatRows.UseExactSums(templ);
            }
            for (int y = 0; y < rows; ++y) {
                floatRows.ScoreRow(y, row.data());
                m_matrix.StoreRow(y, row.data(), cols);
            }
        }
        return true;
    }

    void CoarseGrid(int sx, int sy)
    {
        m_stepX = sx;
        m_stepY = sy;
        const int mw = m_matrix.Width();
        const int mh = m_matrix.Height();
        if (m_mode == 0) {
            for (long long y = 0; y < mh; y += sy) {
                for (long long x = 0; x < mw; x += sx) {
                    Queue(static_cast<int>(x), static_cast<int>(y));
                }
                if (m_pendingCount >= kGridBatch) {
                    Flush();  // grid rows together: the vector passes of one row alone would wait on their sums
                }
            }
        } else if (m_mode == 1) {
            for (long long x = 0; x < mw; x += sx) {
                Queue(static_cast<int>(x), 0);
            }
        } else if (m_mode == 2) {
            for (long long y = 0; y < mh; y += sy) {
                Queue(0, static_cast<int>(y));
            }
        }
        Flush();
    }

    // Visits the cells in raster order; a cell passing the candidate threshold when visited (scored or
    // not) has its neighbours scored. Cells scored ahead of the visit point are met again later, so a
    // good area grows right and down.
    void RescoreNeighbours()
    {
        if (m_mode == 0) {
            RescoreRows(m_cells.Candidate());
        } else if (m_mode == 1 || m_mode == 2) {
            RescoreLine(m_cells.Candidate());
        }
    }

    void SettleBounds(T accept, int capacity)
    {
        if constexpr (std::is_same<T, float>::value) {
            if (m_tiles && m_rowBests) {
                // Only cells that can reach what settling looks for need their own bounds back.
                if (capacity > 1) {
                    m_tiles->TightenPassing(m_matrix, accept, m_rowBests.get());
                } else {
                    m_rowBests->TakeMissing(m_matrix);
                    T held = m_matrix.Worst();
                    for (int y = 0; y < m_matrix.Height(); ++y) {
                        held = std::max(held, m_rowBests->Exact(y));
                    }
                    m_tiles->TightenForBest(m_matrix, m_scorer, held, m_rowBests.get());
                }
            }
        }
        m_cells.Settle(accept, capacity);
        if (capacity <= 1 && m_everyRowBest && !m_matrix.AnyBounds()) {
            // Every cell holds its score, and the flood took every row's best: the rows whose best falls
            // short of the best of all cannot hold the first best cell.
            m_scoreCeilings.ceiling.resize(static_cast<std::size_t>(m_matrix.Height()));
            m_scoreCeilings.floor = m_matrix.Worst();
            for (int y = 0; y < m_matrix.Height(); ++y) {
                const T best = m_rowBests->Exact(y);
                m_scoreCeilings.ceiling[static_cast<std::size_t>(y)] = best;
                if (m_direction.Better(best, m_scoreCeilings.floor)) {
                    m_scoreCeilings.floor = best;
                }
            }
        }
    }
    const RowCeilings<T>* Ceilings() const
    {
        return m_scoreCeilings.ceiling.empty() ? m_cells.Ceilings() : &m_scoreCeilings;
    }

    /// See CellEvaluator::DeferOpen.
    void DeferOpen(bool on) { m_cells.DeferOpen(on); }
    /// After SettleBounds: true where the flood reaches the cell without the cells left open while DeferOpen
    /// was on, whatever their scores; then a search that scored them would pick it too, as the first cell
    /// holding the best score (it is the first such cell of a flood at least as wide).
    bool ReachedWithoutDeferred(const MatchResult& best)
    {
        return m_cells.Deferred().empty() || Reaches(static_cast<int>(best.x), static_cast<int>(best.y), false);
    }

    /// After CoarseGrid: about how many cells the flood would take, the grid's passing cells' share of the
    /// matrix.
    std::int64_t FloodCells() const
    {
        std::int64_t cells = 0;
        std::int64_t passing = 0;
        for (int y = 0; y < m_matrix.Height(); y += m_stepY) {
            for (int x = 0; x < m_matrix.Width(); x += m_stepX) {
                ++cells;
                passing += m_direction.Passes(m_matrix.At(x, y), m_cells.Candidate());
            }
        }
        return passing * MatrixCells() / cells;
    }

    /// True where flooding floodCells cells would cost more than bounding every cell.
    bool FloodsWide(std::int64_t floodCells, const WindowBlockBounds& blocks) const
    {
        return floodCells * m_scorer.Count() >= MatrixCells() * kWideFloodCost * blocks.Cost();
    }

    /// In place of the flood, where one best cell of 4, 5, -4 or -5 is asked for: the best score of all
    /// cells and the first cell holding it, from the blocks' bounds of every cell, the exact sums' bounds
    /// (null: none) and the scores of the few cells those leave; then whether the flood would reach that
    /// cell, the cells its chains back to the grid meet settled as they come. A flood's cells are among all
    /// cells, so where it reaches the cell, that is its best. *reached false: it may not, and nothing was
    /// stored in result. Returns the number of results.
    /// Returns -1, having stored nothing, where more cells than a share of floodCells could reach the best found
    /// first: the flood costs less.
    int BestOfAll(WindowBlockBounds& blocks, std::int64_t floodCells, ExactSumBounds* exact, BoxSums* boxes, T accept,
                  MatchResult* result, bool* reached)
    {
        if constexpr (std::is_same<T, float>::value) {
            // Every cell's bound first, kept; the rows' best bounds then give the cells to start from, and the
            // rows whose cells could reach the best score found from there.
            const int mw = m_matrix.Width();
            const int mh = m_matrix.Height();
            const std::size_t cellCount = static_cast<std::size_t>(mw) * static_cast<std::size_t>(mh);
            // At least a large block, which the thread keeps for its next search with its pages faulted in.
            std::vector<float, UnfilledLargeBufferAllocator<float>> bounds(std::max(cellCount, kLeastBoundCells));
            float* const upper = bounds.data();
            std::vector<float> rowTop(static_cast<std::size_t>(mh));
            std::vector<CellPosition> starts;  // the cells of the highest bounds of the highest rows
            for (int y = 0; y < mh; ++y) {
                float* const row = upper + static_cast<std::ptrdiff_t>(y) * mw;
                const float top = blocks.Row(y, 0, mw, row);
                rowTop[static_cast<std::size_t>(y)] = top;
                if (starts.size() < kClimbStarts || top > rowTop[static_cast<std::size_t>(starts.back().y)]) {
                    const int x = static_cast<int>(std::find(row, row + mw, top) - row);
                    if (starts.size() == kClimbStarts) {
                        starts.pop_back();
                    }
                    starts.push_back({x, y});
                    std::sort(starts.begin(), starts.end(), [&](const CellPosition& a, const CellPosition& b) {
                        return rowTop[static_cast<std::size_t>(a.y)] > rowTop[static_cast<std::size_t>(b.y)];
                    });
                }
            }
            BestCell best;
            Climb(upper, starts, best);
            // The cells that could reach it, row by row.
            std::vector<int> xs(static_cast<std::size_t>(mw));
            std::vector<CellPosition> reaching;
            for (int y = 0; y < mh; ++y) {
                if (!(rowTop[static_cast<std::size_t>(y)] < best.score)) {
                    const int n = blocks.AtLeast(upper + static_cast<std::ptrdiff_t>(y) * mw, mw, best.score, xs.data());
                    for (int k = 0; k < n; ++k) {
                        reaching.push_back({xs[static_cast<std::size_t>(k)], y});
                    }
                    if (static_cast<std::int64_t>(reaching.size()) * kReachingShare > floodCells) {
                        return -1;
                    }
                }
            }
            // In batches in raster order, the best rising as they go.
            std::vector<CellPosition> cells;
            for (std::size_t k = 0; k < reaching.size();) {
                cells.clear();
                for (; k < reaching.size() && cells.size() < kBestBatch; ++k) {
                    if (!(upper[static_cast<std::ptrdiff_t>(reaching[k].y) * mw + reaching[k].x] < best.score)) {
                        cells.push_back(reaching[k]);
                    }
                }
                ScoreReaching(cells, exact, boxes, best);
            }
            *reached = true;
            if (!m_direction.Passes(best.score, accept)) {
                return 0;  // no flood's best passes either
            }
            if (!Reaches(best.x, best.y, true)) {
                *reached = false;
                return 0;
            }
            *result = {static_cast<double>(best.x), static_cast<double>(best.y), static_cast<double>(best.score)};
            return 1;
        } else {
            (void)blocks;
            (void)floodCells;
            (void)exact;
            (void)boxes;
            (void)accept;
            (void)result;
            *reached = false;
            return 0;
        }
    }

    void UseStrideRows(StrideRows* rows) { m_cells.UseStrideRows(rows); }
    void UseBoxSums(BoxSums* boxes) { m_cells.UseBoxSums(boxes); }

    /// Bounds from row sums cost little beside a grid that scores most cells.
    void UseRowSums(bool on) { m_cells.UseRowSums(on); }
    void UseMoments(BlockMomentBounds* moments)
    {
        m_cells.UseMoments(moments);
        m_moments = moments;
    }
    /// Lets the flood settle whole tiles of cells by the moments' tile bounds (MomentTiles) while the moments
    /// are the evaluator's first bounds (method 4 only).
    void UseMomentTiles(bool on) { m_useTiles = on; }
    /// Decides dense blocks of the re-scoring where the cells get their scores directly (null: never).
    void UseFloodBlocks(FloodBlocks<T>* blocks) { m_floodBlocks = blocks; }
    void UseExactSums(ExactSumBounds* bounds) { m_cells.UseExactSums(bounds); }
    void UseBandBounds(CrossBandBounds* bounds) { m_cells.UseBandBounds(bounds); }
    void UseFirstBounds(CellBounds* bounds) { m_cells.UseFirstBounds(bounds); }
    void UseRunWalks(RunWalkBounds* bounds) { m_cells.UseRunWalks(bounds); }

private:
    std::int64_t MatrixCells() const { return static_cast<std::int64_t>(m_matrix.Width()) * m_matrix.Height(); }

    // Whether the flood reaches cell (x, y), the deferred cells settled only where that hangs on them (see
    // FloodReach for unscoredUnsure). Single precision only: nothing else defers.
    bool Reaches(int x, int y, bool unscoredUnsure)
    {
        FloodReach reach(m_matrix, m_cells.Candidate(), LowerIsBetter(m_method), m_stepX, m_stepY, m_cells.Deferred(),
                         [&](const std::vector<CellPosition>& cells) -> const std::vector<T>& {
                             return m_cells.Resolve(cells);
                         },
                         unscoredUnsure);
        return reach.Reached(x, y);
    }

    // The cells around (x, y) inside the matrix, row by row.
    template <typename Visit> void ForEachNeighbour(int x, int y, Visit visit) const
    {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx != 0 || dy != 0) && m_matrix.Contains(x + dx, y + dy)) {
                    visit(x + dx, y + dy);
                }
            }
        }
    }

    // The best score found and the first cell in raster order holding it (higher is better).
    struct BestCell {
        float score = -std::numeric_limits<float>::infinity();
        int x = 0;
        int y = 0;
        void Take(float value, int cx, int cy)
        {
            if (value > score || (value == score && (cy < y || (cy == y && cx < x)))) {
                score = value;
                x = cx;
                y = cy;
            }
        }
    };

    void ScoreInto(const std::vector<CellPosition>& cells, BestCell& best)
    {
        m_climbScores.resize(cells.size());
        m_scorer.ScoreMany(cells.data(), static_cast<int>(cells.size()), m_climbScores.data());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            best.Take(m_climbScores[k], cells[k].x, cells[k].y);
        }
    }

    // A first best to measure the rest against: from each starting cell up the neighbours' bounds while they
    // rise, which costs nothing; the scores of the cells reached, then up the scores of the neighbours of the
    // best of them while they rise.
    void Climb(const float* upper, std::vector<CellPosition> cells, BestCell& best)
    {
        const int mw = m_matrix.Width();
        const auto bound = [&](int x, int y) { return upper[static_cast<std::ptrdiff_t>(y) * mw + x]; };
        for (CellPosition& cell : cells) {
            for (int step = 0; step < kBoundClimbSteps; ++step) {
                CellPosition next = cell;
                ForEachNeighbour(cell.x, cell.y, [&](int nx, int ny) {
                    if (bound(nx, ny) > bound(next.x, next.y)) {
                        next = {nx, ny};
                    }
                });
                if (next.x == cell.x && next.y == cell.y) {
                    break;
                }
                cell = next;
            }
        }
        std::sort(cells.begin(), cells.end(), [](const CellPosition& a, const CellPosition& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        cells.erase(std::unique(cells.begin(), cells.end(),
                                [](const CellPosition& a, const CellPosition& b) { return a.x == b.x && a.y == b.y; }),
                    cells.end());
        ScoreInto(cells, best);
        for (int step = 0; step < kClimbSteps; ++step) {
            const BestCell before = best;
            cells.clear();
            ForEachNeighbour(before.x, before.y, [&](int nx, int ny) { cells.push_back({nx, ny}); });
            ScoreInto(cells, best);
            if (!(best.score > before.score)) {
                break;
            }
        }
    }

    // The scores of the cells (in raster order) that could reach the best: those whose exact sums' bounds do.
    void ScoreReaching(std::vector<CellPosition>& cells, ExactSumBounds* exact, BoxSums* boxes, BestCell& best)
    {
        if (cells.empty()) {
            return;
        }
        if (exact) {
            m_climbLow.resize(cells.size());
            m_climbHigh.resize(cells.size());
            exact->Bound(cells.data(), static_cast<int>(cells.size()), m_climbLow.data(), m_climbHigh.data(), boxes);
            std::size_t kept = 0;
            for (std::size_t k = 0; k < cells.size(); ++k) {
                if (!(m_climbHigh[k] < best.score)) {
                    cells[kept++] = cells[k];
                }
            }
            cells.resize(kept);
        }
        if (!cells.empty()) {
            ScoreInto(cells, best);
        }
    }

    // Row by row, scoring in groups where the order allows: a cell's value at its visit depends only
    // on cells visited before it, so the cells under the passing cells of the row above are scored
    // together before the row is visited, and with them the neighbours the row above left behind (the
    // row above it, the cell to the left), which no later visit reads. Only a right neighbour that
    // nothing scored yet is scored alone.
    // The threshold test runs over the whole row first; the visit then corrects the flag of each right
    // neighbour it scores, the only cell of the row whose value changes during the visit.
    // Where unscored cells fail, as they about always do, the flood over bit rows (FloodVisit) reaches the
    // same cells; this walk is left for unscored cells that pass, where every cell the grid left is visited
    // passing.
    void RescoreRows(T candidate)
    {
        if (!m_direction.Passes(m_matrix.Worst(), candidate)) {
            // The flood evaluates the stretches of every run of a row at once, so short ones fill the passes.
            // Where each cell takes its own dot products, a run mostly ends a few cells past those the row
            // above's visit evaluated: a first stretch of four spares the cells a wider pass would take for
            // nothing, and longer runs double it. -4's exact sums take them in chunks, a quarter of which holds
            // a stretch: cells past what the run reaches only cost; so do 5's and -5's, whose blocks and chunks
            // make a cell cheap beside a pass, so a first stretch of sixteen spends more on cells past the run
            // than its fuller pass spares (photo 640 x 480 to 2592 x 1944 with a 32-pixel template and parts
            // 640 x 480: 1-4%). Where they may stay on alone, the passes the cells they leave open take fill
            // better with the wider stretches (photo 640 x 480 with a 128-pixel template 2.9 against 2.4 ms).
            const bool exact = m_cells.BoundsByExactSums() && !m_cells.ExactSumsMayStayAlone();
            const int ahead = m_cells.BoundsCellByCell() ? kCellByCellAhead
                              : exact                    ? kExactFloodAhead
                                                         : std::min(AheadFirst(), kFloodAhead);
            m_rowBests = std::make_unique<RowBests<T>>(m_matrix.Height(), LowerIsBetter(m_method));
            FloodVisit<T> flood(m_matrix, m_cells, m_method, ahead, m_cells.ScoresDirectly() ? m_floodBlocks : nullptr);
            if (m_method == -4) {
                // Past 32 x 32 pixels a walk pass costs more than the bounds of a second row's cells, and two
                // rows' walks in one pass cost little more than one row's: their lanes wait on the additions.
                flood.EvaluateAround(kAroundLeft, kAroundRight, NarrowRow(), m_scorer.Count() > kPairedRowsTemplate);
            } else if ((m_method == 5 || m_method == -5) && m_cells.BoundsByExactSums() && AmdFromFamily1A()) {
                // There the cells by a dense flood's edges, left alone, cost several times a chunk's cell: the row
                // below's chunks take them for little more, where each would take a stretch or a few windows' pass
                // of its own later. Rows of few cells (sparse floods) keep to their cells.
                flood.EvaluateAround(kAroundLeft, kAroundRight, 0, false, kCentredAroundFrom);
            }
            if constexpr (std::is_same<T, float>::value) {
                if (m_useTiles && m_method == 4 && m_moments && m_moments->Usable()) {
                    auto tiles = std::make_unique<MomentTiles>(*m_moments, m_matrix.Width(), m_matrix.Height(), candidate);
                    if (tiles->Usable()) {
                        m_tiles = std::move(tiles);
                        flood.UseTiles(m_tiles.get());
                    }
                }
            }
            m_everyRowBest = m_cells.ScoresDirectly();
            if (m_everyRowBest) {
                flood.TakeEveryRow();
            }
            flood.Run(m_rowBests.get());
            m_cells.UseRowBests(m_rowBests.get());
            return;
        }
        const int mw = m_matrix.Width();
        const int mh = m_matrix.Height();
        std::vector<std::uint8_t> above(static_cast<std::size_t>(mw), 0);
        std::vector<std::uint8_t> current(static_cast<std::size_t>(mw), 0);
        std::vector<std::uint8_t> spread(static_cast<std::size_t>(mw), 0);
        bool anyAbove = false;
        for (int y = 0; y < mh; ++y) {
            if (anyAbove) {
                Spread(above.data(), mw, spread.data());
                ForEachSet(spread.data(), mw, [&](int x) { Queue(x, y); });
                Flush();
            }
            PassFlags(m_matrix.Row(y), mw, candidate, current.data());
            bool anyCurrent = false;
            ForEachSet(current.data(), mw, [&](int x) {
                anyCurrent = true;
                if (x + 1 < mw && !m_matrix.Scored(x + 1, y)) {
                    StoreAhead(x + 1, y);
                    current[x + 1] = m_direction.Passes(m_matrix.At(x + 1, y), candidate);
                }
                Queue(x - 1, y);
            });
            if (y > 0 && anyCurrent) {
                Spread(current.data(), mw, spread.data());
                ForEachSet(spread.data(), mw, [&](int x) { Queue(x, y - 1); });
            }
            above.swap(current);
            anyAbove = anyCurrent;  // when false, the row left nothing behind to score
        }
        Flush();
    }

    void PassFlags(const T* row, int n, T candidate, std::uint8_t* flags) const
    {
        if (LowerIsBetter(m_method)) {
            for (int x = 0; x < n; ++x) {
                flags[x] = row[x] <= candidate;
            }
        } else {
            for (int x = 0; x < n; ++x) {
                flags[x] = row[x] >= candidate;
            }
        }
    }

    // out[x]: a flag at x or at a neighbour on the row.
    static void Spread(const std::uint8_t* flags, int n, std::uint8_t* out)
    {
        if (n == 1) {
            out[0] = flags[0];
            return;
        }
        out[0] = flags[0] | flags[1];
        for (int x = 1; x + 1 < n; ++x) {
            out[x] = flags[x - 1] | flags[x] | flags[x + 1];
        }
        out[n - 1] = flags[n - 2] | flags[n - 1];
    }

    // Calls visit(x) for each set flag, reading every flag only when the walk reaches it (a visit may
    // set later ones); stretches of clear flags pass eight at a time.
    template <typename Visit> static void ForEachSet(const std::uint8_t* flags, int n, Visit visit)
    {
        for (int x = 0; x < n;) {
            if (x + 8 <= n) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, flags + x, sizeof eight);
                if (eight == 0) {
                    x += 8;
                    continue;
                }
            }
            if (flags[x]) {
                visit(x);
            }
            ++x;
        }
    }

    // One row (mode 1) or one column (mode 2); the neighbour behind is scored after the scan.
    void RescoreLine(T candidate)
    {
        const bool row = m_mode == 1;
        const int length = row ? m_matrix.Width() : m_matrix.Height();
        for (int i = 0; i < length; ++i) {
            const int x = row ? i : 0;
            const int y = row ? 0 : i;
            if (!m_direction.Passes(m_matrix.At(x, y), candidate)) {
                continue;
            }
            const int nx = row ? i + 1 : 0;
            const int ny = row ? 0 : i + 1;
            if (i + 1 < length && !m_matrix.Scored(nx, ny)) {
                m_matrix.Store(nx, ny, m_scorer.Score<T>(nx, ny));
            }
            Queue(row ? i - 1 : 0, row ? 0 : i - 1);
        }
        Flush();
    }

    // Stores the score of a right neighbour that the visit needs now. A good area grows to the right one
    // cell at a time, so the cells after it are scored together ahead of need (single precision only,
    // where the row kernels score neighbours at once) and held back until the visit reaches them: a cell
    // counts as scored only once the visit has asked for it. Stretches grow while the growth goes on.
    void StoreAhead(int x, int y)
    {
        const int have = static_cast<int>(m_ahead.size());
        if (m_aheadY != y || x < m_aheadX || x >= m_aheadX + have) {
            const bool continues = m_aheadY == y && x == m_aheadX + have;
            const int first = AheadFirst();
            int length = first > 1 ? (continues ? std::min(2 * have, kMaxAhead) : first) : 1;
            length = std::min(length, m_matrix.Width() - x);
            m_aheadPositions.clear();
            for (int k = 0; k < length; ++k) {
                m_aheadPositions.push_back({x + k, y});
            }
            m_ahead.resize(static_cast<std::size_t>(length));
            m_aheadBounded.resize(static_cast<std::size_t>(length));
            Evaluate(m_aheadPositions.data(), length, m_ahead.data(), m_aheadBounded.data());
            m_aheadX = x;
            m_aheadY = y;
        }
        const std::size_t k = static_cast<std::size_t>(x - m_aheadX);
        Put(x, y, m_ahead[k], m_aheadBounded[k] != 0);
    }

    // The most cells of a flood row that fill three eighths of -4's row kernel pass, so that the row after it,
    // with its wider margins, still fits the same pass; 0 where the cells walk in scattered lanes. (Rows of
    // half a pass already leave little of it idle: on photo 1024 x 1024 t64 taking them too adds more lanes
    // than it spares passes.)
    int NarrowRow() const
    {
        switch (m_scorer.Level()) {
        case VectorLevel::Avx512: return kMaxCrossRowVectors * kAvx512Lanes * 3 / 8;
        case VectorLevel::Avx2: return kMaxRowVectors * kAvx2Lanes * 3 / 8;
        default: return 0;
        }
    }

    // A row kernel pass of one vector takes about as long as one of four: its additions wait on each
    // other. So at the wide levels the first stretch already fills a pass.
    int AheadFirst() const
    {
        int first = m_scorer.Level() == VectorLevel::Avx512 ? 64 : (m_scorer.Level() == VectorLevel::Avx2 ? 32 : 8);
        if (m_cells.BoundsCellByCell()) {
            first = kStretchWindows;  // each cell costs its own dot products: one stretch pass is enough
        }
        const bool shares = std::is_same<T, float>::value || m_scorer.CountsShareRowWork();
        return shares ? first : 1;
    }

    void Evaluate(const MatchScorer::Position* positions, int n, T* value, std::uint8_t* bounded)
    {
        m_cells.Evaluate(positions, n, value, bounded);
    }

    void Put(int x, int y, T value, bool bounded)
    {
        if (bounded) {
            m_matrix.StoreBound(x, y, value);
        } else {
            m_matrix.Store(x, y, value);
        }
    }

    // A cell already scored keeps its value: scoring it again would give the same.
    void Queue(int x, int y)
    {
        if (m_matrix.Contains(x, y) && !m_matrix.Scored(x, y)) {
            Append(x, y);
        }
    }

    void Append(int x, int y)
    {
        if (m_pendingCount == m_pending.size()) {
            m_pending.resize(2 * m_pending.size() + 256);
        }
        m_pending[m_pendingCount++] = {x, y};
    }

    void Flush()
    {
        const std::size_t n = m_pendingCount;
        m_scores.resize(n);
        m_bounds.resize(n);
        Evaluate(m_pending.data(), static_cast<int>(n), m_scores.data(), m_bounds.data());
        m_matrix.StoreMany(m_pending.data(), n, m_scores.data(), m_bounds.data());
        m_pendingCount = 0;
    }

    ScoreMatrix<T>& m_matrix;
    const MatchScorer& m_scorer;
    Direction m_direction;
    int m_method;
    int m_mode;
    CellEvaluator<T> m_cells;
    std::vector<MatchScorer::Position> m_pending;  // the first m_pendingCount wait for Flush
    std::size_t m_pendingCount = 0;
    std::vector<T> m_scores;
    std::vector<std::uint8_t> m_bounds;
    static constexpr int kMaxAhead = 64;
    static constexpr int kFloodAhead = 16;
    static constexpr int kCellByCellAhead = 4;
    static constexpr int kExactFloodAhead = 8;
    // Cross-correlation floods on photographs grow their edges by a cell or two a row: the row below's
    // cells just past what it needs, evaluated in the same pass, spare a pass of their own later.
    static constexpr int kAroundLeft = 2;
    static constexpr int kAroundRight = 3;
    // 5 and -5 take the margins on rows below of this many cells or more (AmdFromFamily1A).
    static constexpr int kCentredAroundFrom = 64;
    static constexpr int kExactProductsArea = 32 * 32;
    static constexpr int kRowsWholeArea = 40 * 40;  // past it the bounds settle most cells for less
    static constexpr int kGroupedRowsWholeArea = 64 * 64;
    static constexpr std::size_t kDenseBatch = 4096;
    static constexpr std::size_t kGridBatch = 1024;
    std::vector<MatchScorer::Position> m_aheadPositions;
    std::vector<T> m_ahead;  // scores of cells m_aheadX .. on row m_aheadY, not yet stored
    std::vector<std::uint8_t> m_aheadBounded;
    int m_aheadX = 0;
    int m_aheadY = -1;
    int m_stepX = 1;
    int m_stepY = 1;
    // Flooding a cell costs a few times more than bounding one from 32 pixels a side to 64, the more the larger
    // the template (photographs and parts, 640 x 480 to 2592 x 1944); the flood's cells are about the grid's
    // passing cells' share of the matrix. A cell that could reach the best costs its exact sums, a few times
    // what the flood's bounds spend on one of its cells.
    static constexpr std::int64_t kWideFloodCost = 64;
    static constexpr std::int64_t kReachingShare = 4;
    static constexpr int kClimbSteps = 8;
    static constexpr int kBoundClimbSteps = 256;
    static constexpr std::size_t kClimbStarts = 4;
    static constexpr std::size_t kLeastBoundCells = (std::size_t{2} << 20) / sizeof(float);
    static constexpr std::size_t kBestBatch = 256;
    std::vector<float> m_climbScores;
    std::vector<float> m_climbLow;
    std::vector<float> m_climbHigh;
    FloodBlocks<T>* m_floodBlocks = nullptr;
    std::unique_ptr<RowBests<T>> m_rowBests;  // taken by the flood as it finished each row
    bool m_everyRowBest = false;              // m_rowBests holds every row, the flood scoring every cell
    RowCeilings<T> m_scoreCeilings;           // from m_rowBests where no cell holds a bound
    BlockMomentBounds* m_moments = nullptr;
    bool m_useTiles = false;
    std::unique_ptr<MomentTiles> m_tiles;  // the flood's tile bounds, tightened before settling
};

// Where one best cell is asked for, 4's and -4's floods take the cells their first bounds leave open as passing
// and settle them only where the best cell could hang on them: about all of them lie by the flood's edges, far
// below the best. The search is made again with them settled in the rare case the best cell is reached only
// through those that fail.
template <typename T>
int SearchOnce(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int mode, float stepRatio,
               int minStep, T worst, T candidate, T accept, MatchResult* results, int capacity,
               std::int64_t* scoredCells, bool defer, bool* reached)
{
    ScoreMatrix<T> matrix(image.width - templ.width + 1, image.height - templ.height + 1, worst);
    const MatchScorer scorer(image, templ, mask, method, MatchScorer::Windows::Many);
    RowSumBounds rowSums(image, templ, mask, method, templ.width);
    RowSumBounds blockSums(image, templ, mask, method, kBlockWidth);
    MatrixSearch<T> search(matrix, scorer, rowSums, blockSums, method, mode, candidate);
    BlockMomentBounds blockMoments(image, templ, mask, method, kMomentBlockSide);
    search.UseMoments(&blockMoments);
    const int sx = StepFromProduct(static_cast<float>(templ.width) * stepRatio, minStep);
    const int sy = StepFromProduct(static_cast<float>(templ.height) * stepRatio, minStep);
    // Packed XOR counts cost about what the row sums' bounds do.
    const bool bounds = !scorer.PacksBits();
    search.UseRowSums(bounds);
    StrideRows strideRows(image, sx);
    BoxSums boxSums(image, templ.width, templ.height, method != 4);  // 4's bounds take the pixels' sums alone
    search.UseBoxSums(&boxSums);
    std::unique_ptr<FloodBlocks<T>> floodBlocks;
    CellBounds* gridBounds = nullptr;
    if constexpr (std::is_same<T, float>::value) {
        // Small templates' cross-correlations: the windows' sums settle most cells of a block, and of the grid.
        std::unique_ptr<CrossMeanBlocks> means =
            CrossMeanBlocks::For(image, templ, scorer, method, candidate, kMomentTemplate);
        gridBounds = means.get();
        if (means) {
            floodBlocks = std::move(means);
        } else {
            floodBlocks = FloatRowBlocks::For(image, templ, scorer, method);
        }
    }
    search.UseFloodBlocks(floodBlocks.get());
    ExactSumBounds exactSums(image, scorer, method);
    search.UseExactSums(exactSums.Pays() ? &exactSums : nullptr);
    CrossBandBounds bands(image, scorer, method);
    search.UseBandBounds(&bands);
    RunWalkBounds runWalks(image, scorer, method);
    search.UseRunWalks(&runWalks);
    if (!search.ScoreEveryCell(image, templ)) {
        // Each image row's sums cost a pass over the row: they pay where most cells of a row get scored.
        search.UseRowSums(bounds && static_cast<std::int64_t>(sx) * sy <= kDenseGrid);
        // Where the grid and the flood leave cells scattered over many rows, small templates' planes cost more
        // than the sums they spare (the rows are built whole).
        const bool moments = static_cast<std::int64_t>(templ.width) * templ.height >= kMomentTemplate;
        search.UseMoments(moments ? &blockMoments : nullptr);
        // Tile bounds stand in for the moments where those bound first, with no row sums before them.
        search.UseMomentTiles(moments && static_cast<std::int64_t>(sx) * sy > kDenseGrid);
        // The grid's cells on a row lie sx apart: regrouped rows score them side by side. The neighbours the
        // re-scoring adds rarely do, and sorting them out would cost more than it finds.
        // Nor do grid cells that bounds settle first: the few left are scored as they come.
        const bool strided = std::is_same<T, float>::value && mode == 0 && sx >= 3 && !gridBounds;
        search.UseStrideRows(strided ? &strideRows : nullptr);
        search.UseFirstBounds(gridBounds);
        search.DeferOpen(defer);
        search.CoarseGrid(sx, sy);
        search.UseFirstBounds(nullptr);  // the flood's blocks take them where its cells are dense
        search.UseStrideRows(nullptr);
        WindowBlockBounds blocks(image, templ, scorer, defer ? method : 0);
        const std::int64_t floodCells = blocks.Usable() ? search.FloodCells() : 0;
        if (blocks.Usable() && search.FloodsWide(floodCells, blocks)) {
            const int count = search.BestOfAll(blocks, floodCells, exactSums.Pays() ? &exactSums : nullptr, &boxSums,
                                               accept, results, reached);
            if (count >= 0) {
                if (scoredCells) {
                    *scoredCells = matrix.ScoredCount();
                }
                return count;
            }
        }
        search.RescoreNeighbours();
    }
    search.SettleBounds(accept, capacity);
    if (scoredCells) {
        *scoredCells = matrix.ScoredCount();
    }
    const int count = PickPeaks(matrix, method, accept, results, capacity, search.Ceilings());
    if constexpr (std::is_same<T, float>::value) {
        *reached = count == 0 || search.ReachedWithoutDeferred(results[0]);
    } else {
        *reached = true;
    }
    return count;
}

template <typename T>
int RunMatrixSearch(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int mode,
                    float stepRatio, int minStep, T worst, T candidate, T accept, MatchResult* results,
                    int capacity, std::int64_t* scoredCells)
{
    const bool defer = std::is_same<T, float>::value && capacity == 1 && mode == 0 &&
                       (method == 4 || method == -4 || method == 5 || method == -5);
    bool reached = true;
    if (defer) {
        MatchResult best{};  // the caller's result only once it stands
        const int count = SearchOnce(image, templ, mask, method, mode, stepRatio, minStep, worst, candidate, accept, &best,
                                     1, scoredCells, true, &reached);
        if (reached) {
            if (count > 0) {
                results[0] = best;
            }
            return count;
        }
    }
    return SearchOnce(image, templ, mask, method, mode, stepRatio, minStep, worst, candidate, accept, results, capacity,
                      scoredCells, false, &reached);
}

}  // namespace

int MatchMatrixInt(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int searchMode,
                   float stepRatio, std::uint32_t candidate, std::uint32_t accept, MatchResult* results,
                   int capacity, std::int64_t* scoredCells)
{
    if (image.width < templ.width || image.height < templ.height) {
        return -1;
    }
    return RunMatrixSearch<std::uint32_t>(image, templ, mask, method, searchMode, stepRatio, 2,
                                          WorstScoreInt(method, templ.width, templ.height), candidate, accept,
                                          results, capacity, scoredCells);
}

int MatchMatrixFloat(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method,
                     int searchMode, float stepRatio, float candidate, float accept, MatchResult* results,
                     int capacity, std::int64_t* scoredCells)
{
    if (image.width < templ.width || image.height < templ.height) {
        return 0;
    }
    return RunMatrixSearch<float>(image, templ, mask, method, searchMode, stepRatio, 1,
                                  static_cast<float>(WorstScore(method, templ.width, templ.height)), candidate,
                                  accept, results, capacity, scoredCells);
}

}  // namespace tremova
