// The object extraction vision tool, kind 358.
#pragma once

#include "CBlobExtractor.h"

/// Vision tool of kind 358 (object extraction). Thread: as `CUCObj`.
class CBlobExtractorKt final : public CBlobExtractor {
public:
    static constexpr int kKind = 358;
    CBlobExtractorKt() : CBlobExtractor(kKind) {}
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new CBlobExtractorKt(*this), delegate); }

private:
    CBlobExtractorKt(const CBlobExtractorKt& other) = default;
};
