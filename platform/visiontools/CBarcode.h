// The CBarcode tool base: reads one-dimensional or two-dimensional codes in its area.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that reads one-dimensional or two-dimensional codes in its area; holds its settings.
/// Thread: as `CUCObj`.
class CBarcode : public CVisionTool<CAreaCal> {
public:
    explicit CBarcode(int subclassType);

protected:
    CBarcode(const CBarcode& other) = default;
};
