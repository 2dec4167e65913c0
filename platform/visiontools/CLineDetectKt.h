// The line fitting vision tool, kind 1386.
#pragma once

#include "CLineDetect.h"

/// Vision tool of kind 1386 (line fitting). Thread: as `CUCObj`.
class CLineDetectKt final : public CLineDetect {
public:
    static constexpr int kKind = 1386;
    CLineDetectKt() : CLineDetect(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CLineDetectKt(*this), delegate); }

private:
    CLineDetectKt(const CLineDetectKt& other) = default;
};
