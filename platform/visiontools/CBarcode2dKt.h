// The two-dimensional codes vision tool, kind 1127.
#pragma once

#include "CBarcode.h"

/// Vision tool of kind 1127 (two-dimensional codes). Thread: as `CUCObj`.
class CBarcode2dKt final : public CBarcode {
public:
    static constexpr int kKind = 1127;
    CBarcode2dKt() : CBarcode(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CBarcode2dKt(*this), delegate); }

private:
    CBarcode2dKt(const CBarcode2dKt& other) = default;
};
