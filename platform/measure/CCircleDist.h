// The CCircleDist measuring element.
#pragma once

#include "CLineGauge.h"

/// (centre distance minus both radii).
class CCircleDist : public CLineGauge {
public:
    CCircleDist();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CCircleDist(const CCircleDist&) = default;
    void OnGeometryChanged() override;
};
