// The best scored value of a matrix row, sixteen cells an instruction.
#pragma once

#include <cstdint>

namespace tremova {

/// The least (lower) or greatest value among row[x] whose scored[x] is non-zero, x < n; the identity of
/// the choice (the largest or least value of the type, +-infinity for floats) where none is. Scores are
/// never NaN, so the order the lanes take them in does not change the value. Only at the AVX-512 level.
std::uint32_t RowBestAvx512(const std::uint32_t* row, const std::uint8_t* scored, int n, bool lower);
float RowBestAvx512(const float* row, const std::uint8_t* scored, int n, bool lower);

}  // namespace tremova
