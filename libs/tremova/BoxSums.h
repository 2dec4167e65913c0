// Exact sums of the image's pixels and of their squares over every window of a row of top-left corners.
#pragma once

#include "VectorLevel.h"
#include "tremova.h"

#include <cstdint>
#include <vector>

namespace tremova {

/// Column sums over the template's height are carried from one row of corners to a nearby one (an image
/// row added, one taken away per step), so a row of window sums costs a few passes over image rows instead
/// of a pass over every window. The last few rows' window sums are kept, as a search goes back a row or two
/// for the neighbours it left behind. Integer sums, exact: a window of up to 65536 pixels keeps its sum of
/// squares below 2^32. Borrows the image; one thread.
class BoxSums {
public:
    /// w x h windows; the image at least as large. Without squares, Row gives the pixels' sums only. keptRows:
    /// how many rows of window sums are kept (at least 1).
    BoxSums(const ZkImageData& image, int w, int h, bool squares = true, int keptRows = kKeptRows);

    /// About what readying row y costs, in image pixels touched: none for a kept row. A fresh start counts
    /// an eighth of its rows, as the rows after it come at the price of a step each.
    std::int64_t Cost(int y) const;
    /// What readying row y costs now, in image pixels touched, with no share of a fresh start left to the
    /// rows after it: none for a kept row, a step's passes for a near one, every template row afresh.
    std::int64_t StepCost(int y) const;
    /// The sums of the windows at (x, y) for every x: pixels in sums[x], squares in squares[x] (null
    /// without squares). Valid until the next call.
    void Row(int y, const std::uint32_t** sums, const std::uint32_t** squares);

private:
    struct Kept {
        int y = -1;
        std::vector<std::uint32_t> sums;
        std::vector<std::uint32_t> squares;
    };
    static constexpr int kKeptRows = 4;

    const Kept* Find(int y) const;
    void MoveTo(int y);
    void AddRow(int imageRow, bool add);
    void StepRow(int inRow, int outRow);  // AddRow(inRow, true), AddRow(outRow, false) in one pass
    // StepRow(inRow + r, outRow + r) for r < rows (AddRow(inRow + r, true) with outRow -1), the column sums
    // loaded and stored once.
    void StepRows(int inRow, int outRow, int rows);
    void WindowRow(std::uint32_t* sums, std::uint32_t* squares) const;

    const ZkImageData& m_image;
    VectorLevel m_level = ActiveVectorLevel();
    int m_w;
    int m_h;
    bool m_squares;
    int m_cellsPerRow;
    int m_y = -1;                          // the row of corners the column sums stand for
    std::vector<std::uint32_t> m_columns;  // per image column: the sum of its h pixels from row m_y
    std::vector<std::uint32_t> m_columnSquares;
    std::vector<Kept> m_kept;
    int m_next = 0;                        // the kept slot to reuse next
};

}  // namespace tremova
