// Local perspective correction: a picked quadrilateral of a frame turned into an upright rectangle.
#include "PerspectiveCorrection.h"

#include "ZkWarp.h"

#include <cmath>

namespace {

constexpr double kMinSide = 10.0;
constexpr double kMaxSide = 65535.0;  // larger than any frame the camera bridge delivers

// Every turn goes the same way and none is straight: a strictly convex quadrilateral.
bool IsStrictlyConvex(const __zk_point_f_ c[4])
{
    // The z part of the cross product at each corner; zero means three corners on one line. The
    // square (0,0), (10,0), (10,10), (0,10) turns +100 at every corner, while a crossed order
    // flips the sign.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const __zk_point_f_& a = c[i];
        const __zk_point_f_& b = c[(i + 1) % 4];
        const __zk_point_f_& d = c[(i + 2) % 4];
        const double cross = (double(b.x) - a.x) * (double(d.y) - b.y) - (double(b.y) - a.y) * (double(d.x) - b.x);
        if (cross == 0.0)
            return false;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;  // with four corners, same-sense turns cannot wind around twice
}

// NaN, infinities, zero and negatives become 1.0.
double RealSize(double v) { return std::isfinite(v) && v > 0.0 ? v : 1.0; }

}  // namespace

PointBox BoundingBoxOfPoints(const __zk_point_f_* points, int count)
{
    PointBox box;
    if (!points || count < 1)
        return box;
    box = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < count; ++i) {
        box.minX = std::min(box.minX, points[i].x);
        box.minY = std::min(box.minY, points[i].y);
        box.maxX = std::max(box.maxX, points[i].x);
        box.maxY = std::max(box.maxY, points[i].y);
    }
    return box;
}

std::optional<PerspectivePlan> PlanPerspective(const __zk_point_f_ corners[4], double realWidth, double realHeight,
                                               bool enlarge, int frameWidth, int frameHeight)
{
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y))
            return std::nullopt;
    if (!IsStrictlyConvex(corners))
        return std::nullopt;
    const PointBox box = BoundingBoxOfPoints(corners, 4);
    // Box sides are truncated toward zero before the aspect is applied.
    const double boxWidth = std::trunc(double(box.maxX) - box.minX);
    const double boxHeight = std::trunc(double(box.maxY) - box.minY);
    const double ratio = RealSize(realWidth) / RealSize(realHeight);
    double width = boxWidth;
    // The full box width first, then the full height if that is too tall: a 200 x 100 box with
    // real size 4 x 3 gives height 150, too tall, so 133 x 100.
    double height = std::trunc(boxWidth / ratio);
    if (height > boxHeight) {
        width = std::trunc(boxHeight * ratio);
        height = boxHeight;
    }
    // compared as doubles: a typed 1e308 or a huge box must not overflow the conversion
    if (!(width > kMinSide && height > kMinSide && width <= kMaxSide && height <= kMaxSide))
        return std::nullopt;
    // The top-left is the box minimum cut toward zero, so 12.7 gives 12.
    PerspectivePlan plan{static_cast<int>(width), static_cast<int>(height), static_cast<int>(box.minX),
                         static_cast<int>(box.minY)};
    // With enlarge the fitted rectangle replaces size and position, and both its sides must still
    // exceed 10.
    if (enlarge) {
        const __zk_rect fitted = zkgFitRect(plan.width, plan.height, __zk_rect{0, 0, frameWidth, frameHeight}, 0);
        if (fitted.right - fitted.left <= kMinSide || fitted.bottom - fitted.top <= kMinSide)
            return std::nullopt;
        plan = {fitted.right - fitted.left, fitted.bottom - fitted.top, fitted.left, fitted.top};
    }
    return plan;
}

bool WarpQuadToImage(ZkImage source, ZkImage target, const __zk_point_f_ points[4])
{
    if (!source || !target || !points)
        return false;
    const float width = static_cast<float>(zkiGetWidth(target));
    const float height = static_cast<float>(zkiGetHeight(target));
    // Zero or negative target sizes are refused before warping.
    if (!(width > 0.0f && height > 0.0f))
        return false;
    // Corner i goes to target corner i: top-left, top-right, bottom-right, bottom-left, in target
    // pixels.
    const float from[8] = {points[0].x, points[0].y, points[1].x, points[1].y,
                           points[2].x, points[2].y, points[3].x, points[3].y};
    const float to[8] = {0.0f, 0.0f, width, 0.0f, width, height, 0.0f, height};
    return zkWarp(source, from, to, target);
}

ZkImage CorrectPerspective(ZkImage frame, const PerspectivePlan& plan, const __zk_point_f_ corners[4])
{
    // Only the plan's size is used; its x and y play no part in the warp.
    ZkImage target = zkCreateImage(zkiGetImageType(frame), plan.width, plan.height);
    if (!target || !WarpQuadToImage(frame, target, corners)) {
        // A failed warp frees the new image before null is returned.
        zkDestroyImage(target);
        return nullptr;
    }
    return target;
}
