// Blocks of a row's cells for the flood of a small template's cross-correlation: bounds from each
// window's pixel sum and sum of squares settle most cells, the others get their scores.
#pragma once

#include "BoxSums.h"
#include "CellBounds.h"
#include "FloatRowBlocks.h"
#include "FloodVisit.h"
#include "MatchScorer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tremova {

/// Method 4's sum of products P = sum t i of a window of N pixels is N mt mi + sum (t - mt)(i - mi), and by
/// Cauchy-Schwarz the second term lies within sqrt(VT VI), VT = sum (t - mt)^2 and VI = sum (i - mi)^2. So
/// the exact window sums S = sum i and Q = sum i^2 (BoxSums) bound P: N P lies within sqrt((N T2 - T^2)(N Q
/// - S^2)) of T S, T and T2 the template's sums. The score, P's walk in single precision, lies within
/// gamma_(N-1) P of P. On photographs a cell's score rarely lies within those bounds of the candidate
/// threshold: a block holds the bounds of the cells they settle, the scores of the others (through the
/// float rows where many need them). Whole templates only; borrows the images and the scorer; one thread.
class CrossMeanBlocks : public FloodBlocks<float>, public CellBounds {
public:
    /// Null where the float rows do not take the template (FloatRowBlocks::For), for methods other than 4,
    /// masked templates, and templates of maxPixels pixels or more.
    static std::unique_ptr<CrossMeanBlocks> For(const ZkImageData& image, const ZkImageData& templ,
                                                const MatchScorer& scorer, int method, float candidate,
                                                std::int64_t maxPixels);

    CrossMeanBlocks(const ZkImageData& image, const ZkImageData& templ, const MatchScorer& scorer, float candidate,
                    std::unique_ptr<FloatRowBlocks> scores);

    int Width() const override { return FloatRows::kBlockWindows; }
    int Cost() const override;
    int RowCost(int y) const override;
    void Decide(int y, int x0, float* value, std::uint8_t* bounded) override;
    /// The blocks' bounds one by one, the exact sums of the cells they all leave open at once.
    void DecideMany(int y, const int* x0, int n, float* value, std::uint8_t* bounded) override;
    /// The same bounds of any cells, as a search's first tier (a coarse grid's); rows best in increasing order.
    void Bound(const MatchScorer::Position* positions, int n, float* lo, float* hi) override;

    /// lo[k] <= score <= hi[k] of the windows whose pixel sums and sums of squares are sums[k], squares[k],
    /// k < n, for a template of `count` pixels summing to templSum, their squares to templSquares.
    static void Bounds(const std::uint32_t* sums, const std::uint32_t* squares, int n, int count,
                       std::int64_t templSum, std::int64_t templSquares, float* lo, float* hi);

    /// What the bounds take of the template: its sums, its pixel count and the walk's allowance.
    struct Constants {
        double templSum;     // T
        double spreadTempl;  // N T2 - T^2, exact
        double count;        // N
        double inverse;      // 1 / N
        double walk;         // gamma_(N-1), lifted
    };

private:
    static void Bounds(const Constants& c, const std::uint32_t* sums, const std::uint32_t* squares, int n, float* lo,
                       float* hi);

    const MatchScorer& m_scorer;
    float m_candidate;
    Constants m_constants{};
    BoxSums m_boxes;
    std::unique_ptr<FloatRowBlocks> m_scores;
    std::int64_t m_decided = 0;  // cells of the blocks decided so far, and those their bounds left open
    std::int64_t m_opened = 0;
    int m_cost;  // Cost(), from the share left open so far
    std::vector<MatchScorer::Position> m_open;  // cells the bounds leave open, then those the exact sums do
    std::vector<MatchScorer::Position> m_rest;
    std::vector<float> m_openLow;
    std::vector<float> m_openHigh;
    std::vector<std::uint32_t> m_cellSums;  // the sums of the cells Bound takes
    std::vector<std::uint32_t> m_cellSquares;
};

}  // namespace tremova
