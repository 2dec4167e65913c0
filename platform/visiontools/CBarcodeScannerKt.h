// The codes from an external scanner vision tool, kind 1128.
#pragma once

#include "CBarcodeScanner.h"

/// Vision tool of kind 1128 (codes from an external scanner). Thread: as `CUCObj`.
class CBarcodeScannerKt final : public CBarcodeScanner {
public:
    static constexpr int kKind = 1128;
    CBarcodeScannerKt() : CBarcodeScanner(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CBarcodeScannerKt(*this), delegate); }

private:
    CBarcodeScannerKt(const CBarcodeScannerKt& other) = default;
};
