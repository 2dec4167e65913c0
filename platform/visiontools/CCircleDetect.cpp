// Settings of the CCircleDetect tool base.
#include "CCircleDetect.h"

CCircleDetect::CCircleDetect(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_ANNULUS)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddChoice("polarity", "边缘极性", {"任意", "暗到亮", "亮到暗"}, 0);
    m_params.AddReal("min_radius", "最小半径", 0.0, 100000.0, 5.0);
    m_params.AddReal("max_radius", "最大半径", 0.0, 100000.0, 10000.0);
}
