// The CFeatureMatch tool base: sorts its pattern into taught feature classes.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"

/// Base of the tool that sorts its pattern into taught feature classes. Thread: as
/// `CUCObj`.
class CFeatureMatch : public CVisionTool<CMatchCal> {
public:
    explicit CFeatureMatch(int subclassType);
    int Learn(ZkImage image, const __zk_rect* rect) override;
    std::vector<LearnAction> LearnActions() const override { return AllLearnActions(); }

protected:
    CFeatureMatch(const CFeatureMatch& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CMatchCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
};
