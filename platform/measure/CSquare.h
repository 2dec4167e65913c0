// The CSquare measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1803: a square: the rectangle keeps equal sides (the longer one); reads "side".
class CSquare : public CAreaGauge {
public:
    CSquare();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CSquare(const CSquare&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
