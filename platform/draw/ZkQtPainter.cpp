// QPainter drawing of canvas objects: world transform for shapes, screen pixels for text and handles.
#include "ZkQtPainter.h"
#include "ZkImageQt.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The program passes alpha 0 for opaque colours.
QColor ToQColor(__zk_rgba_ c) { return QColor(c.red, c.green, c.blue, 255 - c.alpha); }

// Any line type not listed is drawn solid.
Qt::PenStyle ToPenStyle(int lineType)
{
    switch (lineType) {
    case ZLT_DASH: return Qt::DashLine;
    case ZLT_DOT: return Qt::DotLine;
    case ZLT_DASHDOT: return Qt::DashDotLine;
    case ZLT_DASHDOTDOT: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

}  // namespace

ZkQtPainter::ZkQtPainter(QPainter* painter, const ZkViewLayout& layout) : m_painter(painter), m_layout(layout)
{
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    // A canvas point maps to the screen as scale times coordinate plus origin. With scaleX 2 and
    // originX 10, canvas x 5 lands at pixel 20.
    m_painter->setTransform(QTransform(layout.scaleX, 0, 0, layout.scaleY, layout.originX, layout.originY));
}

void ZkQtPainter::SetPen(__zk_rgba_ color, int width, int lineType)
{
    // A width of 0 or less is drawn as 1 pixel.
    QPen pen(ToQColor(color), std::max(width, 1), ToPenStyle(lineType));
    pen.setCosmetic(true);  // the width stays in screen pixels whatever the zoom
    m_painter->setPen(pen);
}

void ZkQtPainter::SetBrush(__zk_rgba_ color, bool enabled)
{
    m_painter->setBrush(enabled ? QBrush(ToQColor(color)) : QBrush(Qt::NoBrush));
}

void ZkQtPainter::SetBrushPattern(__zk_rgba_ color, int pattern)
{
    // An unknown pattern gives Qt::NoBrush, so the shape is not filled.
    const Qt::BrushStyle style = pattern == ZBP_DOTS       ? Qt::Dense6Pattern
                                 : pattern == ZBP_DIAGONAL ? Qt::BDiagPattern
                                 : pattern == ZBP_CROSS    ? Qt::DiagCrossPattern
                                                           : Qt::NoBrush;
    m_painter->setBrush(QBrush(ToQColor(color), style));
}

void ZkQtPainter::DrawLine(double x0, double y0, double x1, double y1) { m_painter->drawLine(QPointF(x0, y0), QPointF(x1, y1)); }

void ZkQtPainter::DrawPolyline(const std::vector<__zk_point_f64_>& points, bool closed)
{
    QPolygonF poly;
    for (const auto& p : points)
        poly << QPointF(p.x, p.y);
    // A closed polygon is filled with the current brush; an open polyline never is.
    if (closed)
        m_painter->drawPolygon(poly);
    else
        m_painter->drawPolyline(poly);
}

void ZkQtPainter::DrawRect(double l, double t, double r, double b) { m_painter->drawRect(QRectF(QPointF(l, t), QPointF(r, b))); }

void ZkQtPainter::DrawEllipse(double cx, double cy, double rx, double ry, double angleDeg)
{
    // save and restore keep the translation and rotation from affecting later calls.
    m_painter->save();
    m_painter->translate(cx, cy);
    m_painter->rotate(angleDeg);  // Qt turns from +x towards +y, as zkGetNormalAngle does
    m_painter->drawEllipse(QPointF(0, 0), rx, ry);
    m_painter->restore();
}

void ZkQtPainter::DrawArc(double cx, double cy, double r, double startDeg, double sweepDeg, bool pie)
{
    QPainterPath path;
    const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
    // QPainterPath angles run counter-clockwise on screen; ours run from +x towards +y
    if (pie)
        path.moveTo(cx, cy);
    else
        path.arcMoveTo(box, -startDeg);
    // Both angles are negated to convert directions. A startDeg of 90 becomes -90 in Qt, which
    // points down the screen, towards +y.
    path.arcTo(box, -startDeg, -sweepDeg);
    if (pie)
        path.closeSubpath();
    m_painter->drawPath(path);
}

void ZkQtPainter::DrawText(double x, double y, const std::string& text, __zk_rgba_ color, int pixelSize, int anchor)
{
    if (text.empty())
        return;
    // The anchor is mapped to screen pixels before the transform is dropped, so the text size does
    // not follow the zoom.
    const QPointF at = m_painter->transform().map(QPointF(x, y));
    m_painter->save();
    m_painter->resetTransform();
    QFont font = m_painter->font();
    font.setPixelSize(std::clamp(pixelSize, 6, 200));
    m_painter->setFont(font);
    m_painter->setPen(ToQColor(color));
    const QString q = QString::fromUtf8(text.c_str(), static_cast<int>(text.size()));
    const QFontMetricsF fm(font);
    QPointF base = at;
    // drawText places its point at the left end of the baseline. ZTA_TOPLEFT moves the text down
    // by the ascent, and ZTA_CENTER shifts it left by half its width and down by half the ascent.
    // Any other anchor draws at the baseline.
    if (anchor == ZTA_TOPLEFT)
        base.ry() += fm.ascent();
    else if (anchor == ZTA_CENTER)
        base += QPointF(-fm.horizontalAdvance(q) / 2.0, fm.ascent() / 2.0);
    m_painter->drawText(base, q);
    m_painter->restore();
}

void ZkQtPainter::DrawImage(ZkImage image, const __zk_rect& target)
{
    const QImage q = zkiAsQImage(image);
    if (q.isNull())
        return;
    // The target rectangle's edges are inclusive pixels, so 1 is added: left 0 and right 99 give a
    // width of 100.
    const QRectF dst(QPointF(target.left, target.top), QPointF(target.right + 1, target.bottom + 1));
    m_painter->drawImage(dst, q);
}

void ZkQtPainter::DrawHandle(double x, double y, __zk_rgba_ color)
{
    // The handle is a 6 by 6 screen-pixel square centred on the mapped point, the same size at
    // every zoom.
    const QPointF at = m_painter->transform().map(QPointF(x, y));
    m_painter->save();
    m_painter->resetTransform();
    m_painter->setPen(QPen(Qt::black, 1));
    m_painter->setBrush(ToQColor(color));
    m_painter->drawRect(QRectF(at.x() - 3, at.y() - 3, 6, 6));
    m_painter->restore();
}

// Gives canvas units per screen pixel: a scaleX of 4 gives 0.25. The 1e-6 floor avoids dividing by
// zero.
double ZkQtPainter::PixelSize() const { return 1.0 / std::max(m_layout.scaleX, 1e-6); }
