// The two-state detector: correlation scores of both taught states, the leader by a margin wins.
#include "CDualDetect.h"

CDualDetect::CDualDetect(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddReal("margin", "判别差值", 0.0, 1.0, 0.1);
    m_params.AddChoice("teach_state", "学习状态", {"状态1", "状态2"}, 0);
    DeclareStateReadings(&m_result);
}

int CDualDetect::Learn(ZkImage image, const __zk_rect* rect)
{
    // Two image slots, one per state; resizing keeps a state already taught while the other is
    // taught.
    m_model.images.resize(2);
    // teach_state picks the slot: 0 for the first state, 1 for the second.
    return LearnPatternSlot(*this, image ? image : m_shot, rect, std::size_t(ParamInt("teach_state")), &m_model);
}

bool CDualDetect::InspectShot(int* code)
{
    std::vector<double> scores;
    if ((*code = ScoreStates(*this, m_shot, m_model, &m_cache, &scores)) != kToolOk)
        return false;
    // Pass or fail is decided by DecideState from the scores and the min_score and margin
    // settings.
    return DecideState(scores, ParamValue("min_score", 0.7), ParamValue("margin", 0.1), &m_result);
}
