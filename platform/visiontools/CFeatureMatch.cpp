// Settings of the CFeatureMatch tool base.
#include "CFeatureMatch.h"

CFeatureMatch::CFeatureMatch(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddInt("classes", "类别数量", 1, 64, 2);
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.6);
}
