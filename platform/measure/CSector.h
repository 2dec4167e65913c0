// The CSector measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1855: a sector (cx, cy, r, start, end); reads "radius" and "sweep".
class CSector : public CAreaGauge {
public:
    CSector();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CSector(const CSector&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
