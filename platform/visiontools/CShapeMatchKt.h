// The contour matching vision tool, kind 618.
#pragma once

#include "CShapeMatch.h"

/// Vision tool of kind 618 (contour matching). Thread: as `CUCObj`.
class CShapeMatchKt final : public CShapeMatch {
public:
    static constexpr int kKind = 618;
    CShapeMatchKt() : CShapeMatch(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CShapeMatchKt(*this), delegate); }

private:
    CShapeMatchKt(const CShapeMatchKt& other) = default;
};
