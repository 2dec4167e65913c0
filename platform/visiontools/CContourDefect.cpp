// Settings of the CContourDefect tool base.
#include "CContourDefect.h"

CContourDefect::CContourDefect(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "二值化阈值", 0, 255, 128);
    m_params.AddReal("max_defect", "最大缺陷", 0.0, 10000.0, 3.0);
}
