// The CPixelMatch tool base: finds matches of a grey pattern in its search area.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"
#include "MatchSupport.h"

#include <vector>

/// Base of the tool that finds up to `max_matches` matches of a taught grey pattern in its search
/// area; readings count, score[], center[] (image pixels), rotation[]. Thread: as `CUCObj`.
class CPixelMatch : public CVisionTool<CMatchCal> {
public:
    explicit CPixelMatch(int subclassType);
    /// One match: position relative to the top left of `GetCurRect` and angle in degrees.
    struct MatchResult {
        float x = 0.0f;
        float y = 0.0f;
        float angle = 0.0f;
    };
    /// Matches of the last inspection, best first.
    int GetResultCount() const { return static_cast<int>(m_matches.size()); }
    /// Match `index`, or a zero record when out of range.
    MatchResult GetMatchResult(int index) const;
    int Learn(ZkImage image, const __zk_rect* rect) override;
    std::vector<LearnAction> LearnActions() const override { return AllLearnActions(); }

protected:
    CPixelMatch(const CPixelMatch& other);
    bool InspectShot(int* code) override;

    std::vector<MatchResult> m_matches;
    PatternCache m_cache;
};
