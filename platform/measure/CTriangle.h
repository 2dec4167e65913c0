// The CTriangle measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1807: any triangle (three vertices).
class CTriangle : public CAreaGauge {
public:
    CTriangle();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CTriangle(const CTriangle&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
