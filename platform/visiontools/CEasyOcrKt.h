// The character reading vision tool, kind 870.
#pragma once

#include "CEasyOcr.h"

/// Vision tool of kind 870 (character reading). Thread: as `CUCObj`.
class CEasyOcrKt final : public CEasyOcr {
public:
    static constexpr int kKind = 870;
    CEasyOcrKt() : CEasyOcr(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CEasyOcrKt(*this), delegate); }

private:
    CEasyOcrKt(const CEasyOcrKt& other) = default;
};
