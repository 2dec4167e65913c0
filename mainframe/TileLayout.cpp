// Stacked and side-by-side tiling of the sight windows.
#include "TileLayout.h"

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
