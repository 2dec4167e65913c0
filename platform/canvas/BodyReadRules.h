// The rules a stored element body is read by: finite numbers, bounded coordinates and counts,
// and the number of geometry values each shape type holds.
#pragma once

#include "ZkTypes.h"

#include <cstddef>

class ZkStream;

/// Every element body (tools, measuring elements, marks) reads through these, so that no stored
/// file can hand the geometry code a number it cannot compute with: with coordinates within
/// +-`kMaxCoordinate`, sums, differences and products of coordinates stay exact in a double and
/// every bounding rectangle fits an int with room to spare. Thread: any (no state).
namespace BodyReadRules {

/// Canvas coordinates, radii and lengths lie within +-2^24 pixels of the origin.
constexpr double kMaxCoordinate = 16777216.0;
constexpr int kMaxCoordinateInt = 16777216;
/// Points of a polyline or polygon shape.
constexpr int kMaxShapePoints = 2048;

/// Finite (neither NaN nor infinite).
bool IsFinite(double value);
/// Finite and within +-kMaxCoordinate.
bool IsCoordinate(double value);
bool IsCoordinate(int value);
/// Every edge a coordinate.
bool IsCoordinateRect(const __zk_rect& rect);

/// Read one value and keep it only when it keeps the rule; 0, with `*value` unchanged, when the
/// stream fails or the value breaks the rule.
int ReadFinite(ZkStream* stream, double* value);
int ReadCoordinate(ZkStream* stream, double* value);
int ReadCoordinate(ZkStream* stream, int* value);
/// A count within [minimum, maximum].
int ReadCount(ZkStream* stream, int* value, int minimum, int maximum);

/// Whether `count` geometry values fit a cutting-curve type (`ZkCurveType`): a fixed count per
/// type, or for polylines an even count of 1 to kMaxShapePoints points. False for unknown types.
bool CurveValueCountFits(int curveType, std::size_t count);
/// The same for a picking-shape type (`ZkPickType`); polygons hold 3 to kMaxShapePoints points.
bool PickValueCountFits(int pickType, std::size_t count);

/// Brought into +-kMaxCoordinate (NaN as 0): every edit on the canvas keeps the geometry
/// within what a read accepts, so whatever an element shows it also stores readably.
double ClampCoordinate(double value);
/// a + b as a coordinate, without overflowing on the way.
int AddCoordinates(int a, int b);

/// A double as an int for canvas arithmetic: rounded down, clamped to +-2^30 (so a sum or
/// difference of two never overflows), NaN as 0.
int FloorToCanvasInt(double value);
int CeilToCanvasInt(double value);
/// Rounded to the nearest, halves away from zero, clamped the same way.
int RoundToCanvasInt(double value);
/// An angle in degrees brought into [0, 360) in one step, however large.
double NormalizedDegrees(double degrees);
/// The sweep from a0 up to a1 in degrees, 0 to 360 (a full turn at most).
double SweepDegrees(double a0, double a1);

}  // namespace BodyReadRules
