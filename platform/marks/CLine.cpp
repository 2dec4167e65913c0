// The line mark: end points, end marks, geometry and body.
#include "CLine.h"
#include "BodyReadRules.h"
#include "MarkStream.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

using marks_detail::IoColor;
using marks_detail::IoInt;

namespace {

// Draws two strokes, ten pixel sizes long, from tip, each 0.4 radians off the direction toward
// from. For example, tip (0,0) and from (10,0) give strokes pointing back along the line.
void Arrow(ZkPainter& painter, __zk_point_ tip, __zk_point_ from)
{
    const double a = std::atan2(double(from.y - tip.y), double(from.x - tip.x));
    const double len = 10.0 * painter.PixelSize();
    for (double side : {-0.4, 0.4})
        painter.DrawLine(tip.x, tip.y, tip.x + len * std::cos(a + side), tip.y + len * std::sin(a + side));
}

}  // namespace

CLine::CLine() : CIndicater(-4085)
{
    m_bodyColor = {255, 255, 0, 0};
    // Brings m_rect in line with the default end points (0,0) and (100,0).
    SyncRect();
}

CUCObj* CLine::Clone(CDelegate* d) const { return FinishClone(new CLine(*this), d); }

void CLine::SyncRect() { m_rect = zkgNormalizeRect({m_p0.x, m_p0.y, m_p1.x, m_p1.y}); }

void CLine::SetClientRect(int x, int y, int width, int height)
{
    // Example: x 10, y 20, width 50 and height 30 give a line from (10,35) to (60,35). A width
    // below 1 still leaves a line one unit long.
    const int my = y + std::max(height, 0) / 2;
    m_p0 = {x, my};
    m_p1 = {x + std::max(width, 1), my};
    SyncRect();
}

void CLine::SetEndPoint(int index, int x, int y)
{
    (index == 0 ? m_p0 : m_p1) = {BodyReadRules::AddCoordinates(x, 0), BodyReadRules::AddCoordinates(y, 0)};
    SyncRect();
}

void CLine::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_bodyColor, m_lineWidth, m_lineType);
    painter.DrawLine(m_p0.x, m_p0.y, m_p1.x, m_p1.y);
    // End marks always use a solid pen, whatever the line type.
    painter.SetPen(m_bodyColor, m_lineWidth, ZLT_SOLID);
    if (m_endMarks & 1)
        Arrow(painter, m_p0, m_p1);
    if (m_endMarks & 2)
        Arrow(painter, m_p1, m_p0);
}

int CLine::HitTest(__zk_point_f64_ p, double margin) const
{
    // Handles are tested first, so a point near an end returns 1 or 2 before the segment test
    // runs.
    for (int i = 0; i < 2; ++i) {
        const __zk_point_f64_ h = GetHandlePos(i);
        if (std::fabs(h.x - p.x) <= margin && std::fabs(h.y - p.y) <= margin)
            return i + 1;
    }
    const double lx = m_p1.x - m_p0.x, ly = m_p1.y - m_p0.y, len2 = lx * lx + ly * ly;
    // t projects p onto the segment, clamped to its ends; a zero-length line measures from p0.
    // Example: (0,0)-(10,0), p (5,3), margin 2 and width 1 give t 0.5 and distance 3, so the
    // answer is -1.
    const double t = len2 > 0 ? std::clamp(((p.x - m_p0.x) * lx + (p.y - m_p0.y) * ly) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(m_p0.x + t * lx - p.x, m_p0.y + t * ly - p.y) <= std::max(margin, m_lineWidth / 2.0) ? 0 : -1;
}

__zk_point_f64_ CLine::GetHandlePos(int index) const
{
    const __zk_point_ p = index == 0 ? m_p0 : m_p1;
    return {double(p.x), double(p.y)};
}

void CLine::MoveHandle(int index, __zk_point_f64_ point)
{
    SetEndPoint(index, BodyReadRules::RoundToCanvasInt(point.x), BodyReadRules::RoundToCanvasInt(point.y));
}

int CLine::SerializeBody(ZkStream* stream, int read)
{
    if (!CIndicater::SerializeBody(stream, read))
        return 0;
    for (int* v : {&m_p0.x, &m_p0.y, &m_p1.x, &m_p1.y}) {
        // Reads go through BodyReadRules::ReadCoordinate; writes store the plain ints.
        if (!(read ? BodyReadRules::ReadCoordinate(stream, v) : IoInt(stream, read, v)))
            return 0;
    }
    if (!IoInt(stream, read, &m_endMarks))
        return 0;
    // A stored mark value out of range, such as 7, becomes 0.
    SetEndMarks(m_endMarks);
    SyncRect();
    return 1;
}

void CLine::SaveGeometry(std::vector<double>* out) const
{
    out->insert(out->end(), {double(m_p0.x), double(m_p0.y), double(m_p1.x), double(m_p1.y)});
}

void CLine::RestoreGeometry(const std::vector<double>& in, std::size_t* pos)
{
    // With fewer than four values left, nothing changes and pos is not advanced.
    if (in.size() < *pos + 4)
        return;
    m_p0 = {BodyReadRules::RoundToCanvasInt(in[*pos]), BodyReadRules::RoundToCanvasInt(in[*pos + 1])};
    m_p1 = {BodyReadRules::RoundToCanvasInt(in[*pos + 2]), BodyReadRules::RoundToCanvasInt(in[*pos + 3])};
    *pos += 4;
    SyncRect();
}

void CLine::TranslateGeometry(double dx, double dy)
{
    // The delta is rounded once, and the same rounded amount moves both points.
    const int ix = BodyReadRules::RoundToCanvasInt(dx), iy = BodyReadRules::RoundToCanvasInt(dy);
    m_p0 = {BodyReadRules::AddCoordinates(m_p0.x, ix), BodyReadRules::AddCoordinates(m_p0.y, iy)};
    m_p1 = {BodyReadRules::AddCoordinates(m_p1.x, ix), BodyReadRules::AddCoordinates(m_p1.y, iy)};
    SyncRect();
}

void CLine::RotateGeometry(double cx, double cy, double angleDeg)
{
    const double a = angleDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (__zk_point_* p : {&m_p0, &m_p1}) {
        // Each point is rotated about (cx, cy), clamped, then rounded. For example, 90 degrees
        // about (0,0) takes (100,0) to (0,100).
        const double x = p->x - cx, y = p->y - cy;
        *p = {BodyReadRules::RoundToCanvasInt(BodyReadRules::ClampCoordinate(cx + x * c - y * s)),
              BodyReadRules::RoundToCanvasInt(BodyReadRules::ClampCoordinate(cy + x * s + y * c))};
    }
    SyncRect();
}
