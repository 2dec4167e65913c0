// The CRectMv measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1802: a rectangle (left, top, right, bottom); reads "width" and "height" too.
class CRectMv : public CAreaGauge {
public:
    CRectMv();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CRectMv(const CRectMv&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
