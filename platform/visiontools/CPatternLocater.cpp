// The pattern locator: one best correlation match, sub-pixel, within its angle range.
#include "CPatternLocater.h"

#include "ZkPainter.h"

#include <cmath>

CPatternLocater::CPatternLocater(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    if (subclassType != 620)  // the turned-pattern locator takes any angle
        m_params.AddReal("angle_range", "角度范围", 0.0, 180.0, 15.0);
    m_params.AddFlag("subpixel", "亚像素", true);
    m_result.Declare("score", ZRD_REAL);
    m_result.Declare("center", ZRD_POINT);
    m_result.Declare("rotation", ZRD_REAL);
}

// The find state is copied, but the pattern cache is not, so a copy starts with a fresh cache.
CPatternLocater::CPatternLocater(const CPatternLocater& other)
    : CVisionTool<CMatchCal>(other), m_found(other.m_found), m_foundCenter(other.m_foundCenter),
      m_foundAngle(other.m_foundAngle)
{
}

int CPatternLocater::Learn(ZkImage image, const __zk_rect* rect)
{
    // The locator keeps a single pattern, in slot 0.
    return LearnPatternSlot(*this, image ? image : m_shot, rect, 0, &m_model);
}

bool CPatternLocater::InspectShot(int* code)
{
    // The found flag is cleared first, so after a failed inspection GetCenter and
    // GetPatternFreedom fall back to the frame and angle 0.
    m_found = false;
    const double minScore = ParamValue("min_score", 0.7);
    // kind 620 turns freely; 616 keeps to its range
    const double range = GetSubclassType() == 620 ? 180.0 : ParamValue("angle_range", 15.0);
    std::vector<CorrelationHit> hits;
    *code = FindPattern(*this, m_shot, m_model, &m_cache, range, minScore, 1, ParamInt("subpixel", 1) != 0, &hits);
    // On an error code or no hit the readings are not written.
    if (*code != kToolOk || hits.empty())
        return false;
    const CorrelationHit& h = hits.front();
    m_found = true;
    m_foundCenter = {float(h.x), float(h.y)};
    m_foundAngle = float(h.angle);
    m_result.SetReal("score", h.score);
    m_result.SetPoints("center", {h.x, h.y});
    m_result.SetReal("rotation", h.angle);
    return true;
}

__zk_point_f_ CPatternLocater::GetCenter(int /*mode*/) const
{
    if (m_found)
        return m_foundCenter;
    // Without a find, the centre is the middle of the client rectangle; mode is ignored in both
    // cases.
    const __zk_rect r = GetClientRect();
    return {(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
}

void CPatternLocater::GetPatternFreedom(float* x, float* y, float* scale, float* angle) const
{
    const __zk_point_f_ c = GetCenter(1);
    if (x)
        *x = c.x;
    if (y)
        *y = c.y;
    if (scale)
        *scale = 1.0f;
    // Scale is always 1, and the angle is 0 when nothing was found.
    if (angle)
        *angle = m_found ? m_foundAngle : 0.0f;
}

void CPatternLocater::Draw(ZkPainter& painter) const
{
    CVisionTool<CMatchCal>::Draw(painter);
    if (!m_found)
        return;
    // The marker is a cross of two 24-pixel strokes through the found centre, one along the found
    // angle and one across it.
    const double a = m_foundAngle * M_PI / 180.0, len = 12.0;
    painter.SetPen(zkRgba(255, 0, 255), 1, 0);
    painter.DrawLine(m_foundCenter.x - len * std::cos(a), m_foundCenter.y - len * std::sin(a),
                     m_foundCenter.x + len * std::cos(a), m_foundCenter.y + len * std::sin(a));
    painter.DrawLine(m_foundCenter.x + len * std::sin(a), m_foundCenter.y - len * std::cos(a),
                     m_foundCenter.x - len * std::sin(a), m_foundCenter.y + len * std::cos(a));
}
