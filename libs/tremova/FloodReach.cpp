// A search back from a cell along chains of passing cells, towards the coarse grid above and to the left.
#include "FloodReach.h"

#include <cstddef>
#include <utility>

namespace tremova {

namespace {

std::size_t BitOf(int width, int x, int y)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

}  // namespace

FloodReach::FloodReach(const ScoreMatrix<float>& matrix, float candidate, bool lowerIsBetter, int stepX, int stepY,
                       const std::vector<CellPosition>& unsure, Settle settle, bool unscoredUnsure)
    : m_matrix(matrix), m_candidate(candidate), m_lower(lowerIsBetter), m_stepX(stepX), m_stepY(stepY),
      m_settle(std::move(settle)), m_unscoredUnsure(unscoredUnsure)
{
    const std::size_t words = (static_cast<std::size_t>(matrix.Width()) * static_cast<std::size_t>(matrix.Height()) + 63) / 64;
    m_unsure.assign(words, 0);
    m_seen.assign(words, 0);
    for (const CellPosition& p : unsure) {
        if (matrix.HoldsBound(p.x, p.y)) {  // a cell scored since tells its own side
            const std::size_t bit = BitOf(matrix.Width(), p.x, p.y);
            m_unsure[bit / 64] |= 1ull << (bit % 64);
        }
    }
}

bool FloodReach::Unsure(int x, int y) const
{
    const std::size_t bit = BitOf(m_matrix.Width(), x, y);
    return (m_unsure[bit / 64] >> (bit % 64)) & 1u;
}

bool FloodReach::See(int x, int y)
{
    const std::size_t bit = BitOf(m_matrix.Width(), x, y);
    const std::uint64_t mask = 1ull << (bit % 64);
    if (m_seen[bit / 64] & mask) {
        return false;
    }
    m_seen[bit / 64] |= mask;
    return true;
}

bool FloodReach::Reached(int x, int y)
{
    if (OnGrid(x, y)) {
        return true;
    }
    // The cells to try: passing cells whose visit could have scored the one they were reached from. Whether
    // a cell's chain leads back to the grid does not depend on the way it was reached, so each is tried once.
    std::vector<CellPosition> sure;
    std::vector<CellPosition> unsure;  // settled only once the sure cells give out
    const auto push = [&](int px, int py) {
        if (!m_matrix.Contains(px, py)) {
            return;
        }
        const bool scored = m_matrix.Scored(px, py);
        if (!scored && !m_unscoredUnsure) {
            return;
        }
        if (!scored || Unsure(px, py)) {
            if (See(px, py)) {
                unsure.push_back({px, py});
            }
        } else if (Passes(m_matrix.At(px, py)) && See(px, py)) {
            sure.push_back({px, py});
        }
    };
    for (int dy = 1; dy >= -1; --dy) {
        for (int dx = 1; dx >= -1; --dx) {
            if (dx != 0 || dy != 0) {
                push(x + dx, y + dy);
            }
        }
    }
    for (;;) {
        CellPosition cell{};
        if (!sure.empty()) {
            cell = sure.back();
            sure.pop_back();
        } else if (!unsure.empty()) {
            const std::vector<float>& values = m_settle(unsure);
            for (std::size_t k = 0; k < unsure.size(); ++k) {
                if (Passes(values[k])) {
                    sure.push_back(unsure[k]);
                }
            }
            unsure.clear();
            continue;
        } else {
            return false;
        }
        if (OnGrid(cell.x, cell.y)) {
            return true;
        }
        // Above left last, so it is tried first: the grid lies that way.
        push(cell.x + 1, cell.y - 1);
        push(cell.x, cell.y - 1);
        push(cell.x - 1, cell.y);
        push(cell.x - 1, cell.y - 1);
    }
}

}  // namespace tremova
