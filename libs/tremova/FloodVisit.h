// The neighbour re-scoring of the coarse search over bit rows: which cells the raster visit reaches,
// found sixty-four cells a word, with dense stretches of a row decided a block at a time.
#pragma once

#include "CellEvaluator.h"
#include "FloodWords.h"
#include "MatchMethods.h"
#include "MatchScorer.h"
#include "MomentTiles.h"
#include "RowBests.h"
#include "ScoreMatrix.h"
#include "VectorLevel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tremova {

/// What a search's evaluator gives each cell of a block of neighbours on a row, decided at once: the
/// value and whether it is a bound, exactly as CellEvaluator::Evaluate gives them one by one.
template <typename T>
class FloodBlocks {
public:
    virtual ~FloodBlocks() = default;
    /// Cells of a block, at most the matrix width; a block may start wherever its cells fit the row.
    virtual int Width() const = 0;
    /// Cells whose evaluation one by one costs about what a block does.
    virtual int Cost() const = 0;
    /// Cells whose evaluation one by one costs about what getting row y ready for its blocks does.
    virtual int RowCost(int y) const = 0;
    /// value[x], bounded[x] for x = x0 .. x0 + Width() - 1 of row y; rows come in increasing order.
    virtual void Decide(int y, int x0, T* value, std::uint8_t* bounded) = 0;
    /// Decide of blocks x0[0] < x0[1] < ... of row y, k < n, as if one after the other.
    virtual void DecideMany(int y, const int* x0, int n, T* value, std::uint8_t* bounded)
    {
        for (int k = 0; k < n; ++k) {
            Decide(y, x0[k], value, bounded);
        }
    }
};

/// Re-scores the neighbours of a coarse grid's cells as the raster visit does: the cells are visited in
/// raster order, and one that passes the candidate threshold when visited has its eight neighbours
/// scored. A cell is visited with its score when the grid or an earlier neighbour (above, or left on the
/// row) scored it; else it holds the worst score, which must fail. So on row y the passing visits E are
/// the passing cells P reached from the cells scored before the row's visit through runs of P to the
/// right; the cells scored are the grid and the neighbours of E. Each row's E comes from word-wide
/// additions, whose carries run along the runs; cells the row walk needs right of what is known are
/// evaluated ahead in stretches, as a cell-by-cell visit would. Every cell the visit reaches gets the
/// value the evaluator gives it, and no other is touched. One thread.
template <typename T>
class FloodVisit {
public:
    /// firstAhead: cells evaluated at once right of a run's known end, doubling up to 64 along the run.
    /// blocks: decides blocks of a row where the cells to score there are dense (null: cells one by one).
    FloodVisit(ScoreMatrix<T>& matrix, CellEvaluator<T>& cells, int method, int firstAhead, FloodBlocks<T>* blocks)
        : m_matrix(matrix), m_cells(cells), m_lower(LowerIsBetter(method)), m_candidate(cells.Candidate()),
          m_firstAhead(std::max(firstAhead, 1)), m_blocks(blocks && blocks->Width() <= matrix.Width() ? blocks : nullptr),
          m_width(matrix.Width()), m_words((matrix.Width() + 63) / 64)
    {
    }

    /// The row below's cells are evaluated together with up to `left` cells left and `right` cells right of
    /// each stretch it needs, held back until the visit asks for them: a good area's edges move a cell or a
    /// few a row, and the cells just past them would each cost a pass of their own later (a pass of one
    /// vector takes about half what four take). So even where the walks are dear, the few of them left open
    /// cost less in a pass already under way than in passes of their own. 0, 0: none. Where the row below
    /// takes at most `narrow` cells so (0: never), or any number while the exact sums bound alone (or, with
    /// pairWhileExact, while they bound at all), the row after it is evaluated in the same pass, every other row.
    /// Margins only where the row below takes at least `from` cells (0: always): a sparse flood's few cells
    /// each take a pass of their own, which the margins would only widen.
    void EvaluateAround(int left, int right, int narrow, bool pairWhileExact = false, int from = 0)
    {
        m_aroundFrom = std::max(from, 0);
        m_aroundLeft = std::clamp(left, 0, 63 - kEarlyLeft);
        m_aroundRight = std::clamp(right, 0, 63 - kEarlyRight);
        m_narrowCells = std::max(narrow, 0);
        m_pairWhileExact = pairWhileExact;
    }

    /// Settles the cells of whole tiles at once where a tile's bound puts every cell on one side of the candidate
    /// threshold (single precision only; null: cells one by one). Borrowed.
    /// Small floods, whose cells would each cost a tile its plane rows, keep to their cells: the tiles join once
    /// the flood has evaluated kTilesFrom cells one by one.
    void UseTiles(MomentTiles* tiles) { m_waitingTiles = tiles; }

    /// Run takes every row's bests, not only those from the first bound on: where no cell can hold a bound,
    /// picking the best cell reads them instead of the whole matrix.
    void TakeEveryRow() { m_everyRow = true; }

    /// Takes each row's bests into rows (null: none) once the visit stores nothing more in it, from the
    /// first bound the matrix holds on (TakeEveryRow: from the first row).
    void Run(RowBests<T>* rows = nullptr)
    {
        const int height = m_matrix.Height();
        for (Line& line : m_lines) {
            line.y = -1;
            line.early = -1;
            line.value.resize(static_cast<std::size_t>(m_width));
            line.bounded.resize(static_cast<std::size_t>(m_width));
            for (Bits* bits : {&line.known, &line.pass, &line.scored}) {
                bits->assign(static_cast<std::size_t>(m_words), 0);
            }
        }
        m_visits.assign(static_cast<std::size_t>(m_words), 0);
        for (Part& part : m_parts) {
            part.cells.assign(static_cast<std::size_t>(m_words), 0);
            part.stored.assign(static_cast<std::size_t>(m_words), 0);
        }
        m_fromLine.assign(static_cast<std::size_t>(m_words), 0);
        m_passing.assign(static_cast<std::size_t>(m_words), 0);
        Line* above = &m_lines[0];
        Line* row = &m_lines[1];
        Line* below = &m_lines[2];
        Line* next = &m_lines[3];
        Begin(*row, 0);
        for (int y = 0; y < height; ++y) {
            const bool visits = m_matrix.RowScored(y) && Visit(*row);
            if (y + 1 < height) {
                Begin(*below, y + 1);
            }
            if (visits) {
                // The row below's neighbours are likely to reach the row after it next: its first store would
                // otherwise wait on memory for the whole row.
                if (y + 2 < height) {
                    m_matrix.PrefetchRow(y + 2);
                }
                ScoreNeighbours(y > 0 ? above : nullptr, *row, y + 1 < height ? below : nullptr,
                                y + 2 < height ? next : nullptr);
            }
            // Rows after y - 1 store nothing in it, which is still in the cache. Only settling reads the bests,
            // and only where some cell holds a bound: until one does, the rows are left to it.
            if (rows && y > 0 && (m_everyRow || m_matrix.AnyBounds())) {
                rows->Take(m_matrix, y - 1);
            }
            Line* spare = above;
            above = row;
            row = below;
            below = next;
            next = spare;
        }
        if (rows && height > 0 && (m_everyRow || m_matrix.AnyBounds())) {
            rows->Take(m_matrix, height - 1);
        }
    }

private:
    using Bits = std::vector<std::uint64_t>;

    // One matrix row as the visit sees it: the cells held in the matrix, and the values of cells evaluated
    // ahead (blocks, stretches) that the matrix gets only once the visit reaches them.
    struct Line {
        int y = -1;
        std::vector<T> value;
        std::vector<std::uint8_t> bounded;
        Bits known;   // value and bounded hold the cell's evaluation
        Bits pass;    // known cells that pass
        Bits scored;  // cells the matrix holds
        int early = -1;  // the row it was last filled for two rows ahead
    };

    // A line's cells in the list handed to the evaluator, words lo .. hi - 1, and where their values go: `stored`
    // into the matrix, the others into the line, known, to wait until the visit asks for them (every cell into
    // the matrix where allStored).
    struct Part {
        Line* line = nullptr;
        int lo = 0;
        int hi = 0;
        bool allStored = false;
        int count = 0;  // cells in the list
        Bits cells;
        Bits stored;
    };

    static constexpr int kMaxAhead = 64;

    std::uint64_t WordMask(int w) const
    {
        const int left = m_width - 64 * w;
        return left >= 64 ? ~0ull : (1ull << left) - 1;
    }

    bool Passes(T value) const { return m_lower ? value <= m_candidate : value >= m_candidate; }

    // Bit k: flags[k] != 0, for flags of 0 or 1 (and, for the marks, 2), n <= 64.
    static std::uint64_t PackFlags(const std::uint8_t* flags, int n)
    {
        std::uint64_t bits = 0;
        int k = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; k + 8 <= n; k += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, flags + k, sizeof eight);
            const std::uint64_t ones = (eight | (eight >> 1)) & 0x0101010101010101ull;  // byte j's flag in its bit 0
            bits |= ((ones * 0x0102040810204080ull) >> 56) << k;  // byte j's bit 0 to bit 56 + j, without carries
        }
#endif
        for (; k < n; ++k) {
            bits |= static_cast<std::uint64_t>(flags[k] != 0) << k;
        }
        return bits;
    }

    std::uint64_t PassWord(const T* values, int n) const
    {
        if constexpr (std::is_same<T, float>::value || std::is_same<T, std::uint32_t>::value) {
            if (m_packsWide) {
                return PassWordWide(values, n, m_candidate, m_lower);
            }
        }
        std::uint8_t flags[64];
        if (m_lower) {
            for (int k = 0; k < n; ++k) {
                flags[k] = values[k] <= m_candidate;
            }
        } else {
            for (int k = 0; k < n; ++k) {
                flags[k] = values[k] >= m_candidate;
            }
        }
        return PackFlags(flags, n);
    }

    // A line filled for row y ahead of time (Line::early) keeps what it was given.
    void Begin(Line& line, int y)
    {
        if (line.early != y) {
            std::fill(line.known.begin(), line.known.end(), 0);
            std::fill(line.pass.begin(), line.pass.end(), 0);
        }
        line.y = y;
        std::fill(line.scored.begin(), line.scored.end(), 0);
        if (!m_matrix.RowScored(y)) {
            return;
        }
        const std::uint8_t* marks = m_matrix.ScoredRow(y);
        if (m_packsWide) {
            MarkedWordsWide(marks, m_width, line.scored.data());
            return;
        }
        static_assert(ScoreMatrix<T>::kExact <= 2 && ScoreMatrix<T>::kBounds <= 2, "marks the packing takes");
        for (int w = 0; w < m_words; ++w) {
            const int n = std::min(64, m_width - 64 * w);
            line.scored[static_cast<std::size_t>(w)] = PackFlags(marks + 64 * w, n);
        }
    }

    // The row's passing visits into m_visits; false when there are none.
    bool Visit(Line& line)
    {
        const T* values = m_matrix.Row(line.y);
        Bits& pass = m_pass;
        Bits& seeds = m_seeds;
        pass.resize(static_cast<std::size_t>(m_words));
        seeds.resize(static_cast<std::size_t>(m_words));
        PassWords(values, line.scored, seeds);
        bool any = false;
        for (int w = 0; w < m_words; ++w) {
            const std::uint64_t held = seeds[static_cast<std::size_t>(w)];
            pass[static_cast<std::size_t>(w)] = held | line.pass[static_cast<std::size_t>(w)];
            any = any || held != 0;
        }
        if (!any) {
            return false;
        }
        int ahead = m_firstAhead;
        for (;;) {
            RunsRight(pass, seeds, m_visits);
            // Cells right of a visit that nothing evaluated yet: the walk needs them now. Each joins the list
            // once (it is known from then on), so a row's width of room holds them.
            m_partCount = 0;
            Part& part = NewPart(line, 0, 0, false);
            std::fill(part.cells.begin(), part.cells.end(), 0);
            int lo = m_words;
            bool grew = false;  // tiles settled passing cells the walk may go on through
            std::uint64_t carry = 0;
            for (int w = 0; w < m_words; ++w) {
                const std::uint64_t e = m_visits[static_cast<std::size_t>(w)];
                const std::uint64_t next = ((e << 1) | carry) & WordMask(w);
                carry = e >> 63;
                std::uint64_t frontier = next & ~(line.known[static_cast<std::size_t>(w)] | line.scored[static_cast<std::size_t>(w)]);
                for (; frontier != 0; frontier &= frontier - 1) {
                    const int x0 = 64 * w + __builtin_ctzll(frontier);
                    // Cells x0 .. x0 + ahead - 1 (at most 64) that nothing holds yet, a word at a time.
                    const int x1 = std::min(x0 + ahead, m_width);
                    ForEachWordPart(x0, x1, [&](std::size_t i, int, int, std::uint64_t mask) {
                        std::uint64_t add = mask & ~(line.known[i] | line.scored[i]);
                        if (m_tiles && add != 0) {
                            const std::uint64_t passing = SettleByTiles(line, i, add) & line.pass[i];
                            pass[i] |= passing;
                            grew = grew || passing != 0;
                            add &= ~line.known[i];
                        }
                        line.known[i] |= add;
                        if (add != 0) {
                            part.cells[i] |= add;
                            lo = std::min(lo, static_cast<int>(i));
                            part.hi = static_cast<int>(i) + 1;
                        }
                    });
                }
            }
            if (part.hi == 0) {
                if (grew) {
                    continue;
                }
                return true;
            }
            part.lo = lo;
            std::fill(part.stored.begin() + lo, part.stored.begin() + part.hi, 0);
            // The cells come in raster order: a start's stretch begins past every cell the ones before it took.
            MatchScorer::Position* const list = Scratch(static_cast<std::size_t>(m_width));
            const std::size_t n = static_cast<std::size_t>(AppendPositions(part.cells, lo, part.hi, line.y, list) - list);
            part.count = static_cast<int>(n);
            CountOneByOne(n);
            Evaluate(list, n);
            for (int w = lo; w < part.hi; ++w) {
                pass[static_cast<std::size_t>(w)] |= line.pass[static_cast<std::size_t>(w)] & part.cells[static_cast<std::size_t>(w)];
            }
            ahead = std::min(2 * ahead, kMaxAhead);
        }
    }

    // visits = the cells of pass reached from seeds (part of pass) through runs of pass to the right: adding
    // a seed to its run's bits carries through the rest of the run.
    void RunsRight(const Bits& pass, const Bits& seeds, Bits& visits) const
    {
        std::uint64_t carry = 0;
        for (int w = 0; w < m_words; ++w) {
            const std::uint64_t p = pass[static_cast<std::size_t>(w)];
            const std::uint64_t s = seeds[static_cast<std::size_t>(w)];
            const std::uint64_t sum = p + s;
            const std::uint64_t total = sum + carry;
            carry = static_cast<std::uint64_t>(sum < p) | static_cast<std::uint64_t>(total < sum);
            visits[static_cast<std::size_t>(w)] = p & ((total ^ p) | s);
        }
    }

    // Every neighbour of the row's visits: the row above and below (three wide), and left and right.
    void ScoreNeighbours(Line* above, Line& row, Line* below, Line* next)
    {
        m_wide.resize(static_cast<std::size_t>(m_words));
        m_sides.resize(static_cast<std::size_t>(m_words));
        int first = m_words;  // the words that hold visits
        int last = -1;
        for (int w = 0; w < m_words; ++w) {
            const std::uint64_t e = m_visits[static_cast<std::size_t>(w)];
            if (e != 0) {
                first = std::min(first, w);
                last = w;
            }
            const std::uint64_t before = w > 0 ? m_visits[static_cast<std::size_t>(w - 1)] >> 63 : 0;
            const std::uint64_t after = w + 1 < m_words ? m_visits[static_cast<std::size_t>(w + 1)] << 63 : 0;
            const std::uint64_t sides = ((e << 1) | before | (e >> 1) | after) & WordMask(w);
            m_sides[static_cast<std::size_t>(w)] = sides;
            m_wide[static_cast<std::size_t>(w)] = sides | e;
        }
        if (last < 0) {
            return;
        }
        // The words the neighbours lie in.
        const int lo = std::max(first - 1, 0);
        const int hi = std::min(last + 2, m_words);
        m_partCount = 0;
        if (below && m_blocks) {
            DecideDenseBlocks(*below);
        }
        bool around = below && (m_aroundLeft > 0 || m_aroundRight > 0);
        if (around && m_aroundFrom > 0) {
            around = CountCells(m_wide, lo, hi) >= m_aroundFrom;
        }
        if (around) {
            ScoreAround(above, row, *below, next, lo, hi);
            return;
        }
        // At most three rows of cells: room for them all, filled through a pointer.
        MatchScorer::Position* const list = Scratch(3 * static_cast<std::size_t>(m_width));
        MatchScorer::Position* end = list;
        if (above) {
            end = Collect(*above, m_wide, lo, hi, end);
        }
        end = Collect(row, m_sides, lo, hi, end);
        if (below) {
            end = Collect(*below, m_wide, lo, hi, end);
        }
        const std::size_t n = static_cast<std::size_t>(end - list);
        if (n == 0) {
            return;
        }
        if (below) {
            // The row below is new to the matrix: its lines come in while the cells are evaluated.
            const T* cells = m_matrix.Row(below->y);
            const std::uint8_t* marks = m_matrix.ScoredRow(below->y);
            for (int w = lo; w < hi; ++w) {
                if (m_wide[static_cast<std::size_t>(w)] != 0) {
                    for (int k = 0; k < 64 && 64 * w + k < m_width; k += 64 / static_cast<int>(sizeof(T))) {
                        __builtin_prefetch(cells + 64 * w + k, 1);
                    }
                    __builtin_prefetch(marks + 64 * w, 1);
                }
            }
        }
        CountOneByOne(n);
        Evaluate(list, n);
    }

    // ScoreNeighbours with margins (EvaluateAround): the cells around what the row below needs (and, on narrow
    // rows, around it on the row after) join the pass and wait in their lines, scores or bounds, until the
    // visit asks for them.
    void ScoreAround(Line* above, Line& row, Line& below, Line* next, int lo, int hi)
    {
        // Up to four rows of cells.
        MatchScorer::Position* const list = Scratch(4 * static_cast<std::size_t>(m_width));
        MatchScorer::Position* end = list;
        if (above) {
            end = Collect(*above, m_wide, lo, hi, end);
        }
        end = Collect(row, m_sides, lo, hi, end);
        MatchScorer::Position* const needed = end;
        // The margins reach a word past the neighbours' on either side.
        lo = std::max(lo - 1, 0);
        hi = std::min(hi + 1, m_words);
        end = CollectAround(below, m_wide, lo, hi, end);
        // Every other row, the row after the one below joins the pass, from where the row below lies:
        // a pass of a few vectors takes about as long as one of twice as many.
        if (next && below.early != below.y && Narrow(static_cast<std::size_t>(end - needed))) {
            end = CollectEarly(*next, below.y + 1, m_wide, lo, hi, end);
        }
        if (end != list) {
            Evaluate(list, static_cast<std::size_t>(end - list));
        }
    }

    // True when this many cells of a row fill a pass of at most half its vectors; any row where the exact
    // sums bound alone (or at all, m_pairWhileExact), whose passes take only the few cells they leave open.
    bool Narrow(std::size_t cells) const
    {
        if (m_narrowCells <= 0) {
            return false;
        }
        return cells <= static_cast<std::size_t>(m_narrowCells) || m_cells.BoundsAlone() ||
               (m_pairWhileExact && m_cells.BoundsByExactSums());
    }

    // Set bits of cells[lo .. hi - 1].
    int CountCells(const Bits& cells, int lo, int hi) const
    {
        if (m_packsWide) {
            return CellCountWide(cells.data(), lo, hi);  // the plain bit count is a library call there
        }
        int count = 0;
        for (int w = lo; w < hi; ++w) {
            count += __builtin_popcountll(cells[static_cast<std::size_t>(w)]);
        }
        return count;
    }

    // Word w of cells, with the cells up to `left` columns left and `right` columns right of each (both
    // below 64), across the word's edges.
    std::uint64_t Spread(const Bits& cells, int w, int left, int right) const
    {
        const std::size_t i = static_cast<std::size_t>(w);
        const std::uint64_t previous = w > 0 ? cells[i - 1] : 0;
        const std::uint64_t after = w + 1 < m_words ? cells[i + 1] : 0;
        std::uint64_t near = cells[i];
        for (int s = 1; s <= right; ++s) {
            near |= (cells[i] << s) | (previous >> (64 - s));  // cells s to the right of a given one
        }
        for (int s = 1; s <= left; ++s) {
            near |= (cells[i] >> s) | (after << (64 - s));
        }
        return near;
    }

    // The cells of the line two rows below the visit around where the row below needs cells now, wide
    // enough for its good area's edges to move on for two rows; they join the list from `out` on and wait in
    // the line. Returns the list's new end.
    MatchScorer::Position* CollectEarly(Line& line, int y, const Bits& cells, int lo, int hi, MatchScorer::Position* out)
    {
        line.early = -1;
        Begin(line, y);
        line.early = y;
        const int left = m_aroundLeft + kEarlyLeft;
        const int right = m_aroundRight + kEarlyRight;
        Part& part = NewPart(line, lo, hi, false);
        bool any = false;
        for (int w = lo; w < hi; ++w) {
            const std::size_t i = static_cast<std::size_t>(w);
            part.cells[i] = Spread(cells, w, left, right) & ~line.scored[i] & WordMask(w);
            part.stored[i] = 0;
            any = any || part.cells[i] != 0;
        }
        return Close(part, any, out);
    }

    // Collect, and with the cells it needs the cells around them that nothing evaluated yet, in raster
    // order; those wait in the line.
    MatchScorer::Position* CollectAround(Line& line, const Bits& cells, int lo, int hi, MatchScorer::Position* out)
    {
        Part& part = NewPart(line, lo, hi, false);
        bool any = false;
        for (int w = lo; w < hi; ++w) {
            const std::size_t i = static_cast<std::size_t>(w);
            const std::uint64_t around = Spread(cells, w, m_aroundLeft, m_aroundRight) & ~cells[i] & WordMask(w);
            const std::uint64_t add = cells[i] & ~line.scored[i];
            line.scored[i] |= add;
            m_fromLine[i] = add & line.known[i];
            const std::uint64_t open = add & ~line.known[i];
            part.cells[i] = open | (around & ~line.scored[i] & ~line.known[i]);
            part.stored[i] = open;
            any = any || part.cells[i] != 0;
        }
        m_matrix.StoreCells(line.y, m_fromLine.data(), lo, hi, line.value.data(), line.bounded.data());
        return Close(part, any, out);
    }

    // Cells of `cells` (words lo .. hi - 1) the line's matrix row does not hold yet: known ones go in now, the
    // others to the evaluation list from `out` on, which has room for kPositionSlack more; returns the list's new end.
    MatchScorer::Position* Collect(Line& line, const Bits& cells, int lo, int hi, MatchScorer::Position* out)
    {
        Part& part = NewPart(line, lo, hi, true);
        bool any = false;
        for (int w = lo; w < hi; ++w) {
            const std::size_t i = static_cast<std::size_t>(w);
            const std::uint64_t add = cells[i] & ~line.scored[i];
            if (m_tiles && (add & ~line.known[i]) != 0) {
                SettleByTiles(line, i, add & ~line.known[i]);
            }
            line.scored[i] |= add;
            m_fromLine[i] = add & line.known[i];
            part.cells[i] = add & ~line.known[i];
            any = any || part.cells[i] != 0;
        }
        m_matrix.StoreCells(line.y, m_fromLine.data(), lo, hi, line.value.data(), line.bounded.data());
        return Close(part, any, out);
    }

    // The next part of the list, for words lo .. hi - 1 of the line; allStored: every cell goes into the matrix.
    Part& NewPart(Line& line, int lo, int hi, bool allStored)
    {
        Part& part = m_parts[m_partCount++];
        part.line = &line;
        part.lo = lo;
        part.hi = hi;
        part.allStored = allStored;
        return part;
    }

    // The part's cells join the list from `out` on; a part without cells leaves it.
    MatchScorer::Position* Close(const Part& part, bool any, MatchScorer::Position* out)
    {
        if (!any) {
            --m_partCount;
            return out;
        }
        MatchScorer::Position* const end = AppendPositions(part.cells, part.lo, part.hi, part.line->y, out);
        m_parts[m_partCount - 1].count = static_cast<int>(end - out);
        return end;
    }

    // {64 w + k, y} for every set bit k of words[w], w = lo .. hi - 1, in raster order, from out on; returns the new
    // end. Writes up to kPositionSlack positions past it.
    MatchScorer::Position* AppendPositions(const Bits& words, int lo, int hi, int y, MatchScorer::Position* out) const
    {
        if (m_packsWide) {
            return AppendPositionsWide(words.data(), lo, hi, y, out);
        }
        for (int w = lo; w < hi; ++w) {
            for (std::uint64_t bits = words[static_cast<std::size_t>(w)]; bits != 0; bits &= bits - 1) {
                *out++ = {64 * w + __builtin_ctzll(bits), y};
            }
        }
        return out;
    }

    // seeds[w]: PassWord of word w of the row's values, and'ed with scored[w].
    void PassWords(const T* values, const Bits& scored, Bits& seeds) const
    {
        if constexpr (std::is_same<T, float>::value || std::is_same<T, std::uint32_t>::value) {
            if (m_packsWide) {
                PassWordsWide(values, m_width, scored.data(), m_candidate, m_lower, seeds.data());
                return;
            }
        }
        for (int w = 0; w < m_words; ++w) {
            const std::uint64_t only = scored[static_cast<std::size_t>(w)];
            seeds[static_cast<std::size_t>(w)] = only ? PassWord(values + 64 * w, std::min(64, m_width - 64 * w)) & only : 0;
        }
    }

    // Room for n positions and the slack past them. The scratch only grows: sizing it up again would zero it.
    MatchScorer::Position* Scratch(std::size_t n)
    {
        if (m_list.size() < n + kPositionSlack) {
            m_list.resize(n + kPositionSlack);
        }
        return m_list.data();
    }

    // Blocks of the row below where the cells to score are dense are decided whole; the rest of the
    // row's block may be needed as the row's own walk and the row after it go on.
    void DecideDenseBlocks(Line& below)
    {
        const int width = m_blocks->Width();
        m_dense.clear();
        int saved = 0;
        for (int start = 0; start < m_width; start += width) {
            const int x0 = std::min(start, m_width - width);
            int count = 0;
            if (m_packsWide) {
                // The plain bit count is a library call without the processor's instruction.
                count = OpenCellsWide(m_wide.data(), below.scored.data(), below.known.data(), x0, x0 + width);
            } else {
                ForEachWordPart(x0, x0 + width, [&](std::size_t i, int, int, std::uint64_t mask) {
                    count += __builtin_popcountll(m_wide[i] & ~below.scored[i] & ~below.known[i] & mask);
                });
            }
            if (count >= m_blocks->Cost()) {
                m_dense.push_back(x0);
                saved += count - m_blocks->Cost();
            }
        }
        if (m_dense.empty() || saved < m_blocks->RowCost(below.y)) {
            return;
        }
        m_blocks->DecideMany(below.y, m_dense.data(), static_cast<int>(m_dense.size()), below.value.data(),
                             below.bounded.data());
        for (int x0 : m_dense) {
            ForEachWordPart(x0, x0 + width, [&](std::size_t i, int x, int n, std::uint64_t mask) {
                below.known[i] |= mask;
                below.pass[i] |= PassWord(below.value.data() + x, n) << (x % 64);
            });
        }
    }

    // Calls part(word, first cell, cells, mask of the cells in the word) for the words cells x0 .. x1 - 1 touch.
    template <typename Part> static void ForEachWordPart(int x0, int x1, Part part)
    {
        for (int x = x0; x < x1;) {
            const int w = x / 64;
            const int end = std::min(x1, 64 * (w + 1));
            const int n = end - x;
            part(static_cast<std::size_t>(w), x, n, (n >= 64 ? ~0ull : (1ull << n) - 1) << (x % 64));
            x = end;
        }
    }

    // The cells of `need` (word i of the line) whose tile settles them join the line's known cells, each with the
    // tile's bound, and with them the rest of the tile's row that nothing holds yet; returns those cells.
    std::uint64_t SettleByTiles(Line& line, std::size_t i, std::uint64_t need)
    {
        static_assert(64 % MomentTiles::kSide == 0, "tiles within words");
        std::uint64_t settled = 0;
        if constexpr (std::is_same<T, float>::value) {
            constexpr int kSide = MomentTiles::kSide;
            constexpr std::uint64_t kTileBits = (1ull << kSide) - 1;
            const int ty = line.y / kSide;
            const std::uint64_t inside = WordMask(static_cast<int>(i));
            const std::uint64_t free = ~(line.known[i] | line.scored[i]) & inside;
            for (std::uint64_t rest = need; rest != 0;) {
                const int k = __builtin_ctzll(rest) / kSide * kSide;  // the tile's first bit
                rest &= ~(kTileBits << k);
                const int tx = (64 * static_cast<int>(i) + k) / kSide;
                // A tile is decided where a flood needs a whole row of it: small floods, whose few cells would
                // each cost the tile its plane rows, take theirs one by one.
                const std::uint64_t row = (kTileBits << k) & inside;
                if ((need & row) != row && !m_tiles->Decided(tx, ty)) {
                    continue;
                }
                const MomentTiles::Side side = m_tiles->Decide(tx, ty);
                if (side != MomentTiles::Side::Passes && side != MomentTiles::Side::Fails) {
                    m_tiles->Count(false);
                    continue;
                }
                m_tiles->Count(true);
                const std::uint64_t cells = free & (kTileBits << k);
                settled |= cells;
                if (side == MomentTiles::Side::Passes) {
                    line.pass[i] |= cells;
                }
                const float value = m_tiles->Value(tx, ty);
                const std::size_t x0 = 64 * i + static_cast<std::size_t>(k);
                if (cells == (kTileBits << k)) {
                    std::fill_n(line.value.data() + x0, kSide, value);
                    std::fill_n(line.bounded.data() + x0, kSide, std::uint8_t{1});
                    continue;
                }
                for (std::uint64_t bits = cells; bits != 0; bits &= bits - 1) {
                    const std::size_t x = 64 * i + static_cast<std::size_t>(__builtin_ctzll(bits));
                    line.value[x] = value;
                    line.bounded[x] = 1;
                }
            }
            line.known[i] |= settled;
            if (!m_tiles->Pay()) {
                m_tiles = nullptr;  // the tiles decided so far keep what they settled
            }
        }
        return settled;
    }

    void CountOneByOne(std::size_t cells)
    {
        if (m_waitingTiles) {
            m_oneByOne += cells;
            if (m_oneByOne >= kTilesFrom) {
                m_tiles = m_waitingTiles;
                m_waitingTiles = nullptr;
            }
        }
    }

    // Evaluates the n cells of the list, the parts' cells in order, and puts each value where its part says:
    // into the matrix, or into the line to wait there, known (and passing where it passes).
    void Evaluate(const MatchScorer::Position* list, std::size_t n)
    {
        GrowValues(n);
        // The list again as bit rows, one a line, for the exact sums (the only bounds that read them).
        int first = 0;
        for (int k = 0; k < m_partCount && m_cells.BoundsByExactSums(); ++k) {
            const Part& part = m_parts[k];
            m_rowBits[k] = {part.line->y, part.lo, part.hi, part.cells.data(), first, part.count};
            first += part.count;
        }
        const bool told = static_cast<std::size_t>(first) == n;
        m_cells.Evaluate(list, static_cast<int>(n), m_values.data(), m_boundedValues.data(), told ? m_rowBits : nullptr,
                         told ? m_partCount : 0);
        std::size_t j = 0;
        for (int k = 0; k < m_partCount; ++k) {
            const Part& part = m_parts[k];
            Line& line = *part.line;
            if (part.allStored) {
                j += m_matrix.StorePacked(line.y, part.cells.data(), part.lo, part.hi, m_values.data() + j,
                                          m_boundedValues.data() + j);
                continue;
            }
            // The stored cells into the matrix as they are expanded, where both take the wide stores.
            bool storing = false;
            bool anyBound = false;
            if constexpr (std::is_same<T, float>::value) {
                storing = m_expandsWide && m_matrix.StoresWide() && AnyHeld(part.stored.data(), part.lo, part.hi);
                if (storing) {
                    std::uint8_t* marks = nullptr;
                    float* row = m_matrix.ReadiedRow(line.y, &marks);
                    j += ExpandStoreWordsWide(part.cells.data(), part.stored.data(), part.lo, part.hi,
                                              m_values.data() + j, m_boundedValues.data() + j, line.value.data(),
                                              line.bounded.data(), m_candidate, m_lower, m_passing.data(), row, marks,
                                              ScoreMatrix<T>::kExact, ScoreMatrix<T>::kBounds, &anyBound);
                }
            }
            if (!storing) {
                j += Expand(part, m_values.data() + j, m_boundedValues.data() + j);
            }
            for (int w = part.lo; w < part.hi; ++w) {
                const std::size_t i = static_cast<std::size_t>(w);
                const std::uint64_t kept = part.cells[i] & ~part.stored[i];
                line.known[i] |= kept;
                line.pass[i] |= m_passing[i] & kept;
            }
            if (storing) {
                m_matrix.Stored(line.y, anyBound);
            } else {
                m_matrix.StoreCells(line.y, part.stored.data(), part.lo, part.hi, line.value.data(), line.bounded.data());
            }
        }
    }

    // values[j], bounded[j] to the j-th cell of the part in its line's lanes, m_passing[w] the bits of those that
    // pass; returns how many cells there were.
    std::size_t Expand(const Part& part, const T* values, const std::uint8_t* bounded)
    {
        T* toValues = part.line->value.data();
        std::uint8_t* toBounded = part.line->bounded.data();
        if constexpr (std::is_same<T, float>::value || std::is_same<T, std::uint32_t>::value) {
            if (m_expandsWide) {
                return ExpandWordsWide(part.cells.data(), part.lo, part.hi, values, bounded, toValues, toBounded,
                                       m_candidate, m_lower, m_passing.data());
            }
        }
        std::size_t j = 0;
        for (int w = part.lo; w < part.hi; ++w) {
            std::uint64_t passing = 0;
            for (std::uint64_t cells = part.cells[static_cast<std::size_t>(w)]; cells != 0; cells &= cells - 1, ++j) {
                const int k = __builtin_ctzll(cells);
                toValues[64 * w + k] = values[j];
                toBounded[64 * w + k] = bounded[j];
                passing |= static_cast<std::uint64_t>(Passes(values[j])) << k;
            }
            m_passing[static_cast<std::size_t>(w)] = passing;
        }
        return j;
    }

    // The evaluation's scratch only grows: sizing it down and up again between rows would zero it each time.
    void GrowValues(std::size_t n)
    {
        if (m_values.size() < n) {
            m_values.resize(n);
            m_boundedValues.resize(n);
        }
    }


    ScoreMatrix<T>& m_matrix;
    CellEvaluator<T>& m_cells;
    bool m_lower;
    T m_candidate;
    int m_firstAhead;
    FloodBlocks<T>* m_blocks;
    MomentTiles* m_tiles = nullptr;
    MomentTiles* m_waitingTiles = nullptr;  // until the flood evaluated kTilesFrom cells one by one
    std::size_t m_oneByOne = 0;
    static constexpr std::size_t kTilesFrom = 16384;
    bool m_packsWide = ActiveVectorLevel() == VectorLevel::Avx512;  // words packed through FloodWords
    bool m_expandsWide = m_packsWide && ProcessorHas(Extension::Bmi2);  // and evaluations expanded
    bool m_everyRow = false;
    int m_width;
    int m_words;
    Line m_lines[4];
    Bits m_visits;  // the passing visits of the row being visited
    Bits m_pass;
    Bits m_seeds;
    Bits m_wide;
    Bits m_sides;
    int m_aroundLeft = 0;
    int m_aroundRight = 0;
    int m_narrowCells = 0;
    int m_aroundFrom = 0;
    bool m_pairWhileExact = false;
    static constexpr int kEarlyLeft = 1;   // the early row's margins past the around margins
    static constexpr int kEarlyRight = 4;
    Part m_parts[4];  // the list's parts in order, m_partCount of them
    CellRowBits m_rowBits[4];  // the list's lines as bit rows, as the evaluator reads them
    int m_partCount = 0;
    Bits m_fromLine;  // cells Collect and CollectAround store from the line
    Bits m_passing;   // Expand's passing cells
    std::vector<MatchScorer::Position> m_list;  // the cells handed to the evaluator
    std::vector<int> m_dense;  // first cells of the blocks about to be decided
    std::vector<T> m_values;
    std::vector<std::uint8_t> m_boundedValues;
};

}  // namespace tremova
