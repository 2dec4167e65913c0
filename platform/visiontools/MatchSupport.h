// What the correlation tools share: learning patterns from the frame and cutting the search area.
#pragma once

#include "CorrelationMatcher.h"
#include "ToolModel.h"
#include "ZkImage.h"
#include "ZkTypes.h"

#include <vector>

class CMatchCal;
class ZkReadings;

/// Copies the grey pixels under the tool's pattern frame (or `rect`) of `image` into model image
/// `slot` (grown as needed). 1 on success, 0 without an image or with the frame outside it.
int LearnPatternSlot(const CMatchCal& tool, ZkImage image, const __zk_rect* rect, std::size_t slot, ToolModel* model);

/// The grey search area of a matching tool, clipped to the shot; 0, -1 or -2 as `CutRect`.
int CutSearchArea(const CMatchCal& tool, ZkImage shot, cv::Mat* gray, cv::Point* origin);

/// Matchers over the model's images, rebuilt when the model changes.
class PatternCache {
public:
    const std::vector<CorrelationMatcher>& For(const ToolModel& model);

private:
    std::vector<CorrelationMatcher> m_matchers;
    unsigned m_generation = ~0u;
    const ToolModel* m_owner = nullptr;
};

/// Searches the tool's area for model pattern 0: 0 with `*hits` (possibly empty), or -1, -2, -3.
/// Hit centres are in image pixels.
int FindPattern(const CMatchCal& tool, ZkImage shot, const ToolModel& model, PatternCache* cache, double angleRange,
                double minScore, int maxHits, bool subpixel, std::vector<CorrelationHit>* hits);
/// The unturned best score of every taught state in the tool's area: 0, or -1, -2, -3.
int ScoreStates(const CMatchCal& tool, ZkImage shot, const ToolModel& model, PatternCache* cache,
                std::vector<double>* scores);

/// Fills the state readings (state, score, scores) from the states' scores: the best state wins
/// when it reaches `minScore` and leads the next by `margin`; otherwise state -1. Returns the pass.
bool DecideState(const std::vector<double>& scores, double minScore, double margin, ZkReadings* result);
/// Declares the state readings in their order.
void DeclareStateReadings(ZkReadings* result);
