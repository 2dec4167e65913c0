// Column sums of image pixels and of their squares carried down an image a row at a time.
#pragma once

#include <cstdint>

namespace tremova {

/// Moves the column sums down a row: adds row `in`, takes row `out` away, in one pass (the unsigned sums
/// wrap alike both ways, exact in the end). Inlined into each caller's portable and vector forms.
__attribute__((always_inline)) inline void SlideColumnsBody(const unsigned char* __restrict in,
                                                            const unsigned char* __restrict out, int n,
                                                            std::uint32_t* __restrict sums,
                                                            std::uint32_t* __restrict squares)
{
    for (int x = 0; x < n; ++x) {
        const std::uint32_t a = in[x];
        const std::uint32_t b = out[x];
        sums[x] += a - b;
        squares[x] += a * a - b * b;
    }
}

}  // namespace tremova
