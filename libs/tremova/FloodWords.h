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

/// Cells x0 .. x1 - 1 (bit x % 64 of word x / 64) set in cells and in neither scored nor known, counted
/// with the processor's bit count. AVX-512 only.
int OpenCellsWide(const std::uint64_t* cells, const std::uint64_t* scored, const std::uint64_t* known, int x0, int x1);

}  // namespace tremova
