// Settings of the CEdgeDistance tool base.
#include "CEdgeDistance.h"

CEdgeDistance::CEdgeDistance(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddChoice("polarity", "边缘极性", {"任意", "暗到亮", "亮到暗"}, 0);
    m_params.AddReal("min_distance", "最小距离", 0.0, 100000.0, 0.0);
    m_params.AddReal("max_distance", "最大距离", 0.0, 100000.0, 1000.0);
}
