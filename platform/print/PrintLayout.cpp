// Where the copies of a picture go on a printed page and on the page preview.
#include "PrintLayout.h"

std::vector<PrintCell> PrintLayoutCells(int layout, int w, int h, int dpiX, int dpiY, int bw, int bh)
{
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0)
        return {};  // nothing to place, and nothing to divide by
    if (layout == 1) {
        // Fits the width first and falls back to fitting the height when that overflows. E.g. page
        // 1000 x 1000 and picture 200 x 100: s = 5 and height 500, giving cell {0, 250, 1000,
        // 500}.
        double s = double(w) / bw;
        if (bh * s > h) {
            s = double(h) / bh;
            const int width = static_cast<int>(bw * s);
            return {{(w - width) / 2, 0, width, h}};
        }
        const int height = static_cast<int>(bh * s);
        return {{0, (h - height) / 2, w, height}};
    }
    // 5 mm in device pixels, e.g. at 600 dpi, 600 / 25.4 * 5 = 118.1, truncated to 118.
    const int gx = static_cast<int>(dpiX / 25.4 * 5);
    const int gy = static_cast<int>(dpiY / 25.4 * 5);
    // Integer halves: an odd remainder leaves a pixel unused at the far edge.
    const int hw = (w - gx) / 2, hh = (h - gy) / 2;
    switch (layout) {
    case 2: return {{0, 0, hw, h}, {hw + gx, 0, hw, h}};
    case 3: return {{0, 0, w, hh}, {0, hh + gy, w, hh}};
    case 4: return {{0, 0, hw, hh}, {hw + gx, 0, hw, hh}, {0, hh + gy, hw, hh}, {hw + gx, hh + gy, hw, hh}};
    default: return {};
    }
}

std::vector<PrintCell> PreviewLayoutCells(int layout, int w, int h, int hm, int vm)
{
    // Three margins share each axis (both edges and the middle), e.g. w = 400 and hm = 10 gives cw
    // = 185.
    const int cw = (w - 3 * hm) / 2, ch = (h - 3 * vm) / 2;
    switch (layout) {
    case 1: return {{hm, vm, w - 2 * hm, h - 2 * vm}};
    case 2: return {{hm, vm, cw, h - 2 * vm}, {cw + 2 * hm, vm, cw, h - 2 * vm}};
    case 3: return {{hm, vm, w - 2 * hm, ch}, {hm, ch + 2 * vm, w - 2 * hm, ch}};
    // The preview lists the four cells column by column, unlike the row-by-row order of
    // PrintLayoutCells.
    case 4: return {{hm, vm, cw, ch}, {hm, ch + 2 * vm, cw, ch}, {cw + 2 * hm, vm, cw, ch}, {cw + 2 * hm, ch + 2 * vm, cw, ch}};
    default: return {};
    }
}
