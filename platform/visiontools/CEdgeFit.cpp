// Settings of the CEdgeFit tool base.
#include "CEdgeFit.h"

CEdgeFit::CEdgeFit(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.6);
    if (subclassType == 622)
        m_params.AddInt("trace_range", "跟踪范围", 0, 1000, 50);
}
