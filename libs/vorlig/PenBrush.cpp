// The library's default pen and brush, the brush constructor and pen dash patterns.
#include "PenBrush.h"

#include <algorithm>

namespace {
Z3dPen g_defaultPen{1, PackRgb(255, 255, 255), 0};
Z3dBrush g_defaultBrush = MakeBrush(9, 0, PackRgb(0, 0, 0));
}  // namespace

Z3dPen* DefaultPen()
{
    return &g_defaultPen;
}

Z3dBrush* DefaultBrush()
{
    return &g_defaultBrush;
}

Z3dBrush MakeBrush(int spacing, int hatch, uint32_t color)
{
    const int odd = std::clamp(spacing, 3, 64) / 2 * 2 + 1;  // odd spacing centres the hatch cells
    return Z3dBrush{odd, hatch, color};
}

uint16_t PenStipplePattern(int style)
{
    switch (style & 0xFFFF) {
    case 0: return 0;
    case 1: return 0xCCCC;
    case 2: return 0xF99F;
    case 3: return 0xE667;
    default: return 0xFFFF;
    }
}
