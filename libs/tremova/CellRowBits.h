// A list of cells told again as the bit rows it was made from.
#pragma once

#include <cstdint>

namespace tremova {

/// Cells first .. first + count - 1 of a list of positions are {64 w + k, y} for the set bits k of words[w],
/// w = lo .. hi - 1, in raster order: where a list comes from bit rows, its readers may take a row's cells
/// from the bits instead of position by position. Borrows the words.
struct CellRowBits {
    int y = 0;
    int lo = 0;
    int hi = 0;
    const std::uint64_t* words = nullptr;
    int first = 0;
    int count = 0;
};

}  // namespace tremova
