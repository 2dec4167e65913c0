// Value types of the canvas layer and the small geometry helpers that go with them.
#pragma once

#include <cstdint>

/// An integer point in canvas (image) pixels.
struct __zk_point_ {
    int x = 0;
    int y = 0;
};

/// A single-precision point.
struct __zk_point_f_ {
    float x = 0.0f;
    float y = 0.0f;
};

/// A double-precision point.
struct __zk_point_f64_ {
    double x = 0.0;
    double y = 0.0;
};

/// A rectangle by its edges; right and bottom are the last pixel inside, so the size is
/// (right - left + 1) by (bottom - top + 1) and `zkGetRectSize(r, 0)` is the edge distance.
struct __zk_rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// A size.
struct _zk_dim_ {
    int width = 0;
    int height = 0;
};

/// A colour. Alpha 0 means opaque (the program passes 0 for every plain colour); 255 is fully
/// transparent, values in between blend.
struct __zk_rgba_ {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

/// A turned box: centre, half extents along its own axes, angle in degrees in the sense of
/// `zkGetNormalAngle` (from +x towards +y of the canvas).
struct __zk_box_2d_ {
    float cx = 0.0f;
    float cy = 0.0f;
    float ex = 0.0f;
    float ey = 0.0f;
    float angle = 0.0f;
};

inline bool operator==(__zk_point_ a, __zk_point_ b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const __zk_rect& a, const __zk_rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const __zk_rect& a, const __zk_rect& b) { return !(a == b); }
inline bool operator==(__zk_rgba_ a, __zk_rgba_ b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

inline __zk_rgba_ zkRgba(int r, int g, int b, int a = 0)
{
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
            static_cast<std::uint8_t>(a)};
}

/// A rectangle from a corner and a size; width and height below 1 count as 1.
__zk_rect zkMakeRect(int x, int y, int width, int height);
/// Rectangle size: mode 0 the edge distances (right - left, bottom - top), mode 1 the pixel counts.
_zk_dim_ zkGetRectSize(const __zk_rect& rect, int mode);
int zkgGetRectWidth(const __zk_rect& rect);    ///< right - left + 1
int zkgGetRectHeight(const __zk_rect& rect);   ///< bottom - top + 1
/// Whether `inner` lies completely inside `outer` (edges may touch).
bool zkgIsSubRect(const __zk_rect& outer, const __zk_rect& inner);
/// Centre of a rectangle, rounded towards the top-left.
__zk_point_ zkgGetCenterPoint(const __zk_rect& rect);
bool zkgPtInRect(const __zk_rect& rect, __zk_point_ point);
/// Left/right and top/bottom put in order.
__zk_rect zkgNormalizeRect(const __zk_rect& rect);
/// Smallest rectangle holding both.
__zk_rect zkgUnionRect(const __zk_rect& a, const __zk_rect& b);

/// Fits a width-by-height size into `target` keeping its proportions, centred. Mode 0 scales up
/// or down, mode 1 only down. `*scale` (when given) receives the factor. An empty size gives
/// `target` and factor 1.
__zk_rect zkgFitRect(int width, int height, const __zk_rect& target, int mode, double* scale = nullptr);
/// Whether a point lies inside a polygon (even-odd rule); false for fewer than three points.
bool zkIsPointInPolygon(__zk_point_f64_ point, const __zk_point_f64_* points, int count);
/// The four corners of a turned box, in order around it.
void zkBoxVertex(const __zk_box_2d_& box, __zk_point_f64_ corners[4]);

/// Direction of the vector (dx, dy) as an angle in [0, 360) degrees (`degrees` non-zero) or
/// [0, 2 pi) radians, measured from +x towards +y of the canvas. 0 for a zero vector.
double zkGetNormalAngle(double dy, double dx, int degrees);
/// The direction from (x0, y0) to (x1, y1), as the three-argument form of (y1 - y0, x1 - x0).
double zkGetNormalAngle(double x0, double y0, double x1, double y1, int degrees);
/// Centre and radius of the circle through three points; 0 when they are collinear or coincide.
int zkCalcArcCenter64(__zk_point_f64_ p0, __zk_point_f64_ p1, __zk_point_f64_ p2, double* cx, double* cy,
                      double* radius);
