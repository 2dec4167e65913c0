// The CAngleAny measuring element.
#pragma once

#include "CAngleGauge.h"

/// 2386: three points, the second the apex; reads "angle" (0 to 180 degrees).
class CAngleAny : public CAngleGauge {
public:
    CAngleAny();
    CUCObj* Clone(CDelegate* delegate) const override;
    void CalcValue() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CAngleAny(const CAngleAny&) = default;
};
