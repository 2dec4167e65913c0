// The CSymmetryCheck tool base: checks the symmetry of two edges about its centre line.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that checks the symmetry of two edges about its centre line; holds its settings. Thread:
/// as `CUCObj`.
class CSymmetryCheck : public CVisionTool<CAreaCal> {
public:
    explicit CSymmetryCheck(int subclassType);

protected:
    CSymmetryCheck(const CSymmetryCheck& other) = default;
};
