// Settings of the CEasyColor tool base.
#include "CEasyColor.h"

CEasyColor::CEasyColor(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("colors", "颜色数量", 1, 16, 1);
    m_params.AddInt("tolerance", "颜色容差", 0, 255, 30);
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
}
