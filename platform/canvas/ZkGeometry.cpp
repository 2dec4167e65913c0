// Rectangle, angle and circle helpers of the canvas value types.
#include "ZkTypes.h"

#include <algorithm>
#include <cmath>

__zk_rect zkMakeRect(int x, int y, int width, int height)
{
    // The right and bottom edges are inclusive, and any width or height below 1 counts as 1: (10,
    // 20, 5, 3) gives {10, 20, 14, 22}.
    return {x, y, x + std::max(width, 1) - 1, y + std::max(height, 1) - 1};
}

_zk_dim_ zkGetRectSize(const __zk_rect& rect, int mode)
{
    // Mode 0 gives the plain difference of the edges; any other mode gives the inclusive pixel
    // count, which is one more.
    const int extra = mode == 0 ? 0 : 1;
    return {rect.right - rect.left + extra, rect.bottom - rect.top + extra};
}

int zkgGetRectWidth(const __zk_rect& rect) { return rect.right - rect.left + 1; }
int zkgGetRectHeight(const __zk_rect& rect) { return rect.bottom - rect.top + 1; }

bool zkgIsSubRect(const __zk_rect& outer, const __zk_rect& inner)
{
    // The edges are inclusive, so a rectangle counts as a sub-rectangle of itself.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

__zk_point_ zkgGetCenterPoint(const __zk_rect& rect)
{
    // floor division keeps the centre stable for rectangles left of or above the origin
    const auto half = [](int a, int b) {
        // The sum is taken in 64 bits so that two large edges cannot overflow. For example, left
        // -3 and right 0 give sum -3, and -((3 + 1) / 2) = -2, which is floor(-1.5).
        const long long sum = static_cast<long long>(a) + b;
        return static_cast<int>(sum >= 0 ? sum / 2 : -((-sum + 1) / 2));
    };
    return {half(rect.left, rect.right), half(rect.top, rect.bottom)};
}

bool zkgPtInRect(const __zk_rect& rect, __zk_point_ point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

__zk_rect zkgNormalizeRect(const __zk_rect& rect)
{
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
            std::max(rect.top, rect.bottom)};
}

__zk_rect zkgUnionRect(const __zk_rect& a, const __zk_rect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

double zkGetNormalAngle(double dy, double dx, int degrees)
{
    // A zero vector has no direction and reports 0.
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    double a = std::atan2(dy, dx);
    // atan2 returns values in (-pi, pi], so negative results are shifted into [0, 2pi).
    if (a < 0.0)
        a += 2.0 * M_PI;
    if (!degrees)
        return a >= 2.0 * M_PI ? 0.0 : a;
    double d = a * 180.0 / M_PI;
    return d >= 360.0 ? 0.0 : d;
}

double zkGetNormalAngle(double x0, double y0, double x1, double y1, int degrees)
{
    // The angle of the direction from (x0, y0) to (x1, y1).
    return zkGetNormalAngle(y1 - y0, x1 - x0, degrees);
}

int zkCalcArcCenter64(__zk_point_f64_ p0, __zk_point_f64_ p1, __zk_point_f64_ p2, double* cx, double* cy,
                      double* radius)
{
    // The circumcentre is computed relative to p0: a and b are the vectors to the other two
    // points, and d is twice their cross product.
    const double ax = p1.x - p0.x, ay = p1.y - p0.y;
    const double bx = p2.x - p0.x, by = p2.y - p0.y;
    const double d = 2.0 * (ax * by - ay * bx);
    const double scale = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), 1.0});
    // The collinearity test scales with the squared magnitude of the vectors, with a floor of 1.
    // Collinear, nearly collinear or coincident points return 0 and leave every output unset.
    if (std::fabs(d) <= 1e-12 * scale * scale)
        return 0;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    // Example: p0 (0,0), p1 (2,0), p2 (0,2) give d = 8 and a2 = b2 = 4, so ux = uy = 1, the centre
    // is (1,1) and the radius is sqrt 2.
    const double ux = (by * a2 - ay * b2) / d;
    const double uy = (ax * b2 - bx * a2) / d;
    // Each output pointer is optional.
    if (cx)
        *cx = p0.x + ux;
    if (cy)
        *cy = p0.y + uy;
    if (radius)
        *radius = std::hypot(ux, uy);
    return 1;
}

__zk_rect zkgFitRect(int width, int height, const __zk_rect& target, int mode, double* scale)
{
    const __zk_rect t = zkgNormalizeRect(target);
    // The target size is the difference of its edges, not the inclusive pixel count.
    const double tw = t.right - t.left, th = t.bottom - t.top;
    double s = 1.0;
    if (width > 0 && height > 0 && tw > 0 && th > 0) {
        s = std::min(tw / width, th / height);
        // Mode 1 only shrinks, never enlarges.
        if (mode == 1)
            s = std::min(s, 1.0);
    } else {
        // An empty source or target returns the normalised target unchanged, with scale 1.
        if (scale)
            *scale = 1.0;
        return t;
    }
    if (scale)
        *scale = s;
    const double w = width * s, h = height * s;
    // The scaled box is centred in the target. For example, 200x100 fitted into {0,0,100,100}
    // gives s = 0.5 and the box {0,25,100,75}.
    const double l = t.left + (tw - w) / 2.0, top = t.top + (th - h) / 2.0;
    return {static_cast<int>(std::lround(l)), static_cast<int>(std::lround(top)), static_cast<int>(std::lround(l + w)),
            static_cast<int>(std::lround(top + h))};
}

bool zkIsPointInPolygon(__zk_point_f64_ p, const __zk_point_f64_* points, int count)
{
    if (!points || count < 3)
        return false;
    bool inside = false;
    // This is an even-odd crossing test, and j trails i so the last point connects back to the
    // first. The straddle test guarantees that a.y differs from b.y, so the division never divides
    // by zero.
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const __zk_point_f64_ a = points[i], b = points[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

void zkBoxVertex(const __zk_box_2d_& box, __zk_point_f64_ corners[4])
{
    const double a = box.angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    // Before rotation the corners are, in order, (-ex,-ey), (ex,-ey), (ex,ey), (-ex,ey) about the
    // centre; each is then turned by box.angle degrees.
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const double x = sx[i] * box.ex, y = sy[i] * box.ey;
        corners[i] = {box.cx + x * c - y * s, box.cy + x * s + y * c};
    }
}
