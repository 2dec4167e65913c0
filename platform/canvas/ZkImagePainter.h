// A painter that draws into an image object at canvas scale, for prints and exports.
#pragma once

#include "ZkPainter.h"

/// Draws with OpenCV onto a 24- or 32-bit image whose pixels are canvas pixels. Text is drawn
/// with OpenCV's Hershey font, which has no CJK glyphs: non-ASCII characters show as '?'.
/// Thread: the caller's; the image is borrowed for the painter's life.
class ZkImagePainter : public ZkPainter {
public:
    explicit ZkImagePainter(ZkImage target);

    void SetPen(__zk_rgba_ color, int width, int lineType) override;
    void SetBrush(__zk_rgba_ color, bool enabled) override;
    void DrawLine(double x0, double y0, double x1, double y1) override;
    void DrawPolyline(const std::vector<__zk_point_f64_>& points, bool closed) override;
    void DrawRect(double left, double top, double right, double bottom) override;
    void DrawEllipse(double cx, double cy, double rx, double ry, double angleDeg) override;
    void DrawArc(double cx, double cy, double r, double startDeg, double sweepDeg, bool pie) override;
    void DrawText(double x, double y, const std::string& text, __zk_rgba_ color, int pixelSize, int anchor) override;
    void DrawImage(ZkImage image, const __zk_rect& target) override;
    void DrawHandle(double x, double y, __zk_rgba_ color) override;
    double PixelSize() const override { return 1.0; }

private:
    void Shape(const std::vector<__zk_point_f64_>& points, bool closed);
    ZkImage m_target;
    __zk_rgba_ m_pen{0, 0, 0, 0};
    int m_penWidth = 1;
    __zk_rgba_ m_brush{0, 0, 0, 0};
    bool m_fill = false;
};
