// The CCornerProbe tool base: finds edge points in its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that finds edge points in its area; holds its settings. Thread: as `CUCObj`.
class CCornerProbe : public CVisionTool<CAreaCal> {
public:
    explicit CCornerProbe(int subclassType);

protected:
    CCornerProbe(const CCornerProbe& other) = default;
};
