// A row-major matrix of scores with a mark for each cell that was really scored.
#pragma once

#include "LargeBuffer.h"
#include "PackedFlags.h"
#include "VectorLevel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace tremova {

/// StoreCells' loop for single precision through AVX-512 masked stores (that level only): values[k] and the
/// mark of a score, or of a bound where bounded[k] is set, for every set bit k of cells; true when any of
/// those cells is a bound. Reads no value past a clear bit's lane.
bool StoreCellsWide(float* row, std::uint8_t* marks, std::uint64_t cells, const float* values,
                    const std::uint8_t* bounded);
/// StoreCellsWide of words lo .. hi - 1 of a row, word w's from cell 64 w of row, marks, values and bounded.
bool StoreCellsWordsWide(float* row, std::uint8_t* marks, const std::uint64_t* cells, int lo, int hi, const float* values,
                         const std::uint8_t* bounded);
/// Stores a row's evaluations from where they lie packed: values[j], and the mark of a score, or of a bound
/// where bounded[j] is set, into cell x = 64 w + k of row and marks for the j-th set bit, in raster order, of
/// cells[lo .. hi - 1] (bit k of cells[w]), through AVX-512 expands (that level, with BMI2, only). Returns how
/// many cells there were; *anyBound tells whether any is a bound. Reads nothing past that count of values and
/// bounded.
std::size_t StorePackedWide(float* row, std::uint8_t* marks, const std::uint64_t* cells, int lo, int hi,
                            const float* values, const std::uint8_t* bounded, bool* anyBound);
std::size_t StorePackedWide(std::uint32_t* row, std::uint8_t* marks, const std::uint64_t* cells, int lo, int hi,
                            const std::uint32_t* values, const std::uint8_t* bounded, bool* anyBound);
/// Bit k set where cell k of the n <= 64 from row (marks) holds a bound that passes floor (at least it, or
/// at most it where lower is better), through AVX-512 (that level only). Reads no value of another cell.
std::uint64_t BoundsPassingWide(const float* row, const std::uint8_t* marks, int n, float floor, bool lower);
/// row[0 .. n - 1] = value through the processor's string store (x86; taken at the AVX-512 level only).
void FillRowWide(float* row, int n, float value);

/// Cells start at the worst score. The scored marks let a cell that never got a score be told apart
/// from one whose score equals the worst, and let a search skip scoring a cell twice (scores depend
/// only on the position, so the second score would be the same). A cell may also hold bounds of its
/// score instead of the score: the best the score can be; a search puts the score itself in every such
/// cell whose score can still change what it finds. Throws
/// std::bad_alloc; one thread.
template <typename T>
class ScoreMatrix {
public:
    ScoreMatrix(int width, int height, T worst)
        : m_width(width), m_height(height), m_worst(worst),
          m_cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)), m_scored(m_cells.size()),
          m_rowScored(static_cast<std::size_t>(height), 0), m_rowReady(static_cast<std::size_t>(height), 0)
    {
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    T Worst() const { return m_worst; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    /// A cell nothing stored holds the worst score (read from its mark: its row may not be set yet).
    T At(int x, int y) const { return Scored(x, y) ? m_cells[Index(x, y)] : m_worst; }
    /// The cells of row y, Width() of them.
    const T* Row(int y) const
    {
        Ready(y);
        return m_cells.data() + Index(0, y);
    }
    /// Per cell of row y: non-zero where it holds a score or a bound.
    const std::uint8_t* ScoredRow(int y) const
    {
        Ready(y);
        return m_scored.data() + Index(0, y);
    }
    bool Scored(int x, int y) const { return m_rowReady[static_cast<std::size_t>(y)] && m_scored[Index(x, y)] != 0; }
    /// False when no cell of the row was scored, so scans may pass over it.
    bool RowScored(int y) const { return m_rowScored[static_cast<std::size_t>(y)] != 0; }
    void Store(int x, int y, T value)
    {
        Ready(y);
        m_cells[Index(x, y)] = value;
        m_scored[Index(x, y)] = kExact;
        m_rowScored[static_cast<std::size_t>(y)] = 1;
    }

    /// Stores the scores of cells 0 .. n - 1 of row y.
    void StoreRow(int y, const T* values, int n)
    {
        if (n == m_width) {
            m_rowReady[static_cast<std::size_t>(y)] = 1;  // every cell is written here
        }
        Ready(y);
        std::copy(values, values + n, m_cells.begin() + static_cast<std::ptrdiff_t>(Index(0, y)));
        std::fill_n(m_scored.begin() + static_cast<std::ptrdiff_t>(Index(0, y)), n, kExact);
        m_rowScored[static_cast<std::size_t>(y)] = 1;
    }

    /// Stores a bound of a cell's score: `best` is what the score can at best be, and becomes the value.
    void StoreBound(int x, int y, T best)
    {
        Ready(y);
        m_cells[Index(x, y)] = best;
        m_scored[Index(x, y)] = kBounds;
        m_rowScored[static_cast<std::size_t>(y)] = 1;
        m_anyBounds = true;
    }
    /// Stores values[k], a bound where bounded[k] is set, for every set bit k of `cells` (bit k: cell x0 + k of row y).
    void StoreCells(int y, int x0, std::uint64_t cells, const T* values, const std::uint8_t* bounded)
    {
        if (cells == 0) {
            return;
        }
        Ready(y);
        T* row = m_cells.data() + Index(x0, y);
        std::uint8_t* marks = m_scored.data() + Index(x0, y);
        std::uint8_t anyBound = 0;
        if constexpr (std::is_same<T, float>::value) {
            if (m_wide) {
                anyBound = static_cast<std::uint8_t>(StoreCellsWide(row, marks, cells, values, bounded));
                cells = 0;
            }
        }
        if (cells == ~0ull) {  // a whole word, as dense floods give: a plain loop the compiler vectorises
            for (int k = 0; k < 64; ++k) {
                row[k] = values[k];
                static_assert(kBounds == kExact + 1, "a bound's mark follows a score's");
                marks[k] = static_cast<std::uint8_t>(kExact + (bounded[k] != 0));
                anyBound |= bounded[k];
            }
            cells = 0;
        }
        for (; cells != 0; cells &= cells - 1) {
            const int k = __builtin_ctzll(cells);
            row[k] = values[k];
            marks[k] = bounded[k] ? kBounds : kExact;
            anyBound |= bounded[k];
        }
        m_rowScored[static_cast<std::size_t>(y)] = 1;
        m_anyBounds = m_anyBounds || anyBound != 0;
    }

    /// Stores values[j], a bound where bounded[j] is set, for the j-th set bit, in raster order, of cells[lo .. hi - 1]
    /// (bit k of cells[w]: cell 64 w + k of row y), as an evaluation of those cells in turn gives them; returns
    /// how many cells there were.
    std::size_t StorePacked(int y, const std::uint64_t* cells, int lo, int hi, const T* values, const std::uint8_t* bounded)
    {
        Ready(y);
        T* row = m_cells.data() + Index(0, y);
        std::uint8_t* marks = m_scored.data() + Index(0, y);
        bool anyBound = false;
        std::size_t j = 0;
        if (m_expandsWide) {
            j = StorePackedWide(row, marks, cells, lo, hi, values, bounded, &anyBound);
        } else {
            for (int w = lo; w < hi; ++w) {
                for (std::uint64_t bits = cells[w]; bits != 0; bits &= bits - 1, ++j) {
                    const std::size_t x = 64 * static_cast<std::size_t>(w) + static_cast<std::size_t>(__builtin_ctzll(bits));
                    row[x] = values[j];
                    marks[x] = bounded[j] ? kBounds : kExact;
                    anyBound = anyBound || bounded[j] != 0;
                }
            }
        }
        m_rowScored[static_cast<std::size_t>(y)] = 1;
        m_anyBounds = m_anyBounds || anyBound;
        return j;
    }

    /// Row y from cell 0 and its marks, readied for stores such as StoreCells makes; Stored(y, ...) after them.
    T* ReadiedRow(int y, std::uint8_t** marks)
    {
        Ready(y);
        *marks = m_scored.data() + Index(0, y);
        return m_cells.data() + Index(0, y);
    }
    /// Row y holds cells stored through ReadiedRow, bounds among them where anyBound.
    void Stored(int y, bool anyBound)
    {
        m_rowScored[static_cast<std::size_t>(y)] = 1;
        m_anyBounds = m_anyBounds || anyBound;
    }
    /// True where StoreCells of single precision takes the AVX-512 stores.
    bool StoresWide() const { return m_wide; }

    /// StoreCells of words lo .. hi - 1 of row y: cells[w] for the word from cell 64 w, values and bounded from
    /// the row's start.
    void StoreCells(int y, const std::uint64_t* cells, int lo, int hi, const T* values, const std::uint8_t* bounded)
    {
        if constexpr (std::is_same<T, float>::value) {
            if (m_wide) {
                // The row readied and told once, the words in one call.
                if (AnyHeld(cells, lo, hi)) {
                    std::uint8_t* marks = nullptr;
                    T* row = ReadiedRow(y, &marks);
                    Stored(y, StoreCellsWordsWide(row, marks, cells, lo, hi, values, bounded));
                }
                return;
            }
        }
        for (int w = lo; w < hi; ++w) {
            StoreCells(y, 64 * w, cells[w], values + 64 * w, bounded + 64 * w);
        }
    }

    /// Stores values[i] at positions[i] (fields x, y), a bound where bounded[i] is set: Store and StoreBound
    /// for n cells, with the buffers' addresses held once.
    template <typename Position>
    void StoreMany(const Position* positions, std::size_t n, const T* values, const std::uint8_t* bounded)
    {
        std::uint8_t anyBound = 0;
        // A stretch of positions on one row at a time: the row is readied once, and its cells and marks are
        // reached from the row's start.
        for (std::size_t i = 0; i < n;) {
            const int y = positions[i].y;
            Ready(y);
            m_rowScored[static_cast<std::size_t>(y)] = 1;
            T* cells = m_cells.data() + Index(0, y);
            std::uint8_t* marks = m_scored.data() + Index(0, y);
            for (; i < n && positions[i].y == y; ++i) {
                const std::size_t x = static_cast<std::size_t>(positions[i].x);
                cells[x] = values[i];
                // No branch, which the compiler takes for (bounded[i] != 0): about as likely as not.
                const unsigned b = bounded[i];
                marks[x] = static_cast<std::uint8_t>(kExact + ((b | (0u - b)) >> 31));
                anyBound |= bounded[i];
            }
        }
        m_anyBounds = m_anyBounds || anyBound != 0;
    }

    /// Asks the cache for row y's cells and marks ahead of the stores that first set the row (a hint: nothing
    /// changes), so the row's setting need not wait on memory; nothing where the row is set already.
    void PrefetchRow(int y) const
    {
        if (m_rowReady[static_cast<std::size_t>(y)]) {
            return;
        }
        const char* cells = reinterpret_cast<const char*>(m_cells.data() + Index(0, y));
        const char* marks = reinterpret_cast<const char*>(m_scored.data() + Index(0, y));
        const std::size_t bytes = static_cast<std::size_t>(m_width) * sizeof(T);
        for (std::size_t k = 0; k < bytes; k += 64) {
            Prefetch(cells + k);
        }
        for (std::size_t k = 0; k < static_cast<std::size_t>(m_width); k += 64) {
            Prefetch(marks + k);
        }
    }

    /// True when the cell holds a bound (StoreBound) rather than its score.
    bool HoldsBound(int x, int y) const { return Scored(x, y) && m_scored[Index(x, y)] == kBounds; }
    bool AnyBounds() const { return m_anyBounds; }

    /// Cells that hold a score.
    std::int64_t ScoredCount() const
    {
        std::int64_t n = 0;
        for (int y = 0; y < m_height; ++y) {
            if (m_rowReady[static_cast<std::size_t>(y)]) {
                const std::uint8_t* marks = m_scored.data() + Index(0, y);
                for (int x = 0; x < m_width; ++x) {
                    n += marks[x] != 0;
                }
            }
        }
        return n;
    }

    /// Scores the cell unless it already holds a score; returns its value.
    template <typename Score> T ScoreOnce(int x, int y, const Score& score)
    {
        Ready(y);
        const std::size_t i = Index(x, y);
        if (!m_scored[i]) {
            m_cells[i] = score(x, y);
            m_scored[i] = kExact;
            m_rowScored[static_cast<std::size_t>(y)] = 1;
        }
        return m_cells[i];
    }

    /// The marks of ScoredRow: a score, a bound (distinct bits, so scans can test eight marks at once).
    static constexpr std::uint8_t kExact = 1;
    static constexpr std::uint8_t kBounds = 2;

private:
    // Rows get their worst scores when something first reads or stores them: most rows of a coarse search's
    // matrix never are, and filling a camera image's matrix whole took a sixth of a search. Their marks are
    // cleared then too: cleared whole up front, a camera image's marks left the caches long before the flood
    // set them (photo 2592 x 1944 with 5 about 1% slower). A lone mark's read checks its row instead.
    void Ready(int y) const
    {
        if (!m_rowReady[static_cast<std::size_t>(y)]) {
            Fill(m_cells.data() + Index(0, y));
            std::fill_n(m_scored.data() + Index(0, y), m_width, std::uint8_t{0});
            m_rowReady[static_cast<std::size_t>(y)] = 1;
        }
    }

    // A camera image's matrix rows are filled through much of the search, mostly past the caches, where the
    // plain fill's stores each read their line first: the string store took a twentieth off such a search.
    void Fill(T* row) const
    {
        if constexpr (std::is_same<T, float>::value) {
            if (m_wide) {
                FillRowWide(row, m_width, m_worst);
                return;
            }
        }
        std::fill_n(row, m_width, m_worst);
    }

    // Into the second-level cache, where a line nothing else holds arrives ready for stores. (GCC 12 left the
    // builtin's prefetches out of this loop.)
    static void Prefetch(const char* p)
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht1 %0" : : "m"(*p));
#else
        __builtin_prefetch(p, 0, 2);
#endif
    }

    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }

    int m_width;
    int m_height;
    T m_worst;
    mutable std::vector<T, UnfilledLargeBufferAllocator<T>> m_cells;
    mutable std::vector<std::uint8_t, UnfilledLargeBufferAllocator<std::uint8_t>> m_scored;
    std::vector<std::uint8_t> m_rowScored;
    mutable std::vector<std::uint8_t> m_rowReady;  // the row's cells are set
    bool m_anyBounds = false;
    bool m_wide = ActiveVectorLevel() == VectorLevel::Avx512;  // StoreCells through StoreCellsWide
    bool m_expandsWide = m_wide && ProcessorHas(Extension::Bmi2);  // StorePacked through StorePackedWide
};

}  // namespace tremova
