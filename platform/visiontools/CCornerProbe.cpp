// Settings of the CCornerProbe tool base.
#include "CCornerProbe.h"

CCornerProbe::CCornerProbe(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddChoice("polarity", "边缘极性", {"任意", "暗到亮", "亮到暗"}, 0);
    m_params.AddInt("max_points", "最多点数", 1, 1000, 1);
}
