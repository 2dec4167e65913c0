// The CPerpdLine measuring element.
#pragma once

#include "CLineGauge.h"

/// to the line, and "foot", the foot of the perpendicular.
class CPerpdLine : public CLineGauge {
public:
    CPerpdLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CPerpdLine(const CPerpdLine&) = default;
    void OnGeometryChanged() override;
};
