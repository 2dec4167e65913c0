// The best score and the best bound each row of a score matrix holds, in one branch-free pass a row.
#pragma once

#include "ScoreMatrix.h"
#include "VectorLevel.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tremova {

/// Of row[x], x < n: into *exact the best value whose mark is ScoreMatrix's kExact, into *bound the best
/// whose mark is kBounds, better meaning lower where `lower`; the identity of the choice (the type's
/// largest or least value, +-infinity for floats) where none is. Scores and bounds are never NaN, so the
/// order the lanes take them in does not change the values. `wide`: through AVX-512 (that level only).
void MarkedRowBests(const float* row, const std::uint8_t* marks, int n, bool lower, bool wide, float* exact,
                    float* bound);
void MarkedRowBests(const std::uint32_t* row, const std::uint8_t* marks, int n, bool lower, bool wide,
                    std::uint32_t* exact, std::uint32_t* bound);

/// Per row of a matrix, MarkedRowBests; rows nothing scored get the identity for both. A settling pass
/// then reads the cells of the rows whose bounds can matter only. One thread.
template <typename T>
class RowBests {
public:
    /// The value worse than every value for this direction.
    static T None(bool lower)
    {
        if (std::numeric_limits<T>::has_infinity) {
            return lower ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
        }
        return lower ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    }

    RowBests(const ScoreMatrix<T>& matrix, bool lower) : RowBests(matrix.Height(), lower)
    {
        for (int y = 0; y < matrix.Height(); ++y) {
            Take(matrix, y);
        }
    }

    /// Rows to be taken one by one (Take), as a search finishes them: the identity until then.
    RowBests(int height, bool lower)
        : m_exact(static_cast<std::size_t>(height), None(lower)),
          m_bounds(static_cast<std::size_t>(height), None(lower)), m_taken(static_cast<std::size_t>(height), 0),
          m_lower(lower)
    {
    }

    /// Row y's bests as the matrix holds them now (a row the search stores no more cells in).
    void Take(const ScoreMatrix<T>& matrix, int y)
    {
        m_taken[static_cast<std::size_t>(y)] = 1;
        if (matrix.RowScored(y)) {
            const std::size_t i = static_cast<std::size_t>(y);
            MarkedRowBests(matrix.Row(y), matrix.ScoredRow(y), matrix.Width(), m_lower, m_wide, &m_exact[i],
                           &m_bounds[i]);
        }
    }

    /// Takes every row not taken yet.
    void TakeMissing(const ScoreMatrix<T>& matrix)
    {
        for (int y = 0; y < matrix.Height(); ++y) {
            if (!m_taken[static_cast<std::size_t>(y)]) {
                Take(matrix, y);
            }
        }
    }

    T Exact(int y) const { return m_exact[static_cast<std::size_t>(y)]; }
    T Bound(int y) const { return m_bounds[static_cast<std::size_t>(y)]; }

private:
    std::vector<T> m_exact;
    std::vector<T> m_bounds;
    std::vector<std::uint8_t> m_taken;
    bool m_lower = false;
    bool m_wide = ActiveVectorLevel() == VectorLevel::Avx512;
};

}  // namespace tremova
