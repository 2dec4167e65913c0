// Settings of the CPixelMatch tool base.
#include "CPixelMatch.h"

CPixelMatch::CPixelMatch(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddInt("max_matches", "最多匹配数", 1, 100, 1);
    m_params.AddReal("angle_range", "角度范围", 0.0, 180.0, 0.0);
}

CPixelMatch::MatchResult CPixelMatch::GetMatchResult(int index) const
{
    if (index < 0 || index >= GetResultCount())
        return {};
    return m_matches[static_cast<std::size_t>(index)];
}
