// The array-copy layout.
#include "ArrangeLayout.h"

#include <algorithm>
#include <cmath>

namespace {
// The two limits that ArrangeCount applies to every typed count.
constexpr int kMaxCount = 128, kMinCount = 2;
}

// The cut comes first: 500 gives 128, while 0 and -3 give 2.
int ArrangeCount(int typed) { return std::max(std::min(typed, kMaxCount), kMinCount); }

std::vector<__zk_point_> ArrangeMoves(const __zk_rect& r, __zk_point_ base, int mode, int horizontal, int vertical)
{
    // Half the size with integer division: a width of 101 gives hw 50.
    const int hw = zkgGetRectWidth(r) / 2, hh = zkgGetRectHeight(r) / 2;
    const int nH = ArrangeCount(horizontal), nV = ArrangeCount(vertical);
    const __zk_point_ c = zkgGetCenterPoint(r);
    // Normalising puts the span's top-left in sx, sy whichever side of the centre the base point
    // lies on.
    const __zk_rect span = zkgNormalizeRect({c.x, c.y, base.x, base.y});
    const int sx = span.left, sy = span.top;
    // The counts are at least 2, so the divisor is at least 1. Steps truncate: a span 100 wide
    // with nH 4 gives a step of 33, so the centres sit at +0, +33, +66 and +99.
    const int stepX = (span.right - span.left) / (nH - 1), stepY = (span.bottom - span.top) / (nV - 1);
    // Adding a target point to this offset gives the move that carries the source's centre onto
    // that point.
    const int toOriginX = -r.left - hw, toOriginY = -r.top - hh;
    std::vector<__zk_point_> moves;
    switch (static_cast<ArrangeMode>(mode)) {
    case ArrangeMode::Grid:
        // Column by column: i is the outer loop, so all rows of column 0 come first.
        moves.reserve(static_cast<std::size_t>(nH) * static_cast<std::size_t>(nV));
        for (int i = 0; i < nH; ++i)
            for (int j = 0; j < nV; ++j)
                moves.push_back({toOriginX + sx + i * stepX, toOriginY + sy + j * stepY});
        break;
    case ArrangeMode::Row:
        for (int i = 0; i < nH; ++i)
            moves.push_back({toOriginX + sx + i * stepX, 0});
        break;
    case ArrangeMode::Column:
        for (int j = 0; j < nV; ++j)
            moves.push_back({0, toOriginY + sy + j * stepY});
        break;
    case ArrangeMode::Circle: {
        // Only the horizontal count is used: n 4 gives a step of 90 degrees.
        const float step = 360.0f / static_cast<float>(nH);
        const __zk_point_ p{r.left + hw, r.top + hh};
        const float dx = static_cast<float>(p.x - base.x), dy = static_cast<float>(p.y - base.y);
        const float radius = std::sqrt(dx * dx + dy * dy);
        // The start angle is the source centre's direction from the base point, so copy k=0 lands
        // on the source itself.
        const float a0 = static_cast<float>(zkGetNormalAngle(base.x, base.y, p.x, p.y, 1));
        for (int k = 0; k < nH; ++k) {
            // Degrees are converted to radians for cos and sin.
            const double a = (k * step + a0) / 180.0 * M_PI;
            const int x = static_cast<int>(std::lround(std::cos(a) * radius + base.x));
            const int y = static_cast<int>(std::lround(std::sin(a) * radius + base.y));
            moves.push_back({toOriginX + x, toOriginY + y});
        }
        break;
    }
    }
    // A mode outside 0..3 matches no case and returns an empty list.
    return moves;
}
