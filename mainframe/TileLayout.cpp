// Cascading, stacked and side-by-side tiling of the sight windows.
#include "TileLayout.h"

#include <algorithm>

// Integer step: 3 windows over 100 pixels start at 0, 33 and 66, and the last is 34 wide. With
// more windows than pixels the step is 0, so only the last window has a size.
std::vector<QRect> TileRects(int count, QSize area, SightTiling type)
{
    std::vector<QRect> rects;
    if (count <= 0 || (type != SightTiling::Stacked && type != SightTiling::SideBySide))
        return rects;
    const bool stacked = type == SightTiling::Stacked;
    const int total = stacked ? area.height() : area.width();
    const int step = total / count;
    for (int i = 0; i < count; ++i) {
        const int start = i * step;
        const int size = i == count - 1 ? total - start : step;
        rects.push_back(stacked ? QRect(0, start, area.width(), size) : QRect(start, 0, size, area.height()));
    }
    return rects;
}

std::vector<QRect> CascadeRects(int count, QSize area, int step)
{
    std::vector<QRect> rects;
    if (count <= 0)
        return rects;
    step = std::max(step, 0);
    const int offset = (count - 1) * step;
    // Example: 3 windows with step 20 over 400 x 300 are each 360 x 260. Once the offsets pass
    // half the area, the half-size floor holds and the later windows reach beyond the area.
    const QSize size(std::max(area.width() - offset, area.width() / 2),
                     std::max(area.height() - offset, area.height() / 2));
    for (int i = 0; i < count; ++i)
        rects.emplace_back(QPoint(i * step, i * step), size);
    return rects;
}
