// The CLineDetect tool base: fits a line to the edge points across its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"

/// Base of the tool that fits a line to the edge points across its area. Thread: as
/// `CUCObj`.
class CLineDetect : public CVisionTool<CAreaCal> {
public:
    explicit CLineDetect(int subclassType);

protected:
    CLineDetect(const CLineDetect& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CAreaCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
};
