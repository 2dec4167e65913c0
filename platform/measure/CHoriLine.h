// The CHoriLine measuring element.
#pragma once

#include "CLineGauge.h"

/// 2307: a horizontal segment; the second point keeps the first's y. Reads "length" (|dx|).
class CHoriLine : public CLineGauge {
public:
    CHoriLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Calculate() override;
    void Draw(ZkPainter& painter) const override;

protected:
    CHoriLine(const CHoriLine&) = default;
    void OnGeometryChanged() override;
};
