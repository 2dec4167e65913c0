// Where the copies of a picture go on a printed page and on the page preview.
#pragma once

#include <vector>

struct PrintCell {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PrintCell& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

/// Cells of a printed page of W x H device pixels at `dpiX` x `dpiY`: layout 1 one copy as large as
/// fits with its proportions (bw x bh), centred on the other axis; 2 two side by side, 3 two one
/// above the other, 4 two by two, each stretched to its cell, with gaps of 5 mm and no outer
/// margin. Another layout, or a zero size, gives no cells.
std::vector<PrintCell> PrintLayoutCells(int layout, int pageWidth, int pageHeight, int dpiX, int dpiY, int bw, int bh);

/// Cells of the page preview of W x H pixels with margins `hm`, `vm` around the page and between copies.
std::vector<PrintCell> PreviewLayoutCells(int layout, int width, int height, int hm, int vm);
