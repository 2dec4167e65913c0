// Settings of the CLineDetect tool base.
#include "CLineDetect.h"

CLineDetect::CLineDetect(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddChoice("polarity", "边缘极性", {"任意", "暗到亮", "亮到暗"}, 0);
    m_params.AddInt("samples", "采样数", 2, 1000, 20);
}
