// The CCoCircle measuring element.
#pragma once

#include "CLineGauge.h"

/// 2314: two circles about one centre (cx, cy, r1, r2); reads "length" (r2 - r1), "d1", "d2".
class CCoCircle : public CLineGauge {
public:
    CCoCircle();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CCoCircle(const CCoCircle&) = default;
    void OnGeometryChanged() override;
};
