// Pen and brush state of graph objects, issued while their prepare list is being compiled.
#pragma once

#include "vorlig.h"

struct Z3dContext;

/// Point smoothing and a point size from the pen width, clamped to the driver's range.
void SetPointState(const Z3dContext& context, const Z3dPen& pen);
/// Line smoothing per the context flags, a clamped line width and the pen's dash pattern.
void SetLineState(const Z3dContext& context, const Z3dPen& pen);
/// Filled polygons, with the brush's hatch as polygon stipple.
void SetFillState(const Z3dContext& context, const Z3dBrush& brush);
