// Exact integer sums of squared differences or products of neighbouring windows, through 8-bit dot products.
#pragma once

#include "ByteSums.h"
#include "tremova.h"

#include <cstdint>
#include <vector>

namespace tremova {

/// The exact sum of t i, or of (t - i)^2 as sum t^2 - 2 sum t i + sum i^2, of every window of a row: the
/// products t i through the processor's 8-bit dot-product instruction, 128 windows and four template
/// pixels an instruction pair at a time, the image sums from column sums that slide down the image.
/// Integer sums in any order: where the total stays below 2^24, so does every partial sum of the pixel
/// walk (every term is at least 0), and the single-precision score is the total. Needs AVX-512 with VNNI and VBMI and a template that takes part
/// whole, at most 65536 pixels. Rows are asked for in increasing order. Borrows the image; one thread.
class WindowSums {
public:
    static constexpr int kBlock = 128;  // windows of one block

    WindowSums(const ZkImageData& image, const ZkImageData& templ, ExactTerms terms);

    /// True when the processor and the level in force allow, for a template whose every pixel takes part.
    static bool Usable(const ZkImageData& templ, bool wholeTemplate);

    /// Makes row y the row that Block scores.
    void PrepareRow(int y);
    /// out[k] = the sum for the window at (x0 + k, y) of the prepared row, k = 0 .. kBlock - 1; the
    /// windows must lie inside the image.
    void Block(int x0, std::uint32_t* out);

private:
    const ZkImageData& m_image;
    int m_w;
    int m_h;
    ExactTerms m_terms;
    int m_quads;                         // groups of four template pixels per row, the last padded
    int m_y = -1;                        // the prepared row, -1 before the first
    std::int64_t m_sumTemplSq = 0;
    std::vector<std::int32_t> m_quadTempl;  // per row and group: four bytes t - 128 (0 past the row)
    std::vector<std::uint32_t> m_columnSums;    // sums of i and of i^2 down the template's rows
    std::vector<std::uint32_t> m_columnSquares;
    std::vector<std::uint32_t> m_windowSums;    // the same over the template's width, per window
    std::vector<std::uint32_t> m_windowSquares;
    std::vector<const unsigned char*> m_rows;       // image rows under the template, from the prepared row
    std::vector<const unsigned char*> m_blockRows;
};

}  // namespace tremova
