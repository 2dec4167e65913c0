// Exact sums over two byte rows: absolute differences and XOR bits, at each vector level.
#pragma once

#include "RowKernels.h"
#include "VectorLevel.h"

#include <cstdint>

namespace tremova {

/// Sum over the template pixels that take part (templ, in run order) of |t - i|, or of (t XOR i) with
/// `xorBits`, against the window's pixels the runs point at. Integer sums are exact, so any order gives
/// the same; the count of pixels x 255 must stay below 2^32.
std::uint32_t ByteSums(bool xorBits, const std::uint8_t* templ, const unsigned char* window, const TemplateRun* runs,
                       int runCount, VectorLevel level);

/// Exact integer sums of a template against one window: the squared differences (t - i)^2 or the
/// products t x i into *first, and (with `squares`) the image squares i^2 into *second. templ holds the
/// pixels that take part widened to 16 bits, runs say where they lie; the count of pixels x 65025 must
/// stay below 2^32.
enum class ExactTerms { SquaredDifferences, Products };
void ExactTermSums(ExactTerms terms, bool squares, const std::int16_t* templ, const unsigned char* window,
                   const TemplateRun* runs, int runCount, VectorLevel level, std::uint32_t* first,
                   std::uint32_t* second);

}  // namespace tremova
