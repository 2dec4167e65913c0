// The contour matcher: taught edges found by gradient direction within the angle range.
#include "CShapeMatch.h"

#include "MatchSupport.h"
#include "ShapeLearn.h"

CShapeMatch::CShapeMatch(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddReal("angle_range", "角度范围", 0.0, 180.0, 30.0);
    m_params.AddInt("contrast", "对比度", 1, 255, 30);
    m_result.Declare("score", ZRD_REAL);
    m_result.Declare("center", ZRD_POINT);
    m_result.Declare("rotation", ZRD_REAL);
}

int CShapeMatch::Learn(ZkImage image, const __zk_rect* rect)
{
    // A null image falls back to the tool's last shot; the taught pattern is stored in m_model at
    // slot 0.
    return LearnPatternSlot(*this, image ? image : m_shot, rect, 0, &m_model);
}

bool CShapeMatch::Matcher()
{
    // The stored generation and contrast let the matcher be reused between shots until the model
    // or the contrast setting differs from what it was built with.
    return EnsureGradientMatcher(m_model, ParamValue("contrast", 30), &m_matcher, &m_matcherGeneration,
                                 &m_matcherContrast);
}

bool CShapeMatch::InspectShot(int* code)
{
    // Cleared before any early return, so a failed run draws no point left over from the previous
    // shot.
    m_found.Clear();
    if (!m_shot) {
        *code = kToolNoImage;
        return false;
    }
    if (!Matcher()) {
        *code = kToolNotLearned;
        return false;
    }
    GradientHit hit;
    // A nonzero code from the search is the run's error, and Inspect then zeroes every reading.
    if ((*code = FindEdgesIn(*this, m_shot, GetArea()->GetCurRect(), m_matcher, ParamValue("angle_range", 30), &hit)))
        return false;
    // A score below -1 means no match: the run fails with code kToolOk and the readings stay
    // zeroed.
    if (hit.score < -1.0)
        return false;
    m_result.SetReal("score", hit.score);
    m_result.SetPoints("center", {hit.x, hit.y});
    m_result.SetReal("rotation", hit.angle);
    m_found.points = {{hit.x, hit.y}};
    // Readings are filled before this test, so a weak match (say 0.65 against the default 0.7)
    // fails but still shows its score and centre.
    return hit.score >= ParamValue("min_score", 0.7);
}
