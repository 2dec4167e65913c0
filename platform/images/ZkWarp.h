// Perspective warps between image objects.
#pragma once

#include "ZkImage.h"

/// Maps the quadrilateral `from` of `source` onto the quadrilateral `to` of `target` (four points
/// each, as x0, y0, ..., x3, y3) by the homography through them, bilinear; the target keeps its
/// size and type (colour and grey of the same type as the source). Points count from pixel edges,
/// as the canvas does: (0, 0) is the top-left corner of the first pixel. False for null or
/// different-typed images, or a homography that cannot be solved. Thread: any.
bool zkWarp(ZkImage source, const float* from, const float* to, ZkImage target);
