// Upper bounds of the cross-correlation scores of a row of windows from the image's exact block sums.
#pragma once

#include "BoxSums.h"
#include "MatchScorer.h"
#include "VectorLevel.h"

#include <memory>
#include <vector>

namespace tremova {

/// The template is cut into 2 x 2 blocks. Over a block b of n pixels, with the window's exact sums S and Q of
/// its pixels and squares there and the template's T and U,
///   sum i t = S T / n + sum (i - S / n)(t - T / n) <= (S T + sqrt((n Q - S^2)(n U - T^2))) / n
/// (Cauchy-Schwarz), so the window's sum of products P is at most the blocks' sum of those. From that bound
/// and the window's exact S and Q come bounds of the single-precision score of 4, 5, -4 and -5 as the
/// scorer forms it, its roundings allowed for: where the window is flat over each block, as photographs
/// mostly are, close to the score; where the template and the window differ, far below the best a search
/// finds. The block sums come from BoxSums, a row of windows at a time. Whole templates of at most 65536
/// pixels only; borrows the image; one thread.
class WindowBlockBounds {
public:
    /// The template as the scorer has it (its pixels and deviations are read from the scorer).
    WindowBlockBounds(const ZkImageData& image, const ZkImageData& templ, const MatchScorer& scorer, int method);
    WindowBlockBounds(const WindowBlockBounds&) = delete;
    WindowBlockBounds& operator=(const WindowBlockBounds&) = delete;
    ~WindowBlockBounds();

    bool Usable() const { return m_usable; }
    /// What a row of bounds costs beside others: 1 where the blocks' spreads fit 32 bits, 2 where they take
    /// double lanes.
    int Cost() const { return m_terms.narrowBlocks ? 1 : 2; }

    /// upper[k] at least the score of window (x0 + k, y) for k < n, inside the matrix of corners; returns the
    /// largest of them. Rows that go up one at a time cost a step of the block sums each.
    float Row(int y, int x0, int n, float* upper);

    static constexpr int kMaxBlocks = 4;

    /// The x of every bound[x] that is not below floor, for x < n, in order into xs; returns how many.
    int AtLeast(const float* bound, int n, float floor, int* xs) const;

    /// The constants of the bounds, from the template.
    struct Terms {
        int blocks = 0;
        bool narrowBlocks = false;   // every block of at most 256 pixels: n Q and S^2 fit 32 bits
        double blockCount[kMaxBlocks] = {};   // n of each block
        float templMean[kMaxBlocks] = {};     // at least T / n
        float templSpread[kMaxBlocks] = {};   // at least (n U - T^2) / n^2
        double count = 0.0;          // N
        float walkUp = 0.0f;         // at least 1 + the walks' relative growth, with this bound's own roundings
        float crossRootLow = 0.0f;   // -4: at most the template's float squares times the walk's shrinking
        float centredMean = 0.0f;    // 5, -5: the scorer's template mean
        float centredTotal = 0.0f;   // the sum of the template's deviations (near 0)
        float allowance = 0.0f;      // at least the walk's error per unit of the window's spread root
        float corrRootLow = 0.0f;    // -5: at most the template's float squares times the walk's shrinking
    };

private:
    const ZkImageData& m_image;
    int m_method;
    bool m_usable = false;
    VectorLevel m_level;
    Terms m_terms;
    int m_blockX[kMaxBlocks] = {};  // each block's offset in the window
    int m_blockY[kMaxBlocks] = {};
    int m_blockWidth[kMaxBlocks] = {};
    int m_blockHeight[kMaxBlocks] = {};
    int m_sumsOf[kMaxBlocks] = {};  // which of m_sums gives each block's row
    int m_lastRow = -2;             // the window row Row gave last
    std::vector<std::unique_ptr<BoxSums>> m_sums;  // one per block, its window the block
};

}  // namespace tremova
