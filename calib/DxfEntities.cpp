// DXF entities for the geometry of line-family and area-family measuring elements.
#include "DxfEntities.h"

#include "CAreaCal.h"
#include "CCurveCal.h"

#include <dxflib/dl_dxf.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

DL_Attributes Attributes(const DxfTarget& target)
{
    // Width -1 and line type BYLAYER with scale 1.0; every entity goes on the target's layer.
    return DL_Attributes(target.layer, 256, -1, "BYLAYER", 1.0);  // colour by layer
}

// The values of a geometry, read once: the writers check the count against the type first.
struct Geometry {
    std::vector<double> g;
    // Flips a stored y: with height 480, a value of 100 becomes 380.
    double Y(std::size_t i, int height) const { return height - g[i]; }
};

template <typename Handle, typename CountFn, typename ValueFn>
Geometry ReadGeometry(const Handle* handle, CountFn count, ValueFn value)
{
    Geometry geometry;
    const int n = count(handle);
    // A count of zero or less gives an empty geometry, for which no writer emits anything.
    geometry.g.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i)
        geometry.g.push_back(value(handle, i));
    return geometry;
}

// A stored count as an int: truncated toward zero; false when it is not finite or does not fit.
bool CountOf(double value, int* count)
{
    // Rejects NaN, infinities, values at or past 2^31 and values at or below INT_MIN - 1; 3.9
    // becomes 3 and -2.5 becomes -2.
    if (!std::isfinite(value) || value >= static_cast<double>(INT_MAX) + 1.0 || value <= static_cast<double>(INT_MIN) - 1.0)
        return false;
    *count = static_cast<int>(value);
    return true;
}

// Step divisor of the concentric and parallel families: n - 1 when above 1, else 1.
int SpanDivisor(int n) { return n - 1 > 1 ? n - 1 : 1; }

void WritePolyline(const DxfTarget& target, const Geometry& geometry, int flags)
{
    // Values come in x, y pairs and an odd last value is dropped; flags 1 closes the polyline, 0
    // leaves it open.
    const std::size_t points = geometry.g.size() / 2;
    target.dxf.writePolyline(target.writer, DL_PolylineData(static_cast<int>(points), 0, 0, flags),
                             Attributes(target));
    for (std::size_t k = 0; k < points; ++k)
        target.dxf.writeVertex(target.writer,
                               DL_VertexData(geometry.g[2 * k], geometry.Y(2 * k + 1, target.canvasHeight), 0.0, 0.0));
    target.dxf.writePolylineEnd(target.writer);
}

// The positive remainder of an angle in degrees.
double NormalDegrees(double angle)
{
    const double r = std::fmod(angle, 360.0);
    // fmod keeps the sign of the angle, so -30 stays -30 and is lifted to 330, while 370 gives 10.
    return r < 0.0 ? r + 360.0 : r;
}

// Values each curve type needs before it can be written.
std::size_t CurveValuesNeeded(int type)
{
    // For the fixed shapes the count is one past the highest index the writer reads; the polylines
    // need two and three points, unknown types need SIZE_MAX so the caller's size check always
    // returns, and the ellipse needs 0 because it writes nothing.
    switch (type) {
    case ZCT_POINT: return 2;
    case ZCT_LINE: return 4;
    case ZCT_ARC: return 5;
    case ZCT_CIRCLE: return 3;
    case ZCT_COCIRCLE:
    case ZCT_RAKE:
    case ZCT_SPOKE: return 5;
    case ZCT_POLYLINE: return 4;
    case ZCT_ELLIPSE: return 0;
    case ZCT_ANYTWO: return 8;
    case ZCT_CLOSED_POLYLINE: return 6;
    default: return SIZE_MAX;
    }
}

void WriteCountedCurve(int type, const Geometry& geometry, const DxfTarget& target)
{
    const auto& g = geometry.g;
    const int h = target.canvasHeight;
    // g[4] holds how many circles, lines or spokes to draw; a count of zero or less draws nothing.
    int n = 0;
    if (!CountOf(g[4], &n))
        return;
    for (int i = 0; i < n; ++i) {
        if (type == ZCT_COCIRCLE) {
            // Radii step evenly from g[2] to g[3] inclusive: with 5 circles, radii 10 to 30 give
            // 10, 15, 20, 25 and 30.
            WriteDxfCircle(target, g[0], geometry.Y(1, h), g[2] + i * (g[3] - g[2]) / SpanDivisor(n));
        } else if (type == ZCT_RAKE) {
            // Vertical lines from y g[1] to g[3], at x stepping evenly from g[0] to g[2] inclusive
            // by the same divisor.
            const double x = g[0] + i * (g[2] - g[0]) / SpanDivisor(n);
            WriteDxfLine(target, x, geometry.Y(1, h), x, geometry.Y(3, h));
        } else {
            // Spokes divide the full turn by n, not n - 1, so the last does not repeat the first:
            // 4 spokes lie at 0, 90, 180 and 270 degrees, each from radius g[2] to g[3].
            const double a = i * 360.0 / (n > 1 ? n : 1) / 180.0 * kPi;
            WriteDxfLine(target, g[0] + g[2] * std::cos(a), h - (g[1] + g[2] * std::sin(a)),
                         g[0] + g[3] * std::cos(a), h - (g[1] + g[3] * std::sin(a)));
        }
    }
}

}  // namespace

void WriteDxfLine(const DxfTarget& target, double x1, double y1, double x2, double y2)
{
    target.dxf.writeLine(target.writer, DL_LineData(x1, y1, 0.0, x2, y2, 0.0), Attributes(target));
}

void WriteDxfArc(const DxfTarget& target, double cx, double cy, double radius, double angle1, double angle2)
{
    target.dxf.writeArc(target.writer, DL_ArcData(cx, cy, 0.0, radius, angle1, angle2), Attributes(target));
}

void WriteDxfCircle(const DxfTarget& target, double cx, double cy, double radius)
{
    target.dxf.writeCircle(target.writer, DL_CircleData(cx, cy, 0.0, radius), Attributes(target));
}

void WriteDxfCurveElement(const CCurveCal& element, const DxfTarget& target)
{
    const CCurveCal* handle = element.GetHandle();
    const int type = zctGetType(handle);
    const Geometry geometry = ReadGeometry(handle, zctGetGeometryCount, zctGetGeometry);
    // A short geometry writes nothing, so the indexing below stays inside the values.
    if (geometry.g.size() < CurveValuesNeeded(type))
        return;
    const auto& g = geometry.g;
    const int h = target.canvasHeight;
    switch (type) {
    case ZCT_POINT:
        target.dxf.writePoint(target.writer, DL_PointData(g[0], geometry.Y(1, h), 0.0), Attributes(target));
        break;
    case ZCT_LINE: WriteDxfLine(target, g[0], geometry.Y(1, h), g[2], geometry.Y(3, h)); break;
    case ZCT_ARC:
        // the canvas turns from +x towards +y downward; with y upward the sweep runs back, so
        // the stored end becomes the start
        WriteDxfArc(target, g[0], geometry.Y(1, h), g[2], NormalDegrees(360.0 - g[4]), NormalDegrees(360.0 - g[3]));
        break;
    case ZCT_CIRCLE: WriteDxfCircle(target, g[0], geometry.Y(1, h), g[2]); break;
    case ZCT_COCIRCLE:
    case ZCT_RAKE:
    case ZCT_SPOKE: WriteCountedCurve(type, geometry, target); break;
    case ZCT_POLYLINE: WritePolyline(target, geometry, 0); break;
    case ZCT_ANYTWO:
        // Two separate lines, from values 0 to 3 and from values 4 to 7.
        WriteDxfLine(target, g[0], geometry.Y(1, h), g[2], geometry.Y(3, h));
        WriteDxfLine(target, g[4], geometry.Y(5, h), g[6], geometry.Y(7, h));
        break;
    case ZCT_CLOSED_POLYLINE: WritePolyline(target, geometry, 1); break;
    default: break;  // the ellipse writes nothing
    }
}

void WriteDxfAreaElement(const CAreaCal& element, const DxfTarget& target)
{
    const CAreaCal* handle = element.GetHandle();
    const int type = zpkGetType(handle);
    const Geometry geometry = ReadGeometry(handle, zpkGetGeometryCount, zpkGetGeometry);
    const auto& g = geometry.g;
    const int h = target.canvasHeight;
    switch (type) {
    case ZPK_RECT:
        // Opposite corners (g[0], g[1]) and (g[2], g[3]) give four edges in a closed loop.
        if (g.size() < 4)
            return;
        WriteDxfLine(target, g[0], h - g[1], g[2], h - g[1]);
        WriteDxfLine(target, g[2], h - g[1], g[2], h - g[3]);
        WriteDxfLine(target, g[2], h - g[3], g[0], h - g[3]);
        WriteDxfLine(target, g[0], h - g[3], g[0], h - g[1]);
        break;
    case ZPK_CIRCLE:
        if (g.size() >= 3)
            WriteDxfCircle(target, g[0], h - g[1], g[2]);
        break;
    case ZPK_ANNULUS:  // the full ring: its two circles
        if (g.size() >= 4) {
            WriteDxfCircle(target, g[0], h - g[1], g[2]);
            WriteDxfCircle(target, g[0], h - g[1], g[3]);
        }
        break;
    case ZPK_POLYGON:
        // At least three points.
        if (g.size() >= 6)
            WritePolyline(target, geometry, 1);
        break;
    default: break;  // ring parts, ellipses, sectors and custom shapes write nothing
    }
}
