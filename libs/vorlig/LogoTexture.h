// The library's logo mark and the texture built from it for each context.
#pragma once

#include <cstdint>

struct Z3dContext;

inline constexpr int kLogoWidth = 64;
inline constexpr int kLogoHeight = 28;

/// The mark's cell at (x, y), row 0 on top: 0 dark red, 1 white, 2 transparent.
uint8_t LogoCell(int x, int y);
/// Creates (once) and fills the context's logo texture; GL current. For GL 3.0 and older the
/// picture is resampled to power-of-two sides (64 x 64) and uploaded as RGBA, else as BGRA.
void BuildLogoTexture(Z3dContext& context);
