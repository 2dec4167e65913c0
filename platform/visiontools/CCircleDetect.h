// The CCircleDetect tool base: fits a circle to the edge points in its ring.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that fits a circle to the edge points in its ring; holds its settings. Thread: as
/// `CUCObj`.
class CCircleDetect : public CVisionTool<CAreaCal> {
public:
    explicit CCircleDetect(int subclassType);

protected:
    CCircleDetect(const CCircleDetect& other) = default;
};
