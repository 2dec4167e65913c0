// The CCircle3P measuring element.
#pragma once

#include "ZkPointCircleGauge.h"

/// 1853: the circle through three drawn points (collinear points keep the previous circle).
class CCircle3P : public ZkPointCircleGauge {
public:
    CCircle3P();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CCircle3P(const CCircle3P&) = default;
    bool Fit() override;
};
