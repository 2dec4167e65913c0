// The CContourDefect tool base: finds defects on the contour of the object in its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"

/// Base of the tool that finds defects on the contour of the object in its area. Thread:
/// as `CUCObj`.
class CContourDefect : public CVisionTool<CAreaCal> {
public:
    explicit CContourDefect(int subclassType);
    int Learn(ZkImage image, const __zk_rect* rect) override;
    std::vector<LearnAction> LearnActions() const override { return AllLearnActions(); }

protected:
    CContourDefect(const CContourDefect& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CAreaCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
};
