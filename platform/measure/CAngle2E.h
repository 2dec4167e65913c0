// The CAngle2E measuring element.
#pragma once

#include "CAngleGauge.h"

/// 2387: two segments (points 0-1 and 2-3); reads "angle" between their directions (0 to 180).
class CAngle2E : public CAngleGauge {
public:
    CAngle2E();
    CUCObj* Clone(CDelegate* delegate) const override;
    void CalcValue() override;

protected:
    CAngle2E(const CAngle2E&) = default;
};
