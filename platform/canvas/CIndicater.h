// The indicater: base of the marks, objects that only show something on the canvas.
#pragma once

#include "CUCObj.h"

/// A canvas object that draws but never inspects (`Inspect` fails, `GetResult` is empty).
/// Thread: as `CUCObj`.
class CIndicater : public CUCObj {
public:
    explicit CIndicater(int subclassType) : CUCObj(subclassType) {}

protected:
    CIndicater(const CIndicater& other) = default;
};
