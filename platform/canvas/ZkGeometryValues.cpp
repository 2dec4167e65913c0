// Moving, turning and bounding a list of geometry values.
#include "ZkGeometryValues.h"
#include "BodyReadRules.h"

#include <algorithm>
#include <cmath>

bool ZkGeometryValues::Set(std::size_t i, double v)
{
    // The index limit allows at most the values of the largest shape.
    if (i >= 2 * static_cast<std::size_t>(BodyReadRules::kMaxShapePoints) || !BodyReadRules::IsCoordinate(v))
        return false;
    if (i >= values.size())
        values.resize(i + 1, 0.0);
    values[i] = v;
    return true;
}

std::size_t ZkGeometryValues::PointCount() const
{
    const std::size_t pairs = values.size() / 2;
    // pointPairs -1 means every whole pair is a point, and a trailing odd value is never one. A
    // pointPairs larger than the list is capped at the pairs it actually holds.
    return pointPairs < 0 ? pairs : std::min(pairs, static_cast<std::size_t>(pointPairs));
}

void ZkGeometryValues::Translate(double dx, double dy)
{
    for (std::size_t k = 0; k < PointCount(); ++k) {
        // Only point coordinates move, while radii, angles and counts stay as they are.
        values[2 * k] += dx;
        values[2 * k + 1] += dy;
    }
}

void ZkGeometryValues::ClampCoordinates()
{
    for (double& v : values)
        v = BodyReadRules::ClampCoordinate(v);
}

void ZkGeometryValues::Rotate(double cx, double cy, double angleDeg)
{
    const double a = angleDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (std::size_t k = 0; k < PointCount(); ++k) {
        const double x = values[2 * k] - cx, y = values[2 * k + 1] - cy;
        // Each point is turned about (cx, cy), in the same order of terms as zkBoxVertex.
        values[2 * k] = cx + x * c - y * s;
        values[2 * k + 1] = cy + x * s + y * c;
    }
    // Stored angles turn with the points, so an oriented shape keeps its orientation relative to
    // them. Out-of-range indexes are skipped.
    for (int i : angleIndexes) {
        if (i >= 0 && static_cast<std::size_t>(i) < values.size())
            values[static_cast<std::size_t>(i)] += angleDeg;
    }
}

__zk_rect ZkGeometryValues::Bounds(double radius) const
{
    const std::size_t n = PointCount();
    // No points give an all-zero rectangle.
    if (n == 0)
        return {0, 0, 0, 0};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (std::size_t k = 0; k < n; ++k) {
        const __zk_point_f64_ p = Point(k);
        // Each point contributes a square of half-size radius, so a circle stored as its centre
        // and radius is bounded fully.
        minX = std::min(minX, p.x - radius), maxX = std::max(maxX, p.x + radius);
        minY = std::min(minY, p.y - radius), maxY = std::max(maxY, p.y + radius);
    }
    return {BodyReadRules::FloorToCanvasInt(minX), BodyReadRules::FloorToCanvasInt(minY),
            BodyReadRules::CeilToCanvasInt(maxX), BodyReadRules::CeilToCanvasInt(maxY)};
}

void ZkGeometryValues::AppendTo(std::vector<double>* out) const
{
    // For example, values {1,2,3} append 3, 1, 2, 3.
    out->push_back(static_cast<double>(values.size()));
    out->insert(out->end(), values.begin(), values.end());
}

bool ZkGeometryValues::TakeFrom(const std::vector<double>& in, std::size_t* pos)
{
    // The negated >= test also rejects NaN. The count must fit in what follows its slot: for
    // {3,1,2,3} at pos 0, 3 <= 4 - 0 - 1 passes.
    if (*pos >= in.size() || !(in[*pos] >= 0.0) || in[*pos] > static_cast<double>(in.size() - *pos - 1))
        return false;
    // A fractional count is truncated. Only values is replaced, while pointPairs and angleIndexes
    // keep their current settings.
    const auto n = static_cast<std::size_t>(in[*pos]);
    values.assign(in.begin() + static_cast<long>(*pos + 1), in.begin() + static_cast<long>(*pos + 1 + n));
    *pos += 1 + n;
    return true;
}
