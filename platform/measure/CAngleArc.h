// The CAngleArc measuring element.
#pragma once

#include "CAngleGauge.h"

/// 2389: an arc (cx, cy, r, start, end); reads "angle", its sweep.
class CAngleArc : public CAngleGauge {
public:
    CAngleArc();
    CUCObj* Clone(CDelegate* delegate) const override;
    void CalcValue() override;

protected:
    CAngleArc(const CAngleArc&) = default;
};
