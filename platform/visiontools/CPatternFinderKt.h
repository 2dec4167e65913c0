// The pattern finding vision tool, kind 615.
#pragma once

#include "CPixelMatch.h"

/// Vision tool of kind 615 (pattern finding). Thread: as `CUCObj`.
class CPatternFinderKt final : public CPixelMatch {
public:
    static constexpr int kKind = 615;
    CPatternFinderKt() : CPixelMatch(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CPatternFinderKt(*this), delegate); }

private:
    CPatternFinderKt(const CPatternFinderKt& other) = default;
};
