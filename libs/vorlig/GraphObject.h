// Graph objects: a shape's points, colour and the pen or brush state compiled into display lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorlig.h"

struct Z3dContext;

inline constexpr int kGotGraph = 0;  // every object the library builds
inline constexpr int kGotSkip = 3;   // drawing passes over this type

enum ShapeKind : int {
    kShapePoints = 0,
    kShapeSegments = 1,
    kShapePolyline = 2,
    kShapeClosedPolyline = 3,
    kShapePolygon = 4,
    kShapeRectangle = 5,
    kShapeTriangleFan = 6,
    kShapeTriangleStrip = 7,
    kShapeTriangles = 8,
};

/// Owned by its stroke; its lists belong to the GL context that was current when it was built.
struct Z3dGraphObject {
    int type = kGotGraph;
    float transparency = 0.0f;
    int shape = kShapePoints;
    uint8_t color[4] = {0, 0, 0, 255};  // red, green, blue, alpha
    unsigned prepare = 0;               // display list: pen or brush state
    unsigned finish = 0;                // display list: empty, called after the shape
    int pointCount = 0;
    std::vector<float> pPointArray;     // pointCount x (x, y, z)
};

/// Deletes the lists (when non-zero; GL current) and the object.
void GraphObjectFree(Z3dGraphObject* object);

struct GraphObjectFreer {
    void operator()(Z3dGraphObject* object) const { GraphObjectFree(object); }
};
using GraphObjectPtr = std::unique_ptr<Z3dGraphObject, GraphObjectFreer>;

/// An empty object of the shape in the colour (red low byte), alpha from the context's transparency.
GraphObjectPtr GraphObjectCreate(const Z3dContext& context, int shape, uint32_t color);
/// Compiles the prepare list from the pen (or for filled shapes the context's brush). GL current.
bool GraphObjectPrepare(const Z3dContext& context, const Z3dPen& pen, int shape, Z3dGraphObject& object);
/// Compiles the empty finish list. GL current.
bool GraphObjectFinish(const Z3dContext& context, const Z3dPen& pen, int shape, Z3dGraphObject& object);
/// Draws the object; returns 1. GL current.
int GraphObjectDraw(const Z3dContext& context, int layer, const Z3dGraphObject& object);

/// A complete object of `count` points from (x, y, z) triples; null when GL or memory fails.
template <typename T>
GraphObjectPtr BuildPoints(const Z3dContext& context, const Z3dPen& pen, int shape, const T* xyz, int count);
extern template GraphObjectPtr BuildPoints<double>(const Z3dContext&, const Z3dPen&, int, const double*, int);
extern template GraphObjectPtr BuildPoints<float>(const Z3dContext&, const Z3dPen&, int, const float*, int);
extern template GraphObjectPtr BuildPoints<int>(const Z3dContext&, const Z3dPen&, int, const int*, int);
