// The CLineDetect tool base: fits a line to the edge points across its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that fits a line to the edge points across its area; holds its settings. Thread: as
/// `CUCObj`.
class CLineDetect : public CVisionTool<CAreaCal> {
public:
    explicit CLineDetect(int subclassType);

protected:
    CLineDetect(const CLineDetect& other) = default;
};
