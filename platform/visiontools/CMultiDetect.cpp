// The multi-state detector: correlation scores of every taught state, the leader by a margin wins.
#include "CMultiDetect.h"

#include <algorithm>

CMultiDetect::CMultiDetect(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddInt("states", "状态数量", 2, 32, 3);
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddReal("margin", "判别差值", 0.0, 1.0, 0.1);
    m_params.AddInt("teach_state", "学习状态", 1, 32, 1);
    DeclareStateReadings(&m_result);
}

int CMultiDetect::Learn(ZkImage image, const __zk_rect* rect)
{
    const int states = ParamInt("states", 3);
    // "teach_state" is clamped to "states" and counted from zero; "teach_state" 5 with "states" 3
    // teaches slot 2.
    const int slot = std::min(ParamInt("teach_state", 1), states) - 1;
    // The pattern list only grows, so patterns taught under a larger state count are kept when the
    // count is lowered.
    m_model.images.resize(std::size_t(std::max<std::size_t>(m_model.images.size(), std::size_t(states))));
    return LearnPatternSlot(*this, image ? image : m_shot, rect, std::size_t(slot), &m_model);
}

bool CMultiDetect::InspectShot(int* code)
{
    std::vector<double> scores;
    if ((*code = ScoreStates(*this, m_shot, m_model, &m_cache, &scores)) != kToolOk)
        return false;
    // Scores are cut to the current state count, so patterns left from a larger count take no part
    // in the decision.
    scores.resize(std::min(scores.size(), std::size_t(ParamInt("states", 3))));
    return DecideState(scores, ParamValue("min_score", 0.7), ParamValue("margin", 0.1), &m_result);
}
