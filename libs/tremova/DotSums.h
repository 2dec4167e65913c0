// Exact dot products of template and image bytes through the processor's 8-bit dot-product instruction.
#pragma once

#include "RowKernels.h"

#include <cstddef>
#include <cstdint>

namespace tremova {

/// True when the processor has AVX-512 VNNI and the vector level in force is AVX-512.
bool DotSumsAvailable();

/// to[k] = from[k] - 128 as a signed byte, the dot products' signed side: the byte with its top bit flipped.
inline void FlipTops(const std::uint8_t* from, std::size_t n, std::int8_t* to)
{
    for (std::size_t k = 0; k < n; ++k) {
        to[k] = static_cast<std::int8_t>(from[k] ^ 0x80u);
    }
}

/// Exact sums over the template pixels that take part, against the window's pixels the runs point at:
/// products t x i, image squares i^2 and image bytes i. shiftedTempl holds t - 128 as signed bytes, in
/// run order; without `squares` the squares are left 0. Only when DotSumsAvailable().
struct DotTotals {
    std::int64_t products;
    std::int64_t squares;
    std::int64_t bytes;
};
DotTotals DotSums(const std::int8_t* shiftedTempl, const unsigned char* window, const TemplateRun* runs, int runCount,
                  bool squares = true);
/// The sum of (t - 128) x i alone, for callers that have the image sums from elsewhere (BoxSums).
std::int64_t DotProducts(const std::int8_t* shiftedTempl, const unsigned char* window, const TemplateRun* runs,
                         int runCount);

}  // namespace tremova
