// The CAnnulus measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1857: an annulus (cx, cy, inner r, outer r); reads "width", "inner" and "outer".
class CAnnulus : public CAreaGauge {
public:
    CAnnulus();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CAnnulus(const CAnnulus&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
