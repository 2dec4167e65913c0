// The 32 x 32 polygon stipple of a brush hatch.
#include "HatchMask.h"

#include <algorithm>

namespace {

constexpr int kSide = 32;

void SetCell(HatchMask& mask, int x, int y)
{
    // Cell (10, 2) is bit 10 mod 8 = 2 of byte 2 * 4 + 10 / 8 = 9.
    mask[static_cast<size_t>(y * 4 + x / 8)] |= static_cast<uint8_t>(1u << (x % 8));
}

void FallingDiagonals(HatchMask& mask, int s)  // x - y = d - 31
{
    // Start offsets run up to 63 so lines beginning past the right edge still cross the square
    // lower down; cells with x of 32 or more are skipped. With spacing 9, lines start at x = 0, 9,
    // ..., 63 on row 31.
    for (int d = 0; d < 2 * kSide; d += s) {
        for (int y = kSide - 1, x = d; y >= 0 && x >= 0; --y, --x) {
            if (x < kSide) SetCell(mask, x, y);
        }
    }
}

void RisingDiagonals(HatchMask& mask, int s)  // x + y = d + 31
{
    // Rising lines start from x = -32 on row 31 and move right as y falls; cells with negative x
    // are skipped.
    for (int d = -kSide; d < kSide; d += s) {
        for (int y = kSide - 1, x = d; y >= 0 && x < kSide; --y, ++x) {
            if (x >= 0) SetCell(mask, x, y);
        }
    }
}

void Rows(HatchMask& mask, int s)
{
    for (int y = 0; y < kSide; y += s) {
        for (int x = 0; x < kSide; ++x) SetCell(mask, x, y);
    }
}

void Columns(HatchMask& mask, int s)
{
    for (int x = 0; x < kSide; x += s) {
        for (int y = 0; y < kSide; ++y) SetCell(mask, x, y);
    }
}

void Dots(HatchMask& mask, int s)
{
    for (int y = 0; y < kSide; y += s) {
        for (int x = 0; x < kSide; x += s) SetCell(mask, x, y);
    }
}

}  // namespace

void BuildHatchMask(HatchMask& mask, int code, int spacing, bool clear)
{
    const int s = std::max(spacing, 1);  // a zero step would never end the loops
    if (clear) mask.fill(0);
    // Codes 2 and 3 overlay two families of lines for a grid and a diagonal cross; with clear
    // false, a call adds to the cells already set.
    switch (code) {
    case 1: FallingDiagonals(mask, s); break;
    case 2: Rows(mask, s); Columns(mask, s); break;
    case 3: FallingDiagonals(mask, s); RisingDiagonals(mask, s); break;
    case 4: RisingDiagonals(mask, s); break;
    case 5: Rows(mask, s); break;
    case 6: Columns(mask, s); break;
    case 7: Dots(mask, s); break;
    default: break;
    }
}

bool HatchCell(const HatchMask& mask, int x, int y)
{
    return (mask[static_cast<size_t>(y * 4 + x / 8)] >> (x % 8) & 1u) != 0;
}
