// The CVertLine measuring element.
#pragma once

#include "CLineGauge.h"

/// 2308: a vertical segment; the second point keeps the first's x. Reads "length" (|dy|).
class CVertLine : public CLineGauge {
public:
    CVertLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CVertLine(const CVertLine&) = default;
    void OnGeometryChanged() override;
};
