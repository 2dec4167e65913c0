// The library's default pen and brush, the brush constructor and pen dash patterns.
#pragma once

#include <cstdint>

#include "vorlig.h"

/// The library-owned default pen: width 1, white, solid. Valid for the library's life.
Z3dPen* DefaultPen();
/// The library-owned default brush: spacing 9, no hatch, black.
Z3dBrush* DefaultBrush();
/// A brush whose spacing is brought to an odd value from 3 to 65.
Z3dBrush MakeBrush(int spacing, int hatch, uint32_t color);
/// The line stipple pattern of a pen style (low 16 bits count); 0 means solid, no stipple.
uint16_t PenStipplePattern(int style);
/// Packs red, green and blue with red in the low byte.
constexpr uint32_t PackRgb(unsigned red, unsigned green, unsigned blue)
{
    return (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
}
