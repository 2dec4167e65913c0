// The colour objects vision tool, kind 359.
#pragma once

#include "CColorBlob.h"

/// Vision tool of kind 359 (colour objects). Thread: as `CUCObj`.
class CColorBlobKt final : public CColorBlob {
public:
    static constexpr int kKind = 359;
    CColorBlobKt() : CColorBlob(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CColorBlobKt(*this), delegate); }

private:
    CColorBlobKt(const CColorBlobKt& other) = default;
};
