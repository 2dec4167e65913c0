// The edge locating vision tool, kind 621.
#pragma once

#include "CEdgeFit.h"

/// Vision tool of kind 621 (edge locating). Thread: as `CUCObj`.
class CEdgeFitKt final : public CEdgeFit {
public:
    static constexpr int kKind = 621;
    CEdgeFitKt() : CEdgeFit(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CEdgeFitKt(*this), delegate); }

private:
    CEdgeFitKt(const CEdgeFitKt& other) = default;
};
