// The image painter: canvas drawing onto image pixels with OpenCV, alpha-blended.
#include "ZkImagePainter.h"
#include "ZkImageCv.h"
#include "ZkImageOps.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kShift = 4;  // sub-pixel bits for OpenCV's fixed-point drawing
// 16 sub-pixel steps per pixel.
constexpr double kUnit = 1 << kShift;

// Example: x = 10.5 becomes 168 in fixed point.
cv::Point Fixed(double x, double y) { return {int(std::lround(x * kUnit)), int(std::lround(y * kUnit))}; }

// OpenCV images take their channels in blue, green, red order. The fourth value, 255, fills the
// alpha channel of 32-bit targets.
cv::Scalar Bgr(__zk_rgba_ c) { return {double(c.blue), double(c.green), double(c.red), 255.0}; }

// Opacity of a colour whose alpha 0 means opaque.
double Opacity(__zk_rgba_ c) { return 1.0 - c.alpha / 255.0; }

// Draws on the part of `target` inside `roi` only, so a translucent shape costs its own area,
// not a copy of the whole image. `draw` gets the region and the offset of its top-left.
template <class DrawFn>
void Blend(cv::Mat& target, __zk_rgba_ color, cv::Rect roi, DrawFn draw)
{
    const double opacity = Opacity(color);
    // The region is clipped to the image first, so shapes partly or wholly off the image are drawn
    // only where they overlap it.
    roi &= cv::Rect(0, 0, target.cols, target.rows);
    if (opacity <= 0.0 || target.empty() || roi.empty())
        return;
    cv::Mat region = target(roi);
    // A fully opaque colour draws straight into the image; anything else draws on a copy of the
    // region and mixes it back in.
    if (opacity >= 1.0) {
        draw(region, roi.tl());
        return;
    }
    cv::Mat layer = region.clone();
    draw(layer, roi.tl());
    // The result is opacity * drawn + (1 - opacity) * original, in place, so at opacity 0.25 a
    // quarter of the drawn colour shows.
    cv::addWeighted(layer, opacity, region, 1.0 - opacity, 0.0, region);
}

// Bounding box of fixed-point points, grown by `margin` pixels.
cv::Rect Bounds(const std::vector<cv::Point>& pts, int margin)
{
    if (pts.empty())
        return {};
    int minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const cv::Point& p : pts) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Shifting by kShift turns the fixed-point values back into whole pixels before the margin is
    // added. The width and height then count both end pixels.
    const int l = (minX >> kShift) - margin, t = (minY >> kShift) - margin;
    return {l, t, (maxX >> kShift) + margin - l + 1, (maxY >> kShift) + margin - t + 1};
}

std::vector<cv::Point> Shifted(const std::vector<cv::Point>& pts, cv::Point offset)
{
    std::vector<cv::Point> out;
    out.reserve(pts.size());
    for (const cv::Point& p : pts)
        out.emplace_back(p.x - offset.x * int(kUnit), p.y - offset.y * int(kUnit));
    return out;
}

}  // namespace

ZkImagePainter::ZkImagePainter(ZkImage target) : m_target(target) {}

void ZkImagePainter::SetPen(__zk_rgba_ color, int width, int)
{
    m_pen = color;
    // The width is clamped to 1..64 pixels. The line type argument is ignored.
    m_penWidth = std::clamp(width, 1, 64);
}

void ZkImagePainter::SetBrush(__zk_rgba_ color, bool enabled)
{
    m_brush = color;
    m_fill = enabled;
}

void ZkImagePainter::Shape(const std::vector<__zk_point_f64_>& points, bool closed)
{
    if (points.empty())
        return;
    cv::Mat m = zkiAsMat(m_target);
    std::vector<cv::Point> pts;
    for (const auto& p : points)
        pts.push_back(Fixed(p.x, p.y));
    // The margin covers half the stroke plus the anti-aliased fringe. Both the fill and the
    // outline use this box.
    const cv::Rect box = Bounds(pts, m_penWidth + 2);
    // The fill needs a closed shape with at least three points, and it is drawn before the outline
    // so the outline lies on top.
    if (closed && m_fill && pts.size() >= 3) {
        Blend(m, m_brush, box, [&](cv::Mat& t, cv::Point o) {
            cv::fillPoly(t, std::vector<std::vector<cv::Point>>{Shifted(pts, o)}, Bgr(m_brush), cv::LINE_AA, kShift);
        });
    }
    Blend(m, m_pen, box, [&](cv::Mat& t, cv::Point o) {
        cv::polylines(t, Shifted(pts, o), closed, Bgr(m_pen), m_penWidth, cv::LINE_AA, kShift);
    });
}

void ZkImagePainter::DrawLine(double x0, double y0, double x1, double y1) { Shape({{x0, y0}, {x1, y1}}, false); }

void ZkImagePainter::DrawPolyline(const std::vector<__zk_point_f64_>& points, bool closed) { Shape(points, closed); }

void ZkImagePainter::DrawRect(double l, double t, double r, double b) { Shape({{l, t}, {r, t}, {r, b}, {l, b}}, true); }

void ZkImagePainter::DrawEllipse(double cx, double cy, double rx, double ry, double angleDeg)
{
    std::vector<__zk_point_f64_> pts;
    const double a = angleDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    // The ellipse is approximated by 96 points and turned by angleDeg about its centre before
    // being drawn as a closed shape.
    for (int i = 0; i < 96; ++i) {
        const double t = 2.0 * M_PI * i / 96;
        const double x = rx * std::cos(t), y = ry * std::sin(t);
        pts.push_back({cx + x * c - y * s, cy + x * s + y * c});
    }
    Shape(pts, true);
}

void ZkImagePainter::DrawArc(double cx, double cy, double r, double startDeg, double sweepDeg, bool pie)
{
    std::vector<__zk_point_f64_> pts;
    // A pie starts at the centre and is drawn closed, so its two radii are drawn as well.
    if (pie)
        pts.push_back({cx, cy});
    // There is about one segment per 4 degrees, and never fewer than 2: a 90-degree sweep gives 22
    // segments and 23 points.
    const int n = std::max(2, int(std::fabs(sweepDeg) / 4.0));
    for (int i = 0; i <= n; ++i) {
        const double a = (startDeg + sweepDeg * i / n) * M_PI / 180.0;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    Shape(pts, pie);
}

void ZkImagePainter::DrawText(double x, double y, const std::string& text, __zk_rgba_ color, int pixelSize, int anchor)
{
    std::string ascii;
    for (unsigned char ch : text) {
        // ASCII bytes pass through unchanged. Each UTF-8 lead byte becomes one '?', and
        // continuation bytes are dropped, so every multibyte character shows as a single '?'.
        if (ch < 0x80)
            ascii += static_cast<char>(ch);
        else if ((ch & 0xC0) != 0x80)
            ascii += '?';
    }
    // A pixel size of 22 gives font scale 1.0, and sizes below 6 count as 6.
    const double scale = std::max(pixelSize, 6) / 22.0;
    int baseline = 0;
    const cv::Size size = cv::getTextSize(ascii, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &baseline);
    // putText places text by its baseline. The top-left anchor moves the baseline down by the text
    // height, and the centre anchor moves the text half its width left and half its height down.
    double by = y;
    if (anchor == ZTA_TOPLEFT)
        by = y + size.height;
    else if (anchor == ZTA_CENTER)
        by = y + size.height / 2.0, x -= size.width / 2.0;
    cv::Mat m = zkiAsMat(m_target);
    // The blending box spans from 2 pixels above the tallest glyph to 2 pixels below the descent,
    // so the blend covers the whole text.
    const cv::Rect box(int(x) - 2, int(by) - size.height - 2, size.width + 4, size.height + baseline + 4);
    Blend(m, color, box, [&](cv::Mat& t, cv::Point o) {
        cv::putText(t, ascii, cv::Point(int(x) - o.x, int(by) - o.y), cv::FONT_HERSHEY_SIMPLEX, scale, Bgr(color), 1,
                    cv::LINE_AA);
    });
}

void ZkImagePainter::DrawImage(ZkImage image, const __zk_rect& target)
{
    if (!image || !m_target)
        return;
    // The target rectangle is inclusive, so {0,0,99,49} is 100x50.
    const int w = target.right - target.left + 1, h = target.bottom - target.top + 1;
    if (w == zkiGetWidth(image) && h == zkiGetHeight(image) && zkiGetImageType(image) == zkiGetImageType(m_target)) {
        zkCopyPixels(image, 0, 0, w, h, m_target, target.left, target.top);  // the usual print: frame at canvas size
        return;
    }
    ZkImage scaled = zkCreateImage(zkiGetImageType(m_target), std::max(w, 1), std::max(h, 1));
    if (scaled && zkScaleEx(image, scaled, 0))  // nearest, as the window draws it
        zkCopyPixels(scaled, 0, 0, w, h, m_target, target.left, target.top);
    zkDestroyImage(scaled);
}

void ZkImagePainter::DrawHandle(double x, double y, __zk_rgba_ color)
{
    // The painter's state is saved, and then restored after the handle is drawn, so a handle never
    // changes the caller's pen or brush.
    const __zk_rgba_ pen = m_pen, brush = m_brush;
    const bool fill = m_fill;
    const int width = m_penWidth;
    SetPen(zkRgba(0, 0, 0), 1, 0);
    SetBrush(color, true);
    // The handle is a square 6 pixels wide, from x - 3 to x + 3, with a 1-pixel black outline and
    // filled with `color`.
    DrawRect(x - 3, y - 3, x + 3, y + 3);
    m_pen = pen, m_brush = brush, m_fill = fill, m_penWidth = width;
}
