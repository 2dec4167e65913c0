// A flood's steps over many cells at once through AVX-512 compares, compiled for that level function by
// function: a word's bits from 64 cells, and the threshold test of a tier's bounds.
#pragma once

#include <cstdint>

namespace tremova {

/// Bit k: marks[k] != 0, for k < n <= 64. AVX-512 only; reads no mark past n.
std::uint64_t MarkedWordWide(const std::uint8_t* marks, int n);

/// Bit k: values[k] passes the candidate (at most it where lower is better, else at least it), for k < n <= 64.
/// AVX-512 only; reads no value past n.
std::uint64_t PassWordWide(const float* values, int n, float candidate, bool lower);

/// A tier's bounds lo[k] <= score <= hi[k] of cells 0 .. n - 1 against the candidate: value[k] the best bound,
/// bounded[k] set where the bounds differ and lie on one side of it, and the cells neither proved nor settled
/// (lo[k] != hi[k], the bounds on both sides) into open, in order; returns how many. AVX-512 only.
int SettleWide(const float* lo, const float* hi, int n, float candidate, bool lower, float* value,
               std::uint8_t* bounded, int* open);

}  // namespace tremova
