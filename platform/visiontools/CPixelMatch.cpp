// The pattern finder: every correlation match above the score, best first.
#include "CPixelMatch.h"

CPixelMatch::CPixelMatch(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddInt("max_matches", "最多匹配数", 1, 100, 1);
    m_params.AddReal("angle_range", "角度范围", 0.0, 180.0, 0.0);
    m_result.Declare("count", ZRD_INT);
    m_result.Declare("score", ZRD_REAL, true);
    m_result.Declare("center", ZRD_POINT, true);
    m_result.Declare("rotation", ZRD_REAL, true);
}

// The match list is copied but the pattern cache is not, so a copy starts with a fresh cache.
CPixelMatch::CPixelMatch(const CPixelMatch& other) : CVisionTool<CMatchCal>(other), m_matches(other.m_matches) {}

int CPixelMatch::Learn(ZkImage image, const __zk_rect* rect)
{
    return LearnPatternSlot(*this, image ? image : m_shot, rect, 0, &m_model);
}

bool CPixelMatch::InspectShot(int* code)
{
    m_matches.clear();
    std::vector<CorrelationHit> hits;
    *code = FindPattern(*this, m_shot, m_model, &m_cache, ParamValue("angle_range"), ParamValue("min_score", 0.7),
                        ParamInt("max_matches", 1), true, &hits);
    if (*code != kToolOk)
        return false;
    // Stored matches are relative to the top-left of the frame and area together, while the
    // readings stay in image pixels; a hit at (150, 120) with that corner at (100, 100) is stored
    // as (50, 20).
    const __zk_rect r = GetCurRect();
    std::vector<double> scores, centres, turns;
    for (const CorrelationHit& h : hits) {
        m_matches.push_back({float(h.x - r.left), float(h.y - r.top), float(h.angle)});
        scores.push_back(h.score);
        centres.insert(centres.end(), {h.x, h.y});
        turns.push_back(h.angle);
    }
    m_result.SetInt("count", static_cast<int>(hits.size()));
    m_result.SetReals("score", scores);
    m_result.SetPoints("center", centres);
    m_result.SetReals("rotation", turns);
    // The shot passes when at least one match is found.
    return !hits.empty();
}

CPixelMatch::MatchResult CPixelMatch::GetMatchResult(int index) const
{
    // An index outside 0..GetResultCount()-1 returns a default MatchResult instead of reading the
    // list.
    if (index < 0 || index >= GetResultCount())
        return {};
    return m_matches[static_cast<std::size_t>(index)];
}
