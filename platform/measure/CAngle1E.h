// The CAngle1E measuring element.
#pragma once

#include "CAngleGauge.h"

/// `zkGetNormalAngle`).
class CAngle1E : public CAngleGauge {
public:
    CAngle1E();
    CUCObj* Clone(CDelegate* delegate) const override;
    // Sets the single "angle" reading to the direction of the segment from point 0 to point 1.
    void CalcValue() override;

protected:
    CAngle1E(const CAngle1E&) = default;
};
