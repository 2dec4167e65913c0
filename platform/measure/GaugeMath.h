// Small geometry helpers the measuring elements share.
#pragma once

#include "BodyReadRules.h"
#include "ZkTypes.h"

#include <algorithm>
#include <cmath>

namespace gauge_detail {

/// Sweep from a0 up to a1 in degrees, 0 to 360, in one step for any angles.
inline double Sweep(double a0, double a1) { return BodyReadRules::SweepDegrees(a0, a1); }

/// Foot of the perpendicular from p onto the line through a and b.
inline __zk_point_f64_ Foot(__zk_point_f64_ a, __zk_point_f64_ b, __zk_point_f64_ p)
{
    const double lx = b.x - a.x, ly = b.y - a.y, len2 = lx * lx + ly * ly;
    const double t = len2 > 0 ? ((p.x - a.x) * lx + (p.y - a.y) * ly) / len2 : 0.0;
    return {a.x + t * lx, a.y + t * ly};
}

/// Direction from one point to another in degrees (sense of zkGetNormalAngle).
inline double Dir(__zk_point_f64_ from, __zk_point_f64_ to) { return zkGetNormalAngle(to.y - from.y, to.x - from.x, 1); }

/// Smaller angle between two directions, 0 to 180 degrees.
inline double Between(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

inline double Dist(__zk_point_f64_ a, __zk_point_f64_ b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace gauge_detail
