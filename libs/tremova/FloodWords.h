// A flood's steps over many cells at once through AVX-512 compares, compiled for that level function by
// function: a word's bits from 64 cells.
#pragma once

#include "PackedXor.h"

#include <cstdint>

namespace tremova {

/// Bit k: marks[k] != 0, for k < n <= 64. AVX-512 only; reads no mark past n.
std::uint64_t MarkedWordWide(const std::uint8_t* marks, int n);

/// Bit k: values[k] passes the candidate (at most it where lower is better, else at least it), for k < n <= 64.
/// AVX-512 only; reads no value past n.
std::uint64_t PassWordWide(const float* values, int n, float candidate, bool lower);
/// The same for counts, compared unsigned.
std::uint64_t PassWordWide(const std::uint32_t* values, int n, std::uint32_t candidate, bool lower);

/// Appends {x0 + k, y} for every set bit k of bits, k rising, from out on; returns the new end. Writes up to
/// kPositionSlack positions past the new end. AVX-512 only.
CellPosition* AppendPositionsWide(std::uint64_t bits, int x0, int y, CellPosition* out);
constexpr int kPositionSlack = 8;

/// The evaluations of a word's cells back in their lanes: values[j], bounded[j] for j < popcount(bits) go, in
/// order, to lane k of toValues, toBounded for every set bit k of bits; the other lanes keep theirs. Returns
/// the bits of those lanes whose value passes the candidate (PassWordWide). A flag comes back as 1 where it
/// was non-zero. AVX-512 with BMI2 only; reads no value or flag past popcount(bits).
std::uint64_t ExpandWordWide(std::uint64_t bits, const float* values, const std::uint8_t* bounded, float* toValues,
                             std::uint8_t* toBounded, float candidate, bool lower);
std::uint64_t ExpandWordWide(std::uint64_t bits, const std::uint32_t* values, const std::uint8_t* bounded,
                             std::uint32_t* toValues, std::uint8_t* toBounded, std::uint32_t candidate, bool lower);

/// Cells x0 .. x1 - 1 (bit x % 64 of word x / 64) set in cells and in neither scored nor known, counted
/// with the processor's bit count. AVX-512 only.
int OpenCellsWide(const std::uint64_t* cells, const std::uint64_t* scored, const std::uint64_t* known, int x0, int x1);

}  // namespace tremova
