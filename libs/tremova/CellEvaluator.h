// How the matrix search gets the value of a cell: bounds of its score where they settle what the search
// asks of the cell, the score itself where they do not.
#pragma once

#include "BoundSides.h"
#include "BoxSums.h"
#include "CellBounds.h"
#include "CellRowBits.h"
#include "BlockMomentBounds.h"
#include "CrossBandBounds.h"
#include "ExactSumBounds.h"
#include "KeptProducts.h"
#include "MatchMethods.h"
#include "MatchScorer.h"
#include "PeakPicker.h"
#include "RowBests.h"
#include "RowSumBounds.h"
#include "RunWalkBounds.h"
#include "SearchTileProducts.h"
#include "ScoreMatrix.h"
#include "StrideRows.h"
#include "VectorLevel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <queue>
#include <type_traits>
#include <vector>

namespace tremova {

/// Ways to a cell's value, cheapest first: row-sum bounds (RowSumBounds) or block-moment bounds
/// (BlockMomentBounds), bounds from the exact integer sums (MatchScorer::BoundMany), for the
/// cross-correlation bounds from as much of the walk as the threshold needs (MatchScorer::BoundByWalk),
/// the score. While
/// the search runs, a cell whose bounds lie on one side of the candidate threshold keeps its bounds: the
/// threshold test is all the search asks of it. Settle then scores every cell that holds bounds and
/// could change the results. One thread.
template <typename T>
class CellEvaluator {
public:
    using Position = MatchScorer::Position;

    /// rowSums bound while the search runs; blockSums, closer and dearer, before Settle scores a cell.
    CellEvaluator(ScoreMatrix<T>& matrix, const MatchScorer& scorer, RowSumBounds& rowSums, RowSumBounds& blockSums,
                  int method, T candidate)
        : m_matrix(matrix), m_scorer(scorer), m_rowSums(rowSums), m_blockSums(blockSums), m_direction(method),
          m_candidate(candidate), m_lower(LowerIsBetter(method))
    {
        if constexpr (std::is_same<T, float>::value) {
            m_sums = scorer.HasBounds() && method == 3;  // 4: only behind the block moments (UseMoments)
            m_method = method;
            m_wideSides = scorer.Level() == VectorLevel::Avx512;
        }
    }

    T Candidate() const { return m_candidate; }
    /// True when every cell takes its own exact sums (method 3), so evaluating cells nobody asks for costs
    /// in full.
    bool BoundsCellByCell() const { return m_sums && m_method == 3; }

    /// True when the worst score and every score the images allow pass the candidate threshold.
    bool EveryScorePasses() const
    {
        return m_direction.Passes(m_matrix.Worst(), m_candidate) && m_scorer.ScoresPass(m_candidate);
    }
    void UseRowSums(bool on) { m_useRowSums = on && m_rowSums.Usable(); }
    /// True while the exact-sum bounds (-4, 5, -5) bound the cells.
    bool BoundsByExactSums() const { return m_exactSums != nullptr; }
    /// True where the exact sums may stay on alone after their trial (ExactSumBounds::StaysAlone).
    bool ExactSumsMayStayAlone() const { return m_exactSums && m_exactSums->StaysAlone(); }
    /// True when Evaluate gives every cell its score, through no bounds.
    bool ScoresDirectly() const { return !m_useRowSums && !m_sums && !m_moments && !m_exactSums && !m_first; }
    /// True while the exact sums alone bound first: the passes then take the few cells they leave open.
    bool BoundsAlone() const { return m_exactAlone; }
    /// Scores cells a stride apart on a row from these regrouped rows (single precision; null: never).
    void UseStrideRows(StrideRows* rows) { m_strideRows = rows; }
    /// Window sums of the image for the exact-sum bounds (null: never).
    void UseBoxSums(BoxSums* boxes) { m_boxSums = boxes; }
    /// Block-moment bounds (single precision only) before the exact sums' bounds, which they make pay;
    /// null, or an unusable one, for none. Borrowed.
    void UseMoments(BlockMomentBounds* moments)
    {
        if constexpr (std::is_same<T, float>::value) {
            m_moments = moments && moments->Usable() ? moments : nullptr;
            m_sums = m_scorer.HasBounds() && (m_method == 3 || m_moments);
            m_walks = m_sums && m_moments && m_scorer.BoundsByWalk();
        }
    }

    /// While on, the cells that the first bounds of 4 (the block moments) or the exact sums' bounds of -4 leave
    /// open keep their best bound instead of their score, and pass the candidate threshold for now: the flood
    /// then reaches at least the cells it would reach with their scores, and a search that asks for one best
    /// cell checks that it got there without them (Deferred()).
    void DeferOpen(bool on) { m_defer = on; }
    /// The cells left open while DeferOpen was on, in the order they came; each holds a bound until scored.
    const std::vector<Position>& Deferred() const { return m_deferred; }

    /// Evaluates cells left open while DeferOpen was on again, through every tier, and stores what settles
    /// them: their values (bounds on the same side of the candidate threshold as the score, or the score), in
    /// the cells' order, stay valid until the next call.
    const std::vector<T>& Resolve(const std::vector<Position>& cells)
    {
        const bool defer = m_defer;
        m_defer = false;
        m_resolved.resize(cells.size());
        m_resolvedBounded.resize(cells.size());
        Evaluate(cells.data(), static_cast<int>(cells.size()), m_resolved.data(), m_resolvedBounded.data());
        m_matrix.StoreMany(cells.data(), cells.size(), m_resolved.data(), m_resolvedBounded.data());
        m_defer = defer;
        return m_resolved;
    }

    /// Row bests the search took as it finished rows, which settling completes and reads instead of the
    /// whole matrix (null: settling takes them itself). Borrowed; the search stores nothing after.
    void UseRowBests(RowBests<T>* rows) { m_keptBests = rows; }

    /// Bounds tried before every other tier (single precision only; null for none). Borrowed.
    void UseFirstBounds(CellBounds* bounds)
    {
        if constexpr (std::is_same<T, float>::value) {
            m_first = bounds;
        }
    }

    /// Bounds of -4, 5 and -5 from exact sums (single precision only; null for none). Borrowed.
    void UseExactSums(ExactSumBounds* bounds)
    {
        if constexpr (std::is_same<T, float>::value) {
            m_exactSums = bounds && bounds->Usable() ? bounds : nullptr;
            if (m_exactSums) {
                m_exactSums->WatchCandidate(m_candidate, m_lower);
            }
        }
    }

    /// Closer bounds of -4 for the cells the exact sums leave open (single precision only; null for none).
    /// Borrowed.
    void UseBandBounds(CrossBandBounds* bounds)
    {
        if constexpr (std::is_same<T, float>::value) {
            m_bands = bounds && bounds->Usable() ? bounds : nullptr;
        }
    }

    /// Closer bounds of 5 and -5 for the cells the exact sums leave open (null for none). Borrowed.
    void UseRunWalks(RunWalkBounds* bounds)
    {
        if constexpr (std::is_same<T, float>::value) {
            m_runWalks = bounds && bounds->Usable() ? bounds : nullptr;
        }
    }

    /// Values of n cells: the score, or (bounded[i] set) the best the score can be, where the score is
    /// sure to fall on the same side of the candidate threshold.
    /// rows (rowCount of them; null: none) may tell the cells again as bit rows (CellRowBits), which the
    /// bounds of every cell may read instead of the positions.
    void Evaluate(const Position* positions, int n, T* value, std::uint8_t* bounded, const CellRowBits* rows = nullptr,
                  int rowCount = 0)
    {
        m_pastExact = false;
        m_exactLeft = false;
        std::fill(bounded, bounded + n, std::uint8_t{0});
        if (ScoresDirectly()) {
            Score(positions, n, value);  // nothing bounds: every cell gets its score
            return;
        }
        m_open.resize(static_cast<std::size_t>(n));
        std::iota(m_open.begin(), m_open.end(), 0);
        if (m_useRowSums) {
            Tier(positions, value, bounded, [&](const Position* p, int count, T* lo, T* hi) {
                m_rowSums.Bound(p, count, lo, hi);
            });
        }
        if constexpr (std::is_same<T, float>::value) {
            if (m_first) {
                Tier(positions, value, bounded, [&](const Position* p, int count, float* lo, float* hi) {
                    m_first->Bound(p, count, lo, hi);
                });
            }
            if (m_moments) {
                Tier(positions, value, bounded, [&](const Position* p, int count, float* lo, float* hi) {
                    m_moments->Bound(p, count, lo, hi);
                });
            }
            if (m_defer && m_moments && m_method == 4) {
                Defer(positions, bounded);
            }
            if (m_sums && !m_open.empty()) {
                if (!m_tilesTried && m_sumsAsked >= m_scorer.TileWait()) {
                    m_tilesTried = true;
                    m_tileProducts = m_scorer.MakeTileProducts();
                }
                m_sumsAsked += static_cast<std::int64_t>(m_open.size());
                Tier(positions, value, bounded, [&](const Position* p, int count, float* lo, float* hi) {
                    m_scorer.BoundMany(p, count, lo, hi, m_boxSums, &m_keptProducts, m_tileProducts.get());
                });
            }
            if (m_walks && !m_open.empty()) {
                Tier(positions, value, bounded, [&](const Position* p, int count, float* lo, float* hi) {
                    m_scorer.BoundByWalk(p, count, m_candidate, lo, hi);
                });
            }
            if (m_exactSums && !m_open.empty()) {
                const std::size_t tried = m_open.size();
                Tier(positions, value, bounded, [&](const Position* p, int count, float* lo, float* hi) {
                    // The rows tell the cells only while every cell is asked (the positions are the whole list's).
                    const bool whole = p == positions && count == n;
                    m_exactSums->Bound(p, count, lo, hi, m_boxSums, m_lower ? nullptr : &m_candidate, whole ? rows : nullptr,
                                       whole ? rowCount : 0);
                });
                m_pastExact = m_method == -4;  // -4's bounds are its score where both sums stay below 2^24
                m_exactLeft = m_open.size() < tried;  // a row the bounds left whole still takes the regrouped rows
                // Where scores crowd the threshold the bounds settle too few cells to pay: stop there.
                m_exactTried += tried;
                m_exactSettled += tried - m_open.size();
                // The switch judges the exact sums alone; the band bounds (-4) narrow what they leave open.
                if (m_bands && !m_open.empty()) {
                    Tier(positions, value, bounded, [&](const Position* p, int count, float* lo, float* hi) {
                        m_bands->Bound(p, count, lo, hi);
                    });
                }
                if (!m_exactAlone && m_exactTried >= m_exactSums->TrialCells()) {
                    const bool first = !m_exactJudged;
                    m_exactJudged = true;
                    if (static_cast<double>(m_exactSettled) < m_exactSums->BreakEven() * static_cast<double>(m_exactTried)) {
                        // Alone only where the trial itself falls short: a share that sinks later, as the flood
                        // reaches its edges, leaves too few cells for the sums to pay at all.
                        if (first && m_exactSums->StaysAlone()) {
                            m_exactAlone = true;
                            m_bands = nullptr;
                            m_exactSums->NarrowNearSide();  // each cell left open now costs a walk
                        } else {
                            m_exactSums = nullptr;
                        }
                    }
                }
                if (m_defer && m_method == -4) {
                    Defer(positions, bounded);
                }
                if (m_runWalks && !m_open.empty()) {
                    Tier(positions, value, bounded, [&](const Position* p, int count, float* lo, float* hi) {
                        m_runWalks->Bound(p, count, lo, hi);
                    });
                    // A lone window walks alone whatever bounds it; its walk stops once the rest cannot decide.
                    if (m_open.size() == 1 && !m_lower && m_runWalks->WalksPay()) {
                        Tier(positions, value, bounded, [&](const Position* p, int count, float* lo, float* hi) {
                            m_runWalks->Walk(p, count, m_candidate, lo, hi);
                        });
                    }
                }
            }
        }
        if (m_open.size() == static_cast<std::size_t>(n)) {
            Score(positions, n, value);  // nothing settled
            return;
        }
        if (m_open.empty()) {
            return;  // the bounds settled every cell
        }
        Gather(positions);
        m_exact.resize(m_openPositions.size());
        Score(m_openPositions.data(), static_cast<int>(m_openPositions.size()), m_exact.data());
        for (std::size_t k = 0; k < m_open.size(); ++k) {
            value[m_open[k]] = m_exact[k];
        }
    }

    /// Scores the cells holding bounds that could change the results. One result: every cell that could
    /// be at least as good as the best any scored cell is sure of, most promising first, so the sure best
    /// grows quickly; more results: every cell that could pass the accept threshold.
    void Settle(T accept, int capacity)
    {
        if (!m_matrix.AnyBounds()) {
            return;
        }
        if (capacity > 1) {
            std::vector<Position> cells;
            ForEachBounded([&](int x, int y, T best) {
                if (m_direction.Passes(best, accept)) {
                    cells.push_back({x, y});
                }
            });
            Refine(cells, [&](T best) { return m_direction.Passes(best, accept); });
            ScoreCells(cells);
            return;
        }
        SettleBest();
    }

    /// After Settle with capacity 1: each row's best value before settling, which no score it gave can
    /// beat, and the best score; null where Settle learnt nothing.
    const RowCeilings<T>* Ceilings() const { return m_ceilings.ceiling.empty() ? nullptr : &m_ceilings; }

private:
    void Score(const Position* positions, int n, T* out)
    {
        if constexpr (std::is_same<T, float>::value) {
            if (m_strideRows && !m_exactLeft) {
                m_scorer.ScoreStrided(*m_strideRows, positions, n, out);
                return;
            }
            if (m_pastExact) {
                m_scorer.ScoreManyPastExact(positions, n, out);
                return;
            }
        }
        m_scorer.ScoreMany(positions, n, out);
    }

    // Bounds the open cells; those settled against the candidate threshold leave the open list. While
    // every cell is open (the list counts up from 0) the positions are bounded where they lie. Without
    // branches: whether a cell settles is about as likely as not where the bounds meet the threshold.
    // A cell left open gets its best bound in value for now, and its score at the end.
    template <typename BoundFunction>
    void Tier(const Position* positions, T* value, std::uint8_t* bounded, BoundFunction bound)
    {
        const std::size_t n = m_open.size();
        const bool whole = n == 0 || static_cast<std::size_t>(m_open[n - 1]) + 1 == n;
        if (!whole) {
            Gather(positions);
        }
        if (m_low.size() < n) {
            m_low.resize(n);  // only grows: sizing it down and up again would zero it each time
            m_high.resize(n);
        }
        bound(whole ? positions : m_openPositions.data(), static_cast<int>(n), m_low.data(), m_high.data());
        // Locals the stores through value and bounded cannot reach, and one loop per direction.
        const T* low = m_low.data();
        const T* high = m_high.data();
        int* open = m_open.data();
        const T candidate = m_candidate;
        if constexpr (std::is_same<T, float>::value) {
            if (whole && m_wideSides) {
                m_open.resize(SettleSidesAvx512(low, high, n, candidate, m_lower, value, bounded, open));
                return;
            }
        }
        const auto settle = [&](auto lowerIsBetter) {
            constexpr bool lower = decltype(lowerIsBetter)::value;
            std::size_t kept = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const int i = open[k];
                const T best = lower ? low[k] : high[k];
                const T other = lower ? high[k] : low[k];
                const bool exact = low[k] == high[k];
                const bool side = lower ? (best <= candidate) == (other <= candidate)
                                        : (best >= candidate) == (other >= candidate);
                value[i] = best;
                bounded[i] = static_cast<std::uint8_t>(!exact & side);
                open[kept] = i;
                kept += !(exact | side);
            }
            return kept;
        };
        m_open.resize(m_lower ? settle(std::true_type{}) : settle(std::false_type{}));
    }

    // The open cells keep the best bound their last tier gave them (in value already), marked as bounds.
    void Defer(const Position* positions, std::uint8_t* bounded)
    {
        for (const int i : m_open) {
            bounded[i] = 1;
            m_deferred.push_back(positions[i]);
        }
        m_open.clear();
    }

    void Gather(const Position* positions)
    {
        m_openPositions.clear();
        for (int i : m_open) {
            m_openPositions.push_back(positions[i]);
        }
    }

    // Calls visit(x, y, value) for every cell whose mark is `mark`, in raster order, eight marks at a time.
    template <typename Visit> void ForEachMarked(std::uint8_t mark, Visit visit) const
    {
        for (int y = 0; y < m_matrix.Height(); ++y) {
            if (m_matrix.RowScored(y)) {
                ForEachMarkedOnRow(mark, y, visit);
            }
        }
    }

    template <typename Visit> void ForEachMarkedOnRow(std::uint8_t mark, int y, Visit visit) const
    {
        const int width = m_matrix.Width();
        [[maybe_unused]] const std::uint64_t pattern = 0x0101010101010101ull * mark;
        const std::uint8_t* marks = m_matrix.ScoredRow(y);
        const T* values = m_matrix.Row(y);
        int x = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; x + 8 <= width; x += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, marks + x, sizeof eight);
            for (std::uint64_t bits = eight & pattern; bits != 0; bits &= bits - 1) {
                const int k = x + __builtin_ctzll(bits) / 8;  // the lowest byte is the first mark
                visit(k, y, values[k]);
            }
        }
#endif
        for (; x < width; ++x) {
            if (marks[x] == mark) {
                visit(x, y, values[x]);
            }
        }
    }

    // ForEachMarkedOnRow of the bounds, passing over cells that fail floor() (read once for each 64 cells
    // at the wide level), which visit must turn away.
    template <typename Floor, typename Visit> void ForEachBoundPassing(int y, Floor floor, Visit visit) const
    {
        if constexpr (std::is_same<T, float>::value) {
            if (m_wideSides) {
                const int width = m_matrix.Width();
                const std::uint8_t* marks = m_matrix.ScoredRow(y);
                const T* values = m_matrix.Row(y);
                for (int x = 0; x < width; x += 64) {
                    const int n = std::min(64, width - x);
                    for (std::uint64_t bits = BoundsPassingWide(values + x, marks + x, n, floor(), m_lower); bits != 0;
                         bits &= bits - 1) {
                        const int k = x + __builtin_ctzll(bits);
                        visit(k, y, values[k]);
                    }
                }
                return;
            }
        }
        (void)floor;
        ForEachMarkedOnRow(ScoreMatrix<T>::kBounds, y, visit);
    }

    template <typename Visit> void ForEachBounded(Visit visit) const
    {
        ForEachMarked(ScoreMatrix<T>::kBounds, visit);
    }

    // Closer bounds for cells about to be scored: a cell whose closer bound fails `keep` keeps that bound
    // and leaves the list.
    template <typename Keep> void Refine(std::vector<Position>& cells, Keep keep)
    {
        // A count costs a few byte-sum instructions per template row, less than the blocks' bounds do; so
        // does a small template's exact integer sum, which gives the score while it stays below 2^24.
        if (std::is_same<T, std::uint32_t>::value || m_scorer.Count() <= kSmallTemplate || !m_blockSums.Usable() ||
            cells.empty()) {
            return;
        }
        m_low.resize(cells.size());
        m_high.resize(cells.size());
        m_blockSums.Bound(cells.data(), static_cast<int>(cells.size()), m_low.data(), m_high.data());
        std::size_t kept = 0;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const T best = m_lower ? m_low[k] : m_high[k];
            if (keep(best)) {
                cells[kept++] = cells[k];
            } else {
                m_matrix.StoreBound(cells[k].x, cells[k].y, best);
            }
        }
        cells.resize(kept);
    }

    // In raster order, whatever order the cells come in: neighbours on a row then share the row kernels'
    // passes instead of taking the scattered lanes. m_exact[k] is the score of cells[k] on return.
    void ScoreCells(const std::vector<Position>& cells)
    {
        m_order.resize(cells.size());
        std::iota(m_order.begin(), m_order.end(), std::size_t{0});
        std::sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
            return cells[a].y != cells[b].y ? cells[a].y < cells[b].y : cells[a].x < cells[b].x;
        });
        m_openPositions.resize(cells.size());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            m_openPositions[k] = cells[m_order[k]];
        }
        m_low.resize(cells.size());
        m_scorer.ScoreMany(m_openPositions.data(), static_cast<int>(cells.size()), m_low.data());
        m_exact.resize(cells.size());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            m_exact[m_order[k]] = m_low[k];
            m_matrix.Store(m_openPositions[k].x, m_openPositions[k].y, m_low[k]);
        }
    }

    struct Bounded {
        T best;
        Position cell;
    };

    // First the few most promising cells, scored to lift the sure best; then every cell that could still
    // reach it, in order of promise, until the rest cannot. One pass over the matrix gives each row's best
    // score and best bound; the bounds are then read only on rows whose best bound could matter: for the
    // first cells, rows whose best bound is among the FirstCells() best rows' (the FirstCells() best cells
    // are at least as good as it), then rows whose best bound reaches the sure best.
    void SettleBest()
    {
        if (m_keptBests) {
            m_keptBests->TakeMissing(m_matrix);
        }
        const RowBests<T> computed = m_keptBests ? RowBests<T>(0, m_lower) : RowBests<T>(m_matrix, m_lower);
        const RowBests<T>& rows = m_keptBests ? *m_keptBests : computed;
        const int height = m_matrix.Height();
        T held = m_matrix.Worst();  // cells that cannot reach what the scored cells hold need no score
        for (int y = 0; y < height; ++y) {
            if (m_direction.Better(rows.Exact(y), held)) {
                held = rows.Exact(y);
            }
        }
        const T none = RowBests<T>::None(m_lower);
        std::vector<T> reaching;  // rows' best bounds that reach what is held
        for (int y = 0; y < height; ++y) {
            if (rows.Bound(y) != none && !m_direction.Better(held, rows.Bound(y))) {
                reaching.push_back(rows.Bound(y));
            }
        }
        T floor = none;
        const std::size_t firstCells = FirstCells();
        if (reaching.size() > firstCells) {
            const auto better = [&](T a, T b) { return m_direction.Better(a, b); };
            std::nth_element(reaching.begin(), reaching.begin() + (firstCells - 1), reaching.end(), better);
            floor = reaching[firstCells - 1];
        }
        const auto worse = [&](const Bounded& a, const Bounded& b) { return m_direction.Better(a.best, b.best); };
        std::priority_queue<Bounded, std::vector<Bounded>, decltype(worse)> top(worse);  // worst of the kept on top
        for (int y = 0; y < height; ++y) {
            if (rows.Bound(y) == none || m_direction.Better(held, rows.Bound(y)) || m_direction.Better(floor, rows.Bound(y))) {
                continue;
            }
            // A cell worse than what is held, or once the first cells are found than the worst of them, stays out.
            const auto floorOfTop = [&] {
                return top.size() < firstCells || m_direction.Better(held, top.top().best) ? held : top.top().best;
            };
            ForEachBoundPassing(y, floorOfTop, [&](int x, int, T best) {
                if (m_direction.Better(held, best)) {
                    return;
                }
                if (top.size() < firstCells) {
                    top.push({best, {x, y}});
                } else if (m_direction.Better(best, top.top().best)) {
                    top.pop();
                    top.push({best, {x, y}});
                }
            });
        }
        std::vector<Position> first;
        for (; !top.empty(); top.pop()) {
            first.push_back(top.top().cell);
        }
        ScoreCells(first);
        T sure = held;
        for (const T score : m_exact) {
            if (m_direction.Better(score, sure)) {
                sure = score;
            }
        }
        // A row's best bound from before the first cells were scored is still at least as good as its
        // bounds now.
        std::vector<Bounded> rest;
        for (int y = 0; y < height; ++y) {
            if (rows.Bound(y) == none || m_direction.Better(sure, rows.Bound(y))) {
                continue;
            }
            ForEachBoundPassing(y, [&] { return sure; }, [&](int x, int, T best) {
                if (!m_direction.Better(sure, best)) {
                    rest.push_back({best, {x, y}});
                }
            });
        }
        // Sorting pays when the bounds leave few cells and each score is dear; otherwise the raster order
        // scores neighbours together.
        const bool sorted = rest.size() <= kSortedCells && m_scorer.Count() > kSmallTemplate;
        if (sorted) {
            std::sort(rest.begin(), rest.end(), [&](const Bounded& a, const Bounded& b) {
                return m_direction.Better(a.best, b.best);
            });
        }
        std::vector<Position> batch;
        for (std::size_t k = 0; k < rest.size();) {
            if (sorted && m_direction.Better(sure, rest[k].best)) {
                break;  // sorted: no later cell can reach the sure best either
            }
            batch.clear();
            for (; k < rest.size() && batch.size() < kBatch; ++k) {
                if (!m_direction.Better(sure, rest[k].best)) {
                    batch.push_back(rest[k].cell);
                }
            }
            Refine(batch, [&](T best) { return !m_direction.Better(sure, best); });
            ScoreCells(batch);
            for (std::size_t b = 0; b < batch.size(); ++b) {
                if (m_direction.Better(m_exact[b], sure)) {
                    sure = m_exact[b];
                }
            }
        }
        // Every cell that could reach the sure best now holds its score, so sure is the best the matrix
        // holds; a cell's score is no better than the bound it held.
        m_ceilings.ceiling.resize(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const T exact = rows.Exact(y);
            const T bound = rows.Bound(y);
            m_ceilings.ceiling[static_cast<std::size_t>(y)] = m_direction.Better(bound, exact) ? bound : exact;
        }
        m_ceilings.floor = sure;
    }

    // The covariance scores' bounds from exact sums lie within some N u of the score, so beside the best
    // few cells hardly any can reach it: scoring more first only costs.
    std::size_t FirstCells() const { return m_method == 5 || m_method == -5 ? kFirstCentredCells : kFirstCells; }

    static constexpr std::size_t kFirstCells = 64;
    static constexpr std::size_t kFirstCentredCells = 8;
    static constexpr int kSmallTemplate = 1024;
    static constexpr std::size_t kBatch = 256;
    static constexpr std::size_t kSortedCells = 1 << 16;

    ScoreMatrix<T>& m_matrix;
    const MatchScorer& m_scorer;
    RowSumBounds& m_rowSums;
    RowSumBounds& m_blockSums;
    Direction m_direction;
    T m_candidate;
    bool m_lower;
    bool m_wideSides = false;  // a tier of every cell settles through SettleSidesAvx512
    bool m_sums = false;       // exact-sum bounds (MatchScorer::BoundMany)
    bool m_walks = false;      // then bounds from as much of the walk as the threshold needs (method 4)
    bool m_useRowSums = false;
    bool m_pastExact = false;  // the cells Evaluate scores left -4's exact-sum bounds open
    // Some cells of the row, not all, left open by any exact-sum bounds: the regrouped rows would take a pass
    // over every template row for them, which costs more than the few cells' own walks, so they are scored as
    // they come.
    bool m_exactLeft = false;
    StrideRows* m_strideRows = nullptr;
    BoxSums* m_boxSums = nullptr;
    KeptProducts m_keptProducts;  // method 3's chunks' products, for the cells later calls ask for
    std::unique_ptr<SearchTileProducts> m_tileProducts;  // made, where wanted, once TileWait() cells were asked
    bool m_tilesTried = false;
    std::int64_t m_sumsAsked = 0;  // cells the exact sums were asked for
    BlockMomentBounds* m_moments = nullptr;
    ExactSumBounds* m_exactSums = nullptr;
    CrossBandBounds* m_bands = nullptr;  // only behind the exact sums
    CellBounds* m_first = nullptr;
    RowBests<T>* m_keptBests = nullptr;
    RunWalkBounds* m_runWalks = nullptr;
    bool m_exactJudged = false;    // the exact sums' share was judged once
    bool m_exactAlone = false;     // the exact sums stay on past their break-even, without the band bounds
    std::size_t m_exactTried = 0;  // cells the exact sums bounded, and those they settled
    std::size_t m_exactSettled = 0;
    int m_method = 0;
    bool m_defer = false;
    std::vector<Position> m_deferred;
    std::vector<T> m_resolved;
    std::vector<std::uint8_t> m_resolvedBounded;
    std::vector<int> m_open;   // indices of the cells nothing settled yet
    std::vector<Position> m_openPositions;
    std::vector<T> m_low;
    std::vector<T> m_high;
    std::vector<T> m_exact;
    std::vector<std::size_t> m_order;
    RowCeilings<T> m_ceilings;
};

}  // namespace tremova
