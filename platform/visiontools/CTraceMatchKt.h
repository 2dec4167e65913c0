// The tracing vision tool, kind 622.
#pragma once

#include "CEdgeFit.h"

/// Vision tool of kind 622 (tracing). Thread: as `CUCObj`.
class CTraceMatchKt final : public CEdgeFit {
public:
    static constexpr int kKind = 622;
    CTraceMatchKt() : CEdgeFit(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CTraceMatchKt(*this), delegate); }

private:
    CTraceMatchKt(const CTraceMatchKt& other) = default;
};
