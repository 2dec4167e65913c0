// The CMultiDetect tool base: decides which of several taught states its pattern shows.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"

/// Base of the tool that decides which of several taught states its pattern shows; holds its settings.
/// Thread: as `CUCObj`.
class CMultiDetect : public CVisionTool<CMatchCal> {
public:
    explicit CMultiDetect(int subclassType);

protected:
    CMultiDetect(const CMultiDetect& other) = default;
};
