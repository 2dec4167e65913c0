// Exact sums over two byte rows: absolute differences and XOR bits, at each vector level.
#pragma once

#include "VectorLevel.h"

#include <cstdint>

namespace tremova {

/// Sum of |a[k] - b[k]| for k < n. Integer sums are exact, so any order gives the same; n < 2^24.
std::uint32_t SumAbsDiff(const std::uint8_t* a, const std::uint8_t* b, int n, VectorLevel level);
/// Sum of (a[k] XOR b[k]) for k < n.
std::uint32_t SumXor(const std::uint8_t* a, const std::uint8_t* b, int n, VectorLevel level);

}  // namespace tremova
