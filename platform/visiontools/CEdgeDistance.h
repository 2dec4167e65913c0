// The CEdgeDistance tool base: measures the distance between two edges across its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"

/// Base of the tool that measures the distance between two edges across its area. Thread:
/// as `CUCObj`.
class CEdgeDistance : public CVisionTool<CAreaCal> {
public:
    explicit CEdgeDistance(int subclassType);

protected:
    CEdgeDistance(const CEdgeDistance& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CAreaCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
};
