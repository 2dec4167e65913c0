// Exact sums over two byte rows: absolute differences and XOR bits, at each vector level.
#pragma once

#include "RowKernels.h"
#include "VectorLevel.h"

#include <cstdint>

namespace tremova {

/// Sum of |a[k] - b[k]| for k < n. Integer sums are exact, so any order gives the same; n < 2^24.
std::uint32_t SumAbsDiff(const std::uint8_t* a, const std::uint8_t* b, int n, VectorLevel level);
/// Sum of (a[k] XOR b[k]) for k < n.
std::uint32_t SumXor(const std::uint8_t* a, const std::uint8_t* b, int n, VectorLevel level);

/// Exact integer sums of a template against one window: the squared differences (t - i)^2 or the
/// products t x i into *first, and (with `squares`) the image squares i^2 into *second. templ holds the
/// pixels that take part widened to 16 bits, runs say where they lie; the count of pixels x 65025 must
/// stay below 2^32.
enum class ExactTerms { SquaredDifferences, Products };
void ExactTermSums(ExactTerms terms, bool squares, const std::int16_t* templ, const unsigned char* window,
                   const TemplateRun* runs, int runCount, VectorLevel level, std::uint32_t* first,
                   std::uint32_t* second);

}  // namespace tremova
