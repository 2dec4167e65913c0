// Settings of the CMultiDetect tool base.
#include "CMultiDetect.h"

CMultiDetect::CMultiDetect(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddInt("states", "状态数量", 2, 32, 3);
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
}
