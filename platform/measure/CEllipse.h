// The CEllipse measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1856: an ellipse (cx, cy, rx, ry, angle); reads "rx" and "ry".
class CEllipse : public CAreaGauge {
public:
    CEllipse();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CEllipse(const CEllipse&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
