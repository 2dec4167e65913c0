// The CRakeLine measuring element.
#pragma once

#include "CLineGauge.h"

/// 2310: a segment with teeth (x0, y0, x1, y1, teeth 2 to 100); reads "length" and "pitch".
class CRakeLine : public CLineGauge {
public:
    CRakeLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CRakeLine(const CRakeLine&) = default;
    void OnGeometryChanged() override;
};
