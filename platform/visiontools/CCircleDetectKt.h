// The circle fitting vision tool, kind 1387.
#pragma once

#include "CCircleDetect.h"

/// Vision tool of kind 1387 (circle fitting). Thread: as `CUCObj`.
class CCircleDetectKt final : public CCircleDetect {
public:
    static constexpr int kKind = 1387;
    CCircleDetectKt() : CCircleDetect(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CCircleDetectKt(*this), delegate); }

private:
    CCircleDetectKt(const CCircleDetectKt& other) = default;
};
