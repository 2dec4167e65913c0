// The CEdgeFit tool base: locates its pattern by fitted edges; the tracing tool follows it.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"
#include "GradientMatcher.h"

/// Base of the tool that locates its pattern by fitted edges; the tracing tool follows it from frame to
/// frame. Thread: as `CUCObj`.
class CEdgeFit : public CVisionTool<CMatchCal> {
public:
    explicit CEdgeFit(int subclassType);
    int Learn(ZkImage image, const __zk_rect* rect) override;
    std::vector<LearnAction> LearnActions() const override { return AllLearnActions(); }

protected:
    CEdgeFit(const CEdgeFit& other) = default;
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
    bool m_hasLast = false;   ///< 622: where the last find was, searched first
    cv::Point2d m_last;
    /// The matcher for the taught pattern, rebuilt when the model or the contrast changes.
    bool Matcher();
};
