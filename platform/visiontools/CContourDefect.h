// The CContourDefect tool base: finds defects on the contour of the object in its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that finds defects on the contour of the object in its area; holds its settings. Thread:
/// as `CUCObj`.
class CContourDefect : public CVisionTool<CAreaCal> {
public:
    explicit CContourDefect(int subclassType);

protected:
    CContourDefect(const CContourDefect& other) = default;
};
