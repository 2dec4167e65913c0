// The pattern locating vision tool, kind 616.
#pragma once

#include "CPatternLocater.h"

/// Vision tool of kind 616 (pattern locating). Thread: as `CUCObj`.
class CPatternLocaterKt final : public CPatternLocater {
public:
    static constexpr int kKind = 616;
    CPatternLocaterKt() : CPatternLocater(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CPatternLocaterKt(*this), delegate); }

private:
    CPatternLocaterKt(const CPatternLocaterKt& other) = default;
};
