// The CEasyColor tool base: tells the colour of its area against taught colours.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"

/// Base of the tool that tells the colour of its area against taught colours. Thread: as
/// `CUCObj`.
class CEasyColor : public CVisionTool<CAreaCal> {
public:
    explicit CEasyColor(int subclassType);
    int Learn(ZkImage image, const __zk_rect* rect) override;
    std::vector<LearnAction> LearnActions() const override { return AllLearnActions(); }

protected:
    CEasyColor(const CEasyColor& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CAreaCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
};
