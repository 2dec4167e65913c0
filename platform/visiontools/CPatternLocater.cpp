// Settings of the CPatternLocater tool base.
#include "CPatternLocater.h"

CPatternLocater::CPatternLocater(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddReal("angle_range", "角度范围", 0.0, 180.0, 15.0);
    m_params.AddFlag("subpixel", "亚像素", true);
}

__zk_point_f_ CPatternLocater::GetCenter(int /*mode*/) const
{
    if (m_found)
        return m_foundCenter;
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
    if (angle)
        *angle = m_found ? m_foundAngle : 0.0f;
}
