// The read rules of stored element bodies and the safe conversions the geometry code uses.
#include "BodyReadRules.h"

#include "CAreaCal.h"
#include "CCurveCal.h"
#include "CDiskHelper.h"

#include <algorithm>
#include <cmath>

namespace BodyReadRules {

namespace {

// Implements the checks of BodyReadRules: predicates on single values, and readers that read a
// value into a local and store it only when it passes. It also holds count tables per shape type
// and conversions from double to int that clamp instead of overflowing. Nothing here keeps state
// between calls.
constexpr double kIntLimit = 1073741824.0;  // 2^30: two of them still add up inside an int

bool IsShapePointCount(std::size_t count, std::size_t minimumPoints)
{
    // `count` is the number of doubles, two per point: 6 values are 3 points, and an odd count
    // never fits.
    return count % 2 == 0 && count / 2 >= minimumPoints && count / 2 <= static_cast<std::size_t>(kMaxShapePoints);
}

int ClampToCanvasInt(double value)
{
    // NaN compares false with everything, so std::clamp would not bring it into range; it becomes
    // 0 here instead. Infinities clamp to +-2^30 like any other large value.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -kIntLimit, kIntLimit));
}

}  // namespace

bool IsFinite(double value) { return std::isfinite(value); }

bool IsCoordinate(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate; }

bool IsCoordinate(int value) { return value >= -kMaxCoordinateInt && value <= kMaxCoordinateInt; }

bool IsCoordinateRect(const __zk_rect& rect)
{
    return IsCoordinate(rect.left) && IsCoordinate(rect.top) && IsCoordinate(rect.right) && IsCoordinate(rect.bottom);
}

int ReadFinite(ZkStream* stream, double* value)
{
    double read = 0.0;
    // Reading into a local keeps *value unchanged when the stream fails or the value breaks the
    // rule.
    if (!CDiskHelper::Read(stream, &read) || !IsFinite(read))
        return 0;
    *value = read;
    return 1;
}

int ReadCoordinate(ZkStream* stream, double* value)
{
    double read = 0.0;
    if (!CDiskHelper::Read(stream, &read) || !IsCoordinate(read))
        return 0;
    *value = read;
    return 1;
}

int ReadCoordinate(ZkStream* stream, int* value)
{
    int read = 0;
    if (!CDiskHelper::Read(stream, &read) || !IsCoordinate(read))
        return 0;
    *value = read;
    return 1;
}

int ReadCount(ZkStream* stream, int* value, int minimum, int maximum)
{
    int read = 0;
    if (!CDiskHelper::Read(stream, &read) || read < minimum || read > maximum)
        return 0;
    *value = read;
    return 1;
}

bool CurveValueCountFits(int curveType, std::size_t count)
{
    // Each type has a fixed count, except the polyline types, which vary by whole points.
    switch (curveType) {
    case ZCT_POINT: return count == 2;
    case ZCT_LINE: return count == 4;
    case ZCT_CIRCLE: return count == 3;
    case ZCT_COCIRCLE: return count == 4;
    case ZCT_ARC:
    case ZCT_RAKE:
    case ZCT_SPOKE:
    case ZCT_ELLIPSE: return count == 5;
    case ZCT_ANYTWO: return count == 8;
    case ZCT_POLYLINE:
    case ZCT_CLOSED_POLYLINE: return IsShapePointCount(count, 1);
    default: return false;
    }
}

bool PickValueCountFits(int pickType, std::size_t count)
{
    switch (pickType) {
    case ZPK_RECT:
    case ZPK_CIRCLE:
    case ZPK_ANNULUS: return count == 4;
    case ZPK_TORUS: return count == 6;
    case ZPK_ELLIPSE:
    case ZPK_SECTOR: return count == 5;
    case ZPK_POLYGON:
    case ZPK_CUSTOM: return IsShapePointCount(count, 3);
    default: return false;
    }
}

double ClampCoordinate(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
}

int AddCoordinates(int a, int b)
{
    // Summed in long long, so two ints near INT_MAX cannot overflow before the clamp.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, -kMaxCoordinateInt, kMaxCoordinateInt));
}

int FloorToCanvasInt(double value) { return ClampToCanvasInt(std::floor(value)); }

int CeilToCanvasInt(double value) { return ClampToCanvasInt(std::ceil(value)); }

int RoundToCanvasInt(double value) { return ClampToCanvasInt(std::round(value)); }

double NormalizedDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return 0.0;
    const double d = std::fmod(degrees, 360.0);
    // fmod keeps the sign of `degrees`, so d lies in (-360, 360), and a negative d moves up by
    // 360: -30 gives 330. For a tiny negative such as -1e-20, d + 360 rounds to exactly 360.0,
    // which is mapped to 0 to keep the result below 360.
    return d < 0.0 ? (d + 360.0 >= 360.0 ? 0.0 : d + 360.0) : d;
}

double SweepDegrees(double a0, double a1)
{
    const double s = a1 - a0;
    if (!std::isfinite(s))
        return 0.0;
    // A difference of a full turn or more counts as exactly one turn.
    if (s >= 360.0)
        return 360.0;
    // A negative difference wraps into one turn: from 350 to 10 is -340, which normalises to 20
    // degrees.
    return s >= 0.0 ? s : NormalizedDegrees(s);
}

}  // namespace BodyReadRules
