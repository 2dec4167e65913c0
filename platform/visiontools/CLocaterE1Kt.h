// The turned pattern locating vision tool, kind 620.
#pragma once

#include "CPixelMatchE1.h"

/// Vision tool of kind 620 (turned pattern locating). Thread: as `CUCObj`.
class CLocaterE1Kt final : public CPixelMatchE1 {
public:
    static constexpr int kKind = 620;
    CLocaterE1Kt() : CPixelMatchE1(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CLocaterE1Kt(*this), delegate); }

private:
    CLocaterE1Kt(const CLocaterE1Kt& other) = default;
};
