// The figure the operator draws for a scale reference: a polyline or a polygon in canvas pixels.
#include "ScaleFigure.h"

#include <cmath>

void ScaleFigure::Start(__zk_point_f64_ point)
{
    // Start throws away any earlier figure and keeps only the click point. Nothing floats yet, so
    // Try does nothing until Add has appended a floating point.
    m_points.assign(1, point);
    m_floating = false;
    m_drawing = true;
}

void ScaleFigure::Add(__zk_point_f64_ point)
{
    if (!m_drawing)
        return;
    m_points.push_back(point);
    m_floating = true;
}

void ScaleFigure::Try(__zk_point_f64_ point)
{
    // Try moves only the floating last point, so mouse moves before Add or after Accept leave the
    // fixed points where they are.
    if (m_drawing && m_floating)
        m_points.back() = point;
}

void ScaleFigure::Accept(__zk_point_f64_ point)
{
    if (!m_drawing)
        return;
    // With a floating point, Accept pins it at the given spot; without one, it appends the spot as
    // a new fixed vertex.
    if (m_floating)
        m_points.back() = point;
    else
        m_points.push_back(point);
    m_floating = false;
}

void ScaleFigure::End(__zk_point_f64_ point)
{
    Accept(point);
    m_drawing = false;
}

double ScaleFigure::PixelLength() const
{
    double length = 0.0;
    for (std::size_t i = 1; i < m_points.size(); ++i)
        length += std::hypot(m_points[i].x - m_points[i - 1].x, m_points[i].y - m_points[i - 1].y);
    // The closing edge is added only from three points up; with two points it would retrace the
    // single segment and double the length.
    if (m_type == Polygon && m_points.size() > 2)
        length += std::hypot(m_points.front().x - m_points.back().x, m_points.front().y - m_points.back().y);
    return length;
}

double ScaleFigure::PixelArea() const
{
    if (m_points.size() < 3)
        return 0.0;
    double twice = 0.0;
    // Shoelace sum over every edge, the last wrapping to the first. For (0,0),(1,0),(1,1),(0,1),
    // twice is 2 and the area is 1; fabs makes either winding positive.
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const __zk_point_f64_& a = m_points[i];
        const __zk_point_f64_& b = m_points[(i + 1) % m_points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}
