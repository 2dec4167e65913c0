// The CCircleDetect tool base: fits a circle to the edge points in its ring.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"
#include "FoundGeometry.h"

/// Base of the tool that fits a circle to the edge points in its ring. Thread: as
/// `CUCObj`.
class CCircleDetect : public CVisionTool<CAreaCal> {
public:
    explicit CCircleDetect(int subclassType);

protected:
    CCircleDetect(const CCircleDetect& other) = default;
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override
    {
        CVisionTool<CAreaCal>::Draw(painter);
        m_found.Draw(painter);
    }

    FoundGeometry m_found;
};
