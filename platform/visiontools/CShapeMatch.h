// The CShapeMatch tool base: matches a taught contour in its search area.
#pragma once

#include "CMatchCal.h"
#include "CVisionTool.h"

/// Base of the tool that matches a taught contour in its search area; holds its settings. Thread: as
/// `CUCObj`.
class CShapeMatch : public CVisionTool<CMatchCal> {
public:
    explicit CShapeMatch(int subclassType);

protected:
    CShapeMatch(const CShapeMatch& other) = default;
};
