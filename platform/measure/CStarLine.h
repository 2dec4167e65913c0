// The CStarLine measuring element.
#pragma once

#include "CLineGauge.h"

/// 2309: rays from a centre (point 0) to each further point; reads "length" per ray and "sum".
class CStarLine : public CLineGauge {
public:
    CStarLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CStarLine(const CStarLine&) = default;
    void OnGeometryChanged() override;
};
