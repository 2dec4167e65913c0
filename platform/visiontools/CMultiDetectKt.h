// The multi-state detection vision tool, kind 617.
#pragma once

#include "CMultiDetect.h"

/// Vision tool of kind 617 (multi-state detection). Thread: as `CUCObj`.
class CMultiDetectKt final : public CMultiDetect {
public:
    static constexpr int kKind = 617;
    CMultiDetectKt() : CMultiDetect(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CMultiDetectKt(*this), delegate); }

private:
    CMultiDetectKt(const CMultiDetectKt& other) = default;
};
