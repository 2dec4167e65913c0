// The edge locator (unturned gradient match) and the tracer, which looks near its last find first.
#include "CEdgeFit.h"

#include "MatchSupport.h"
#include "ShapeLearn.h"

#include <algorithm>
#include <cmath>

CEdgeFit::CEdgeFit(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddInt("threshold", "边缘阈值", 1, 255, 30);
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.6);
    // Subclass type 622 is the tracer: only it gets trace_range and the lost reading.
    if (subclassType == 622)
        m_params.AddInt("trace_range", "跟踪范围", 0, 1000, 50);
    m_result.Declare("score", ZRD_REAL);
    m_result.Declare("center", ZRD_POINT);
    if (subclassType == 622)
        m_result.Declare("lost", ZRD_INT);
}

int CEdgeFit::Learn(ZkImage image, const __zk_rect* rect)
{
    // A new pattern drops the remembered position, so the next trace searches the whole area.
    m_hasLast = false;
    return LearnPatternSlot(*this, image ? image : m_shot, rect, 0, &m_model);
}

bool CEdgeFit::Matcher()
{
    // Returns false when no matcher can be had from the model; InspectShot then reports
    // kToolNotLearned.
    return EnsureGradientMatcher(m_model, ParamValue("threshold", 30), &m_matcher, &m_matcherGeneration,
                                 &m_matcherContrast);
}

bool CEdgeFit::InspectShot(int* code)
{
    m_found.Clear();
    if (!m_shot) {
        *code = kToolNoImage;
        return false;
    }
    if (!Matcher()) {
        *code = kToolNotLearned;
        return false;
    }
    const double minScore = ParamValue("min_score", 0.6);
    const __zk_rect area = GetArea()->GetCurRect();
    // A score of -2 marks that no search has filled the hit yet.
    GradientHit hit{0, 0, 0, -2.0};
    bool lost = false;
    if (GetSubclassType() == 622 && m_hasLast) {
        const __zk_rect frame = GetClientRect();
        const int reach = ParamInt("trace_range", 50);
        // Window half-sizes are half the client rectangle plus trace_range: for example, a 100 by
        // 60 rectangle with reach 50 gives 100 and 80.
        const int hw = (frame.right - frame.left) / 2 + reach, hh = (frame.bottom - frame.top) / 2 + reach;
        const __zk_rect near{int(m_last.x) - hw, int(m_last.y) - hh, int(m_last.x) + hw, int(m_last.y) + hh};
        // The window is clipped to the area; an empty result counts as a miss.
        const __zk_rect clipped{std::max(near.left, area.left), std::max(near.top, area.top),
                                std::min(near.right, area.right), std::min(near.bottom, area.bottom)};
        if (clipped.right > clipped.left && clipped.bottom > clipped.top &&
            FindEdgesIn(*this, m_shot, clipped, m_matcher, 0.0, &hit) == kToolOk && hit.score >= minScore) {
            lost = false;
        } else {
            lost = true;
            // A miss resets the score so the whole area is searched below.
            hit.score = -2.0;
        }
    }
    // The whole area is searched when no trace was made or the trace found nothing good enough.
    if (hit.score < minScore) {
        if ((*code = FindEdgesIn(*this, m_shot, area, m_matcher, 0.0, &hit)) != kToolOk)
            return false;
    }
    const bool found = hit.score >= minScore;
    if (GetSubclassType() == 622) {
        // lost is 1 when the window missed, even if the full search then found the pattern, and
        // also when nothing was found at all.
        m_result.SetInt("lost", lost || !found ? 1 : 0);
        m_hasLast = found;
        if (found)
            m_last = {hit.x, hit.y};
    }
    // A score still below -1 means the search left no hit, so no readings are written.
    if (hit.score < -1.0)
        return false;
    m_result.SetReal("score", hit.score);
    m_result.SetPoints("center", {hit.x, hit.y});
    m_found.points = {{hit.x, hit.y}};
    // Readings are set even for a hit below min_score, but the tool then fails.
    return found;
}
