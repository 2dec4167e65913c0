// The feature classes vision tool, kind 619.
#pragma once

#include "CFeatureMatch.h"

/// Vision tool of kind 619 (feature classes). Thread: as `CUCObj`.
class CFeatureMatchKt final : public CFeatureMatch {
public:
    static constexpr int kKind = 619;
    CFeatureMatchKt() : CFeatureMatch(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CFeatureMatchKt(*this), delegate); }

private:
    CFeatureMatchKt(const CFeatureMatchKt& other) = default;
};
