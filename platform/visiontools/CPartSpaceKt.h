// The widths and spaces vision tool, kind 1388.
#pragma once

#include "CPartSpace.h"

/// Vision tool of kind 1388 (widths and spaces). Thread: as `CUCObj`.
class CPartSpaceKt final : public CPartSpace {
public:
    static constexpr int kKind = 1388;
    CPartSpaceKt() : CPartSpace(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CPartSpaceKt(*this), delegate); }

private:
    CPartSpaceKt(const CPartSpaceKt& other) = default;
};
