// The contour defects vision tool, kind 360.
#pragma once

#include "CContourDefect.h"

/// Vision tool of kind 360 (contour defects). Thread: as `CUCObj`.
class CContourDefectKt final : public CContourDefect {
public:
    static constexpr int kKind = 360;
    CContourDefectKt() : CContourDefect(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CContourDefectKt(*this), delegate); }

private:
    CContourDefectKt(const CContourDefectKt& other) = default;
};
