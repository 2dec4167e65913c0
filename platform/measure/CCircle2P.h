// The CCircle2P measuring element.
#pragma once

#include "ZkPointCircleGauge.h"

/// 1854: the circle on two drawn points as the ends of a diameter.
class CCircle2P : public ZkPointCircleGauge {
public:
    CCircle2P();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CCircle2P(const CCircle2P&) = default;
    bool Fit() override;
};
