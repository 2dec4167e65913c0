// A geometry held as a list of numbers, the first of which are point coordinates.
#pragma once

#include "ZkTypes.h"

#include <cstddef>
#include <vector>

/// Values of a shape: the first `pointPairs` pairs are (x, y) canvas points (-1: every pair),
/// the rest are radii, angles in degrees (`angleIndexes`) or counts. Shared by the area and
/// curve bases so that moving and turning treat coordinates alike.
/// The largest coordinate or radius a stored shape may hold, in canvas pixels: whatever lies
/// within it converts to an int rectangle without overflow.
constexpr double kMaxStoredGeometry = 1.0e7;
/// Finite and within kMaxStoredGeometry: a geometry value a body reader accepts.
inline bool IsStorableGeometry(double v) { return v >= -kMaxStoredGeometry && v <= kMaxStoredGeometry; }

struct ZkGeometryValues {
    std::vector<double> values;
    int pointPairs = -1;
    std::vector<int> angleIndexes;

    double At(std::size_t i) const { return i < values.size() ? values[i] : 0.0; }
    /// Whether the list holds at least `count` values: every write by index checks it first.
    bool Holds(std::size_t count) const { return values.size() >= count; }
    /// Sets value `i`, growing the list with zeros; false for an index past the values of the
    /// largest shape or a value that is no coordinate (see BodyReadRules).
    bool Set(std::size_t i, double v);
    std::size_t PointCount() const;
    __zk_point_f64_ Point(std::size_t k) const { return {At(2 * k), At(2 * k + 1)}; }
    void Translate(double dx, double dy);
    /// Brings every value into the range a stored body may hold (BodyReadRules::ClampCoordinate).
    void ClampCoordinates();
    void Rotate(double cx, double cy, double angleDeg);
    /// Bounding rectangle of the points, grown by `radius` around each (for circles).
    __zk_rect Bounds(double radius) const;
    /// Appends the values to a saved-geometry list as {count, values...}.
    void AppendTo(std::vector<double>* out) const;
    /// Takes the values back from a saved-geometry list at `*pos`; false, with nothing
    /// changed, when the list holds no complete record there.
    bool TakeFrom(const std::vector<double>& in, std::size_t* pos);
};
