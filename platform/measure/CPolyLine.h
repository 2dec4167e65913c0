// The CPolyLine measuring element.
#pragma once

#include "CLineGauge.h"

/// 2311: a polyline; reads "length" (total) and "segments".
class CPolyLine : public CLineGauge {
public:
    CPolyLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CPolyLine(const CPolyLine&) = default;
    void OnGeometryChanged() override;
};
