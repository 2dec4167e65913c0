// Local perspective correction: a picked quadrilateral of a frame turned into an upright rectangle.
#pragma once

#include "ZkImage.h"
#include "ZkTypes.h"

#include <optional>

/// {min x, min y, max x, max y} of the first `count` points; zeros for none.
struct PointBox {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};
PointBox BoundingBoxOfPoints(const __zk_point_f_* points, int count);

/// Where the corrected rectangle goes: its size and its top-left in the frame.
struct PerspectivePlan {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

/// The rectangle for corners mapped in order onto its top-left, top-right, bottom-right and
/// bottom-left: the real aspect (a real size that is not positive or not finite counts as 1.0)
/// inside the corners' bounding box, or with `enlarge` fitted into the frame. Nothing for
/// corners that are not finite or not a strictly convex quadrilateral, or a side of 10 or less.
std::optional<PerspectivePlan> PlanPerspective(const __zk_point_f_ corners[4], double realWidth, double realHeight,
                                               bool enlarge, int frameWidth, int frameHeight);

/// Fills `target` from the quadrilateral `points` of `source` (mapped onto the target's corners).
/// False for null images or an empty target.
bool WarpQuadToImage(ZkImage source, ZkImage target, const __zk_point_f_ points[4]);

/// The corrected rectangle as a new image of the frame's type (the caller frees it), or null
/// when the plan refuses the corners or memory runs out.
ZkImage CorrectPerspective(ZkImage frame, const PerspectivePlan& plan, const __zk_point_f_ corners[4]);
