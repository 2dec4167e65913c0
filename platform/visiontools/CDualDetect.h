// The CDualDetect tool base: decides which of two taught states its pattern shows.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"

/// Base of the tool that decides which of two taught states its pattern shows; holds its settings. Thread: as
/// `CUCObj`.
class CDualDetect : public CVisionTool<CMatchCal> {
public:
    explicit CDualDetect(int subclassType);

protected:
    CDualDetect(const CDualDetect& other) = default;
};
