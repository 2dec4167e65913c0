// The CPixelMatchE1 tool base: locates a turned pattern to sub-pixel accuracy.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"

/// Base of the tool that locates a turned pattern to sub-pixel accuracy; holds its settings. Thread: as
/// `CUCObj`.
class CPixelMatchE1 : public CVisionTool<CMatchCal> {
public:
    explicit CPixelMatchE1(int subclassType);

protected:
    CPixelMatchE1(const CPixelMatchE1& other) = default;
};
