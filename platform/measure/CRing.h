// The CRing measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1858: part of an annulus (cx, cy, inner r, outer r, start, end); reads "width" and "sweep".
class CRing : public CAreaGauge {
public:
    CRing();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CRing(const CRing&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
