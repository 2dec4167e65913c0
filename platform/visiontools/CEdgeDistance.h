// The CEdgeDistance tool base: measures the distance between two edges across its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that measures the distance between two edges across its area; holds its settings. Thread:
/// as `CUCObj`.
class CEdgeDistance : public CVisionTool<CAreaCal> {
public:
    explicit CEdgeDistance(int subclassType);

protected:
    CEdgeDistance(const CEdgeDistance& other) = default;
};
