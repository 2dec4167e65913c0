// The CEasyColor tool base: tells the colour of its area against taught colours.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

/// Base of the tool that tells the colour of its area against taught colours; holds its settings. Thread: as
/// `CUCObj`.
class CEasyColor : public CVisionTool<CAreaCal> {
public:
    explicit CEasyColor(int subclassType);

protected:
    CEasyColor(const CEasyColor& other) = default;
};
