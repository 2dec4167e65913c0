// Settings of the CPixelMatchE1 tool base.
#include "CPixelMatchE1.h"

CPixelMatchE1::CPixelMatchE1(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddReal("angle_range", "角度范围", 0.0, 180.0, 180.0);
    m_params.AddFlag("subpixel", "亚像素", true);
}
