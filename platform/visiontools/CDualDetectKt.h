// The two-state detection vision tool, kind 614.
#pragma once

#include "CDualDetect.h"

/// Vision tool of kind 614 (two-state detection). Thread: as `CUCObj`.
class CDualDetectKt final : public CDualDetect {
public:
    static constexpr int kKind = 614;
    CDualDetectKt() : CDualDetect(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CDualDetectKt(*this), delegate); }

private:
    CDualDetectKt(const CDualDetectKt& other) = default;
};
