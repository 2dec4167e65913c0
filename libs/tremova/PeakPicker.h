// Picking results from a filled matrix of the matrix search: the best cell or one peak per region.
#pragma once

#include "ScoreMatrix.h"
#include "tremova.h"

#include <cstdint>

namespace tremova {

/// Capacity 1 (or less): the first best scored cell in row-major order when it passes `accept`.
/// Capacity above 1: one peak per 8-connected region of scored cells passing `accept` (the 512
/// regions with the best peaks, ties going to the labeller's order), best first. Cells that were never scored never count. Writes top-left corners with
/// raw scores; returns the number written. Throws std::bad_alloc.
int PickPeaks(const ScoreMatrix<std::uint32_t>& matrix, int method, std::uint32_t accept,
              MatchResult* results, int capacity);
int PickPeaks(const ScoreMatrix<float>& matrix, int method, float accept, MatchResult* results,
              int capacity);

}  // namespace tremova
