// Which cells a tier of bounds settles against the candidate threshold, sixteen cells an instruction.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tremova {

/// For cells k < n with bounds low[k] <= high[k]: value[k] = the best of the two (the lower where `lower`),
/// bounded[k] = 1 where they differ and lie on one side of candidate (passing being at most it where
/// `lower`, at least it elsewhere), else 0; the cells whose bounds differ and straddle it go to open[0 ..] in
/// increasing order, and their count is returned. No bound is NaN. Only at the AVX-512 level.
std::size_t SettleSidesAvx512(const float* low, const float* high, std::size_t n, float candidate, bool lower,
                              float* value, std::uint8_t* bounded, int* open);

}  // namespace tremova
