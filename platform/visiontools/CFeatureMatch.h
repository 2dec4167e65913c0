// The CFeatureMatch tool base: sorts its pattern into taught feature classes.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"

/// Base of the tool that sorts its pattern into taught feature classes; holds its settings. Thread: as
/// `CUCObj`.
class CFeatureMatch : public CVisionTool<CMatchCal> {
public:
    explicit CFeatureMatch(int subclassType);

protected:
    CFeatureMatch(const CFeatureMatch& other) = default;
};
