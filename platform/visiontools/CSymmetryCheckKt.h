// The symmetry vision tool, kind 1389.
#pragma once

#include "CSymmetryCheck.h"

/// Vision tool of kind 1389 (symmetry). Thread: as `CUCObj`.
class CSymmetryCheckKt final : public CSymmetryCheck {
public:
    static constexpr int kKind = 1389;
    CSymmetryCheckKt() : CSymmetryCheck(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CSymmetryCheckKt(*this), delegate); }

private:
    CSymmetryCheckKt(const CSymmetryCheckKt& other) = default;
};
