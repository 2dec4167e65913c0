// The CPartSpace tool base: measures the widths of parts and the spaces between them across its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that measures the widths of parts and the spaces between them across its area; holds its
/// settings. Thread: as `CUCObj`.
class CPartSpace : public CVisionTool<CAreaCal> {
public:
    explicit CPartSpace(int subclassType);

protected:
    CPartSpace(const CPartSpace& other) = default;
};
