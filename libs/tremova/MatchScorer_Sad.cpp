// The many-window path of the sum of absolute differences: stretches of neighbours on a row together.
#include "MatchScorer.h"

#include "SadRows.h"

#include <vector>

namespace tremova {

namespace {

// Neighbours this far apart or closer share one stretch: scoring the cells between costs less than
// setting up a second stretch.
constexpr int kMaxGap = 4;
// Shorter stretches go window by window.
constexpr int kMinStretch = 4;

}  // namespace

void MatchScorer::ScoreRow(int x, int y, int n, std::uint32_t* out) const
{
    m_sadRows->Score(x, y, n, out);
}

bool MatchScorer::ScoresRowsInGroups() const
{
    return m_sadRows && m_sadRows->FourPixelGroups();
}

void MatchScorer::ScoreManySad(const Position* positions, int n, std::uint32_t* out) const
{
    std::vector<std::uint32_t> stretch;
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && positions[j].y == positions[i].y && positions[j].x > positions[j - 1].x &&
               positions[j].x - positions[j - 1].x <= kMaxGap) {
            ++j;
        }
        const int first = positions[i].x;
        const int span = positions[j - 1].x - first + 1;
        if (j - i < kMinStretch) {
            for (int k = i; k < j; ++k) {
                out[k] = ScoreInt(positions[k].x, positions[k].y);
            }
        } else {
            stretch.resize(static_cast<std::size_t>(span));
            m_sadRows->Score(first, positions[i].y, span, stretch.data());
            for (int k = i; k < j; ++k) {
                out[k] = stretch[static_cast<std::size_t>(positions[k].x - first)];
            }
        }
        i = j;
    }
}

}  // namespace tremova
