// The CFreePolygon measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1812: any polygon of three or more vertices.
class CFreePolygon : public CAreaGauge {
public:
    CFreePolygon();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CFreePolygon(const CFreePolygon&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
