// The CRectAny measuring element.
#pragma once

#include "CAreaGauge.h"

/// 1808: a turned rectangle: vertices 0 and 1 fix one side, vertex 2 the other side's length; reads "width" and "height".
class CRectAny : public CAreaGauge {
public:
    CRectAny();
    CUCObj* Clone(CDelegate* delegate) const override;

protected:
    CRectAny(const CRectAny&) = default;
    void AddReadings() override;
    void OnGeometryChanged() override;
};
