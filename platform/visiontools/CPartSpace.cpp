// Settings of the CPartSpace tool base.
#include "CPartSpace.h"

CPartSpace::CPartSpace(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddReal("min_width", "最小宽度", 0.0, 100000.0, 0.0);
    m_params.AddReal("max_width", "最大宽度", 0.0, 100000.0, 1000.0);
    m_params.AddInt("parts", "部件数量", 1, 1000, 1);
}
