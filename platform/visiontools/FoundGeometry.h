// What a tool found last, kept for drawing over its shape: points, segments and circles.
#pragma once

#include "ZkTypes.h"

#include <array>
#include <vector>

class ZkPainter;

/// Image-pixel geometry of the last result. Thread: as its tool.
struct FoundGeometry {
    std::vector<__zk_point_f64_> points;
    std::vector<std::array<double, 4>> segments;  ///< x1, y1, x2, y2
    std::vector<std::array<double, 3>> circles;   ///< cx, cy, r

    void Clear()
    {
        points.clear();
        segments.clear();
        circles.clear();
    }
    /// Crosses, segments and circles in the result colour.
    void Draw(ZkPainter& painter) const;
};
