// Settings of the CShapeMatch tool base.
#include "CShapeMatch.h"

CShapeMatch::CShapeMatch(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddReal("angle_range", "角度范围", 0.0, 180.0, 30.0);
    m_params.AddInt("contrast", "对比度", 1, 255, 30);
}
