// Settings of the CSymmetryCheck tool base.
#include "CSymmetryCheck.h"

CSymmetryCheck::CSymmetryCheck(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddReal("tolerance", "对称容差", 0.0, 10000.0, 2.0);
}
