// Picking results from a filled matrix of the matrix search: the best cell or one peak per region.
#pragma once

#include "ScoreMatrix.h"
#include "tremova.h"

#include <cstdint>
#include <vector>

namespace tremova {

/// What a settling pass learnt of a matrix for the capacity-1 pick: per row a value at least as good as
/// every value the row holds (ceiling[y]), and a value the best cell reaches (floor). A row whose ceiling
/// falls short of the floor cannot hold the best cell, so the pick leaves it unread.
template <typename T>
struct RowCeilings {
    std::vector<T> ceiling;
    T floor;
};

/// Capacity 1 (or less): the first best scored cell in row-major order when it passes `accept`.
/// Capacity above 1: one peak per 8-connected region of scored cells passing `accept` (the 512
/// regions with the best peaks, ties going to the labeller's order), best first. Cells that were never scored never count. Writes top-left corners with
/// raw scores; returns the number written. Throws std::bad_alloc.
/// ceilings (null: none) spare capacity 1 the rows that cannot hold the best cell.
int PickPeaks(const ScoreMatrix<std::uint32_t>& matrix, int method, std::uint32_t accept,
              MatchResult* results, int capacity, const RowCeilings<std::uint32_t>* ceilings = nullptr);
int PickPeaks(const ScoreMatrix<float>& matrix, int method, float accept, MatchResult* results,
              int capacity, const RowCeilings<float>* ceilings = nullptr);

}  // namespace tremova
