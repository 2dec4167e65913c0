// The CFreeLine measuring element.
#pragma once

#include "CLineGauge.h"

/// 2306: a segment (x0, y0, x1, y1); reads "length", "dx", "dy" and "angle".
class CFreeLine : public CLineGauge {
public:
    CFreeLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CFreeLine(const CFreeLine&) = default;
    void OnGeometryChanged() override;
};
