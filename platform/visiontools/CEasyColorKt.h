// The colour recognition vision tool, kind 1894.
#pragma once

#include "CEasyColor.h"

/// Vision tool of kind 1894 (colour recognition). Thread: as `CUCObj`.
class CEasyColorKt final : public CEasyColor {
public:
    static constexpr int kKind = 1894;
    CEasyColorKt() : CEasyColor(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CEasyColorKt(*this), delegate); }

private:
    CEasyColorKt(const CEasyColorKt& other) = default;
};
