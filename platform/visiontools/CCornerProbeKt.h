// The edge points vision tool, kind 1385.
#pragma once

#include "CCornerProbe.h"

/// Vision tool of kind 1385 (edge points). Thread: as `CUCObj`.
class CCornerProbeKt final : public CCornerProbe {
public:
    static constexpr int kKind = 1385;
    CCornerProbeKt() : CCornerProbe(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CCornerProbeKt(*this), delegate); }

private:
    CCornerProbeKt(const CCornerProbeKt& other) = default;
};
