// The CPixelMatchE1 tool base: locates a pattern turned by any angle, to sub-pixel accuracy.
#pragma once

#include "CPatternLocater.h"

/// Base of the tool that locates a pattern turned by any angle; the pattern locator's search
/// without an angle limit. Thread: as `CUCObj`.
class CPixelMatchE1 : public CPatternLocater {
public:
    explicit CPixelMatchE1(int subclassType) : CPatternLocater(subclassType) {}

protected:
    CPixelMatchE1(const CPixelMatchE1& other) = default;
};
