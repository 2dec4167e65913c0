// Pattern learning and search-area cuts of the correlation tools.
#include "MatchSupport.h"

#include "CMatchCal.h"
#include "ToolError.h"
#include "ToolPixels.h"
#include "ZkReadings.h"

// A null `rect` means the tool's client rect is used. Cuts under 8×8 return 0, which keeps
// patterns within CorrelationMatcher's minimum size.
int LearnPatternSlot(const CMatchCal& tool, ZkImage image, const __zk_rect* rect, std::size_t slot, ToolModel* model)
{
    cv::Mat gray;
    cv::Point origin;
    const __zk_rect frame = rect ? *rect : tool.GetClientRect();
    if (CutRect(image, frame, false, &gray, &origin) != kToolOk || gray.cols < 8 || gray.rows < 8)
        return 0;
    if (model->images.size() <= slot)
        model->images.resize(slot + 1);
    // clone gives the model its own pixels, independent of the image's buffer.
    model->images[slot] = gray.clone();
    model->Touch();
    return 1;
}

int CutSearchArea(const CMatchCal& tool, ZkImage shot, cv::Mat* gray, cv::Point* origin)
{
    return CutRect(shot, tool.GetArea()->GetCurRect(), true, gray, origin);
}

// Rebuilds when the model's generation, its address or its image count differs; the initial ~0u
// and null owner force the first build. Empty images give matchers without a pattern, so indices
// still match the slots. The returned reference stays valid until a later call rebuilds.
const std::vector<CorrelationMatcher>& PatternCache::For(const ToolModel& model)
{
    if (m_generation != model.Generation() || m_owner != &model ||
        m_matchers.size() != model.images.size()) {
        m_matchers.assign(model.images.size(), CorrelationMatcher());
        for (std::size_t i = 0; i < model.images.size(); ++i) {
            if (!model.images[i].empty())
                m_matchers[i].SetPattern(model.images[i]);
        }
        m_generation = model.Generation();
        m_owner = &model;
    }
    return m_matchers;
}

int FindPattern(const CMatchCal& tool, ZkImage shot, const ToolModel& model, PatternCache* cache, double angleRange,
                double minScore, int maxHits, bool subpixel, std::vector<CorrelationHit>* hits)
{
    hits->clear();
    cv::Mat search;
    cv::Point origin;
    if (const int code = CutSearchArea(tool, shot, &search, &origin); code != kToolOk)
        return code;
    // Only slot 0 is searched.
    const auto& matchers = cache->For(model);
    if (matchers.empty() || !matchers[0].HasPattern())
        return kToolNotLearned;
    *hits = matchers[0].Find(search, angleRange, minScore, maxHits, subpixel);
    // Search-area coordinates become image pixels.
    for (CorrelationHit& h : *hits) {
        h.x += origin.x;
        h.y += origin.y;
    }
    return kToolOk;
}

int ScoreStates(const CMatchCal& tool, ZkImage shot, const ToolModel& model, PatternCache* cache,
                std::vector<double>* scores)
{
    scores->clear();
    cv::Mat search;
    cv::Point origin;
    if (const int code = CutSearchArea(tool, shot, &search, &origin); code != kToolOk)
        return code;
    const auto& matchers = cache->For(model);
    bool any = false;
    for (const CorrelationMatcher& m : matchers) {
        // An untaught slot scores 0, so score indices stay aligned with the slots.
        scores->push_back(m.HasPattern() ? m.BestScore(search) : 0.0);
        any = any || m.HasPattern();
    }
    if (!any)
        scores->clear();
    return any ? kToolOk : kToolNotLearned;
}

void DeclareStateReadings(ZkReadings* result)
{
    result->Declare("state", ZRD_INT);
    result->Declare("score", ZRD_REAL);
    result->Declare("scores", ZRD_REAL, true);
}

// Tracks the top two scores; ties do not replace `first`, so the lower index wins and the lead is
// 0. Example: {0.9, 0.7, 0.85} with minScore 0.8 and margin 0.1 gives a lead of 0.05, so state −1
// with score 0.9. A single state skips the margin test; no states give state −1 and score 0.
bool DecideState(const std::vector<double>& scores, double minScore, double margin, ZkReadings* result)
{
    int best = -1;
    double first = -2.0, second = -2.0;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (scores[i] > first) {
            second = first;
            first = scores[i];
            best = int(i);
        } else if (scores[i] > second) {
            second = scores[i];
        }
    }
    const bool decided = best >= 0 && first >= minScore && (scores.size() < 2 || first - second >= margin);
    result->SetInt("state", decided ? best : -1);
    result->SetReal("score", best >= 0 ? first : 0.0);
    result->SetReals("scores", scores);
    return decided;
}
