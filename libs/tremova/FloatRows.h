// Single-precision sums of every window of a row, over image rows held as floats, for a search that
// scores every cell.
#pragma once

#include "RowKernels.h"
#include "VectorLevel.h"
#include "WindowSums.h"
#include "tremova.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tremova {

/// The squared differences (method 3), products (method 4) or centred products (method 5) of every window of one row, each window's
/// sum added one pixel at a time in the template's pixel order, rounded after every addition, so every
/// score is the one the pixel walk gives (products of bytes are exact, so a fused multiply-add adds
/// them as a multiply then an add would). The image rows under the windows are converted to floats once
/// each, into a ring of template-height rows read in aligned vectors; eight vectors of sixteen
/// neighbouring windows run side by side. Needs the AVX-512 level. Rows are asked for in increasing
/// order. Borrows the image; one thread.
class FloatRows {
public:
    /// templ: the pixels that take part in run order; runs as MatchScorer walks them; h the template height.
    FloatRows(const ZkImageData& image, const std::vector<std::uint8_t>& templ, const std::vector<TemplateRun>& runs,
              int templWidth, int templHeight, int method);

    /// Method 5 (which needs it): the template's deviations from its mean, as the scorer holds them.
    /// Only for templates whose every pixel takes part and whose window sums stay below 2^24.
    void UseCentredTemplate(const std::vector<float>& centred);

    /// True for methods 3, 4 and 5 at the AVX-512 level on rows of at least one block of windows (128).
    static bool Usable(int method, int cellsPerRow);

    /// Blocks whose exact integer sums (WindowSums) stay below 2^24 take them as their scores, the sums
    /// of a pixel walk that never rounds. Only when WindowSums::Usable.
    void UseExactSums(const ZkImageData& templ);

    /// out[x] = the score of the window at (x, y) for every x of the row.
    void ScoreRow(int y, float* out);

    /// Windows of one block, for searches that score stretches of rows.
    static constexpr int kBlockWindows = 128;
    /// out[x] = the score of the window at (x, y) for x = x0 .. x0 + kBlockWindows - 1, which lie inside
    /// the row. Rows are asked for in increasing order, each as often as wanted, with ScoreRow's.
    void ScoreBlock(int y, int x0, float* out);
    /// The row the last ScoreRow or ScoreBlock scored, -1 before the first: the next row costs the least.
    int PreparedRow() const { return m_preparedRow; }

private:
    void PrepareRow(int y);
    void ScoreAt(int start, float* out);

    const float* ImageRow(int y) const;
    void RowMeans(int y);

    const ZkImageData& m_image;
    int m_method;
    int m_h;
    int m_templWidth;
    int m_cellsPerRow;
    int m_nextRow = 0;  // the first image row not yet in the ring
    int m_preparedRow = -1;
    std::vector<float> m_templ;
    std::vector<int> m_runRow;     // per run: template row, first column, first pixel, length
    std::vector<int> m_runColumn;
    std::vector<int> m_runStart;
    std::vector<int> m_runLength;
    std::vector<float> m_ring;     // image row y at m_ringStart + (y mod h) x m_rowStride
    float* m_ringStart = nullptr;
    int m_rowStride = 0;
    std::vector<const float*> m_rows;
    std::unique_ptr<WindowSums> m_exact;
    std::vector<std::uint32_t> m_columnTotals;  // method 5: column sums of the window rows
    std::vector<std::uint32_t> m_columns;       // and their prefix sums
    int m_meansRow = -1;                         // the row m_columnTotals hold
    std::vector<float> m_means;
    std::vector<std::uint8_t> m_roundedAbove;  // per block: its exact sums passed 2^24 when last tried
};

/// Method 5 scores of 128 neighbouring windows at once, as FloatRows forms them, for stretches of a
/// row that a search scores: the block's image rows are converted to floats for each block. Only for
/// templates whose every pixel takes part and whose window sums stay below 2^24; borrows the image
/// and the deviations; one thread.
class CentredBlocks {
public:
    static constexpr int kWindows = 128;

    CentredBlocks(const unsigned char* image, std::ptrdiff_t stride, int imageWidth, const std::vector<float>& centred,
                  int templWidth, int templHeight);

    /// True at the AVX-512 level.
    static bool Usable(VectorLevel level);

    /// out[k] = the score of the window at (x0 + k, y), k < kWindows; x0 + kWindows windows fit the row.
    void Score(int x0, int y, float* out);

private:
    const unsigned char* m_image;
    std::ptrdiff_t m_stride;
    int m_imageWidth;
    int m_templWidth;
    int m_templHeight;
    const std::vector<float>& m_centred;
    std::vector<int> m_runRow;
    std::vector<int> m_runColumn;
    std::vector<int> m_runStart;
    std::vector<int> m_runLength;
    std::vector<float> m_buffer;
    float* m_start = nullptr;
    int m_rowStride = 0;
    std::vector<const float*> m_rows;
    std::vector<std::uint32_t> m_columns;
};

}  // namespace tremova
