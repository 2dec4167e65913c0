// The CArcLine measuring element.
#pragma once

#include "CLineGauge.h"

/// 2315: an arc (cx, cy, r, start, end degrees); reads "length" (arc), "radius", "chord", "sweep".
class CArcLine : public CLineGauge {
public:
    CArcLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CArcLine(const CArcLine&) = default;
    void OnGeometryChanged() override;
};
