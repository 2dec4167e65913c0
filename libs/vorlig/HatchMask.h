// The 32 x 32 polygon stipple of a brush hatch.
#pragma once

#include <array>
#include <cstdint>

/// 32 rows of 4 bytes; cell (x, y) is bit x mod 8 of byte y * 4 + x / 8.
using HatchMask = std::array<uint8_t, 128>;

/// Sets the cells of hatch code 1 to 7 with lines `spacing` pixels apart (spacing >= 1);
/// other codes set nothing. Clears the mask first when asked.
void BuildHatchMask(HatchMask& mask, int code, int spacing, bool clear);
/// Whether cell (x, y) is set.
bool HatchCell(const HatchMask& mask, int x, int y);
