// The CPixelMatch tool base: finds matches of a grey pattern in its search area.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"

#include <vector>

/// Base of the tool that finds matches of a grey pattern in its search area; holds its settings. Thread: as
/// `CUCObj`.
class CPixelMatch : public CVisionTool<CMatchCal> {
public:
    explicit CPixelMatch(int subclassType);
    /// One match: position relative to the tool rectangle and angle in degrees.
    struct MatchResult {
        float x = 0.0f;
        float y = 0.0f;
        float angle = 0.0f;
    };
    /// Matches of the last inspection; none until the matching algorithm runs.
    int GetResultCount() const { return static_cast<int>(m_matches.size()); }
    /// Match `index`, or a zero record when out of range.
    MatchResult GetMatchResult(int index) const;

protected:
    std::vector<MatchResult> m_matches;

    CPixelMatch(const CPixelMatch& other) = default;
};
