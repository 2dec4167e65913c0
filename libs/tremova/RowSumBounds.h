// Cheap bounds of the XOR, difference and squared-difference scores from sums along template and image rows.
#pragma once

#include "LargeBuffer.h"
#include "MatchScorer.h"
#include "VectorLevel.h"
#include "tremova.h"

#include <cstdint>
#include <vector>

namespace tremova {

/// With T_r the sum of template row r and I_r that of the image pixels under it, the XOR count and the sum
/// of absolute differences are at least sum |T_r - I_r| (a XOR b >= |a - b|), and the sum of squared
/// differences at least sum (T_r - I_r)^2 / w. The upper bounds are the largest scores the pixels allow. The image's row sums over the template's width are
/// built row by row when first needed, so one cell costs h additions instead of w x h. Borrows the images;
/// one thread.
class RowSumBounds {
public:
    /// Methods 1, -1, 2, -2 and 3 without a template mask or with one that takes every pixel; otherwise
    /// Usable() is false.
    RowSumBounds(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method, int blockWidth);

    bool Usable() const { return m_usable; }
    /// lo <= score <= hi for n top-left corners inside the image: counts (methods 1, 2) or the
    /// single-precision squared differences as the pixel walk adds them (method 3).
    void Bound(const MatchScorer::Position* positions, int n, std::uint32_t* lo, std::uint32_t* hi);
    void Bound(const MatchScorer::Position* positions, int n, float* lo, float* hi);

private:
    void SumTemplateRows();
    const std::int32_t* Row(int y);
    const std::uint32_t* PrefixRow(int y);
    template <bool kSquares, typename Cell> void Walk(const MatchScorer::Position* positions, int n, Cell cell);

    const ZkImageData& m_image;
    ZkImageData m_templ{};  // its pixels borrowed, for the template's block sums (SumTemplateRows)
    int m_method;
    VectorLevel m_level = ActiveVectorLevel();  // AVX-512 sums the bounds sixteen neighbours a register
    bool m_usable = false;
    int m_w = 0;
    int m_h = 0;
    int m_cellsPerRow = 0;
    int m_blockWidth = 1;
    std::vector<std::int32_t> m_templRows;  // T_b, row by row
    std::vector<std::uint32_t, LargeBufferAllocator<std::uint32_t>> m_prefixRows;  // prefix sums of every built image row (narrow blocks)
    std::vector<std::int32_t, LargeBufferAllocator<std::int32_t>> m_rows;          // I at (x, y) for every built image row y
    std::vector<std::uint8_t> m_built;
    std::vector<std::uint32_t> m_prefix;
    std::vector<const std::int32_t*> m_rowStarts;  // a group's image row sums, row by row
};

}  // namespace tremova
