// The CShapeMatch tool base: matches a taught contour in its search area.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"
#include "GradientMatcher.h"

/// Base of the tool that matches a taught contour in its search area. Thread: as
/// `CUCObj`.
class CShapeMatch : public CVisionTool<CMatchCal> {
public:
    explicit CShapeMatch(int subclassType);
    int Learn(ZkImage image, const __zk_rect* rect) override;
    std::vector<LearnAction> LearnActions() const override { return AllLearnActions(); }

protected:
    CShapeMatch(const CShapeMatch& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CMatchCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
    GradientMatcher m_matcher;
    unsigned m_matcherGeneration = ~0u;
    double m_matcherContrast = -1.0;
    /// The matcher for the taught pattern, rebuilt when the model or the contrast changes.
    bool Matcher();
};
