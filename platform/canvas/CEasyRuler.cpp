// The manual-measuring ruler: point collection, measures and drawing.
#include "CEasyRuler.h"
#include "CDelegate.h"
#include "CUnitExchange.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int PointsNeeded(int type)
{
    switch (type) {
    case 0:
    case 3:
    case 6: return 2;
    case 2:
    case 4: return 3;
    case 7:
    case 8: return 1;
    default: return 0;  // polyline and polygon end only by End
    }
}

}  // namespace

CEasyRuler::CEasyRuler() : CCaliber(-3)
{
    m_borderColor = {255, 0, 0, 0};
    m_bodyColor = {255, 0, 0, 160};
    m_fontSize = 16;
}

CUCObj* CEasyRuler::Clone(CDelegate* delegate) const { return FinishClone(new CEasyRuler(*this), delegate); }

void CEasyRuler::SetRulerType(int type)
{
    m_rulerType = type;
    Clear();
}

void CEasyRuler::Clear()
{
    m_points.clear();
    m_floating = false;
    m_drawing = false;
}

void CEasyRuler::Start(__zk_point_ point)
{
    m_points = {point};
    m_floating = false;
    m_drawing = true;
}

void CEasyRuler::Add(__zk_point_ point)
{
    if (!m_drawing || m_floating || m_points.size() >= 4096)
        return;
    m_points.push_back(point);
    m_floating = true;
}

void CEasyRuler::Try(__zk_point_ point)
{
    if (m_drawing && m_floating)
        m_points.back() = point;
}

void CEasyRuler::Accept(__zk_point_ point)
{
    if (m_drawing && m_floating) {
        m_points.back() = point;
        m_floating = false;
    }
}

void CEasyRuler::End(__zk_point_ point, int /*flag*/)
{
    Accept(point);
    m_drawing = false;
}

bool CEasyRuler::IsEnough() const
{
    const int need = PointsNeeded(m_rulerType);
    const int fixed = static_cast<int>(m_points.size()) - (m_floating ? 1 : 0);
    return need > 0 && fixed >= need;
}

__zk_point_ CEasyRuler::GetVertextAt(int index) const
{
    return index >= 0 && index < GetVertextCount() ? m_points[static_cast<std::size_t>(index)] : __zk_point_{};
}

__zk_rect CEasyRuler::GetRect() const
{
    if (m_points.empty())
        return {};
    const __zk_point_ a = m_points.front(), b = m_points.size() > 1 ? m_points[1] : a;
    return zkgNormalizeRect({a.x, a.y, b.x, b.y});
}

std::vector<__zk_point_f64_> CEasyRuler::CanvasPoints() const
{
    std::vector<__zk_point_f64_> out;
    const ZkgContext* ctx = m_delegate ? m_delegate->GetDC() : nullptr;
    for (const __zk_point_ p : m_points)
        out.push_back(ctx ? zkvWindowToCanvas(ctx->layout, p.x, p.y) : __zk_point_f64_{double(p.x), double(p.y)});
    return out;
}

double CEasyRuler::GetDistance(int pixels, int /*flag*/) const
{
    const std::vector<__zk_point_f64_> p = CanvasPoints();
    double length = 0.0;
    if (m_rulerType == 2 && p.size() >= 3) {
        const double a = zkGetNormalAngle(p[0].y - p[1].y, p[0].x - p[1].x, 1);
        const double b = zkGetNormalAngle(p[2].y - p[1].y, p[2].x - p[1].x, 1);
        const double d = std::fabs(a - b);
        return std::min(d, 360.0 - d);  // angles need no unit
    }
    if (m_rulerType == 3 && p.size() >= 2)
        length = M_PI * std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    else
        for (std::size_t i = 1; i < p.size(); ++i)
            length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    return pixels || !m_exchange ? length : m_exchange->GetRealVal(length, 1, 0);
}

double CEasyRuler::GetArea(int pixels) const
{
    const std::vector<__zk_point_f64_> p = CanvasPoints();
    double area = 0.0;
    if (m_rulerType == 3 && p.size() >= 2) {
        const double r = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) / 2.0;
        area = M_PI * r * r;
    } else if (m_rulerType == 6 && p.size() >= 2) {
        area = std::fabs((p[1].x - p[0].x) * (p[1].y - p[0].y));
    } else if (p.size() >= 3) {
        double twice = 0.0;
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            twice += p[j].x * p[i].y - p[i].x * p[j].y;
        area = std::fabs(twice) / 2.0;
    }
    return pixels || !m_exchange ? area : m_exchange->GetRealVal(area, 2, 0);
}

void CEasyRuler::BindUE(CUnitExchange* exchange, int use) { m_exchange = use ? exchange : nullptr; }

void CEasyRuler::Draw(ZkPainter& painter) const
{
    const std::vector<__zk_point_f64_> p = CanvasPoints();
    if (p.empty())
        return;
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    painter.SetBrush(FillColor(), m_rulerType == 3 || m_rulerType == 5 || m_rulerType == 6);
    if (m_rulerType == 3 && p.size() >= 2) {
        const double r = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) / 2.0;
        painter.DrawEllipse((p[0].x + p[1].x) / 2.0, (p[0].y + p[1].y) / 2.0, r, r, 0.0);
    } else if (m_rulerType == 6 && p.size() >= 2) {
        painter.DrawRect(std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                         std::max(p[0].y, p[1].y));
    } else {
        painter.DrawPolyline(p, m_rulerType == 5 && !m_drawing);
    }
    for (const __zk_point_f64_& q : p)
        painter.DrawHandle(q.x, q.y, m_borderColor);
    char text[64];
    const bool area = m_rulerType == 3 || m_rulerType == 5 || m_rulerType == 6;
    std::snprintf(text, sizeof text, "%.3f", area ? GetArea(0) : GetDistance(0, 0));
    painter.DrawText(p.back().x, p.back().y, text, m_textColor, m_fontSize, ZTA_BOTTOMLEFT);
}
