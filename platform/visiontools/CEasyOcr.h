// The CEasyOcr tool base: reads printed characters in its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that reads printed characters in its area; holds its settings. Thread: as `CUCObj`.
class CEasyOcr : public CVisionTool<CAreaCal> {
public:
    explicit CEasyOcr(int subclassType);

protected:
    CEasyOcr(const CEasyOcr& other) = default;
};
