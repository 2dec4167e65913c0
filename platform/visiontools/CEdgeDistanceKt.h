// The edge distance vision tool, kind 1382.
#pragma once

#include "CEdgeDistance.h"

/// Vision tool of kind 1382 (edge distance). Thread: as `CUCObj`.
class CEdgeDistanceKt final : public CEdgeDistance {
public:
    static constexpr int kKind = 1382;
    CEdgeDistanceKt() : CEdgeDistance(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CEdgeDistanceKt(*this), delegate); }

private:
    CEdgeDistanceKt(const CEdgeDistanceKt& other) = default;
};
