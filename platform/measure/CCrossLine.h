// The CCrossLine measuring element.
#pragma once

#include "CLineGauge.h"

/// "angle" between them; no "cross" when parallel.
class CCrossLine : public CLineGauge {
public:
    CCrossLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CCrossLine(const CCrossLine&) = default;
    void OnGeometryChanged() override;
};
