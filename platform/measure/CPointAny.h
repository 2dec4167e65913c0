// The CPointAny measuring element.
#pragma once

#include "CLineGauge.h"

/// 2317: a point (x, y); reads "x" and "y" in the unit.
class CPointAny : public CLineGauge {
public:
    CPointAny();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CPointAny(const CPointAny&) = default;
    void OnGeometryChanged() override;
};
