// The CMultiDetect tool base: decides which of several taught states its pattern shows.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"
#include "MatchSupport.h"

/// Base of the tool that decides which of several taught states its search area shows: each state's
/// pattern is taught from the frame (setting "teach_state" picks the state) and scored by
/// correlation; readings state (-1 undecided), score, scores[]. Thread: as `CUCObj`.
class CMultiDetect : public CVisionTool<CMatchCal> {
public:
    explicit CMultiDetect(int subclassType);
    /// Teaches the state chosen by "teach_state" from the frame.
    int Learn(ZkImage image, const __zk_rect* rect) override;
    std::vector<LearnAction> LearnActions() const override { return AllLearnActions(); }

protected:
    CMultiDetect(const CMultiDetect& other) : CVisionTool<CMatchCal>(other) {}
    bool InspectShot(int* code) override;

private:
    PatternCache m_cache;
};
