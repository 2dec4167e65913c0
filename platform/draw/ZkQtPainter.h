// The painter interface over QPainter, mapping canvas coordinates through the view layout.
#pragma once

#include "ViewTransform.h"
#include "ZkPainter.h"

class QPainter;

/// Paints canvas objects with a QPainter whose device is the canvas window (or any paint
/// device in window pixels). Lines and handles keep their screen width at every zoom; text is
/// drawn in screen pixels. Thread: the GUI thread (or the thread owning the paint device).
class ZkQtPainter : public ZkPainter {
public:
    ZkQtPainter(QPainter* painter, const ZkViewLayout& layout);

    void SetPen(__zk_rgba_ color, int width, int lineType) override;
    void SetBrush(__zk_rgba_ color, bool enabled) override;
    void SetBrushPattern(__zk_rgba_ color, int pattern) override;
    void DrawLine(double x0, double y0, double x1, double y1) override;
    void DrawPolyline(const std::vector<__zk_point_f64_>& points, bool closed) override;
    void DrawRect(double left, double top, double right, double bottom) override;
    void DrawEllipse(double cx, double cy, double rx, double ry, double angleDeg) override;
    void DrawArc(double cx, double cy, double r, double startDeg, double sweepDeg, bool pie) override;
    void DrawText(double x, double y, const std::string& text, __zk_rgba_ color, int pixelSize, int anchor) override;
    void DrawImage(ZkImage image, const __zk_rect& target) override;
    void DrawHandle(double x, double y, __zk_rgba_ color) override;
    double PixelSize() const override;

private:
    QPainter* m_painter;
    ZkViewLayout m_layout;
};
