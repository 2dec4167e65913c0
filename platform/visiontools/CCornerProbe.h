// The CCornerProbe tool base: finds edge points in its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"

/// Base of the tool that finds edge points in its area. Thread: as `CUCObj`.
class CCornerProbe : public CVisionTool<CAreaCal> {
public:
    explicit CCornerProbe(int subclassType);

protected:
    CCornerProbe(const CCornerProbe& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CAreaCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
};
