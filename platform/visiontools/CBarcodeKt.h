// The one-dimensional codes vision tool, kind 1126.
#pragma once

#include "CBarcode.h"

/// Vision tool of kind 1126 (one-dimensional codes). Thread: as `CUCObj`.
class CBarcodeKt final : public CBarcode {
public:
    static constexpr int kKind = 1126;
    CBarcodeKt() : CBarcode(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CBarcodeKt(*this), delegate); }

private:
    CBarcodeKt(const CBarcodeKt& other) = default;
};
