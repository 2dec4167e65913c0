// The CCircle measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1852: a circle (cx, cy, r, r); reads "radius" and "diameter".
class CCircle : public CAreaGauge {
public:
    CCircle();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CCircle(const CCircle&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
