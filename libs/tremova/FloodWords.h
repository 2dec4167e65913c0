// A flood's steps over many cells at once through AVX-512 compares, compiled for that level function by
// function: a word's bits from 64 cells, and a row's words from its cells.
#pragma once

#include "PackedXor.h"

#include <cstddef>
#include <cstdint>

namespace tremova {

/// For each word of a row of n cells, out[w] bit k: marks[64 w + k] != 0. AVX-512 only; reads no mark past n.
void MarkedWordsWide(const std::uint8_t* marks, int n, std::uint64_t* out);

/// Bit k: values[k] passes the candidate (at most it where lower is better, else at least it), for k < n <= 64.
/// AVX-512 only; reads no value past n.
std::uint64_t PassWordWide(const float* values, int n, float candidate, bool lower);
/// The same for counts, compared unsigned.
std::uint64_t PassWordWide(const std::uint32_t* values, int n, std::uint32_t candidate, bool lower);
/// PassWordWide of each word of a row of n cells, and'ed with only[w]: out[w] from values[64 w] on. A word
/// whose only[w] is 0 reads no value. AVX-512 only.
void PassWordsWide(const float* values, int n, const std::uint64_t* only, float candidate, bool lower, std::uint64_t* out);
void PassWordsWide(const std::uint32_t* values, int n, const std::uint64_t* only, std::uint32_t candidate, bool lower,
                   std::uint64_t* out);

/// Appends {x0 + k, y} for every set bit k of bits, k rising, from out on; returns the new end. Writes up to
/// kPositionSlack positions past the new end. AVX-512 only; the steps a row's words take where the processor
/// lacks VBMI.
CellPosition* AppendPositionsWide(std::uint64_t bits, int x0, int y, CellPosition* out);
/// The same for words[lo .. hi - 1] in turn, word w's bit k for cell 64 w + k (through a byte compress where
/// the processor has VBMI and VBMI2).
CellPosition* AppendPositionsWide(const std::uint64_t* words, int lo, int hi, int y, CellPosition* out);
constexpr int kPositionSlack = 64;

/// The evaluations of a row's cells back in their lanes: values[j], bounded[j] for the j-th set bit, in raster
/// order, of cells[lo .. hi - 1] go to lane x = 64 w + k of toValues, toBounded for bit k of cells[w]; the other
/// lanes keep theirs. A flag comes back as 1 where it was non-zero. passing[w] gets the bits of those cells whose
/// value passes the candidate (PassWordWide). Returns how many cells there were. AVX-512 with BMI2 only; reads
/// no value or flag past that count.
std::size_t ExpandWordsWide(const std::uint64_t* cells, int lo, int hi, const float* values, const std::uint8_t* bounded,
                            float* toValues, std::uint8_t* toBounded, float candidate, bool lower, std::uint64_t* passing);
std::size_t ExpandWordsWide(const std::uint64_t* cells, int lo, int hi, const std::uint32_t* values,
                            const std::uint8_t* bounded, std::uint32_t* toValues, std::uint8_t* toBounded,
                            std::uint32_t candidate, bool lower, std::uint64_t* passing);

/// ExpandWordsWide of single precision, and the cells of stored[lo .. hi - 1] (each one of cells) into a matrix
/// row as well, in the same pass, as ScoreMatrix::StoreCells takes them from the lanes: the value to row[x], the
/// mark exact, or bound where the flag is set, to marks[x]. *anyBound: some stored cell holds a bound.
std::size_t ExpandStoreWordsWide(const std::uint64_t* cells, const std::uint64_t* stored, int lo, int hi,
                                 const float* values, const std::uint8_t* bounded, float* toValues,
                                 std::uint8_t* toBounded, float candidate, bool lower, std::uint64_t* passing,
                                 float* row, std::uint8_t* marks, std::uint8_t exact, std::uint8_t bound,
                                 bool* anyBound);

/// Cells set in words lo .. hi - 1, counted with the processor's bit count. AVX-512 only.
int CellCountWide(const std::uint64_t* cells, int lo, int hi);

/// Cells x0 .. x1 - 1 (bit x % 64 of word x / 64) set in cells and in neither scored nor known, counted
/// with the processor's bit count. AVX-512 only.
int OpenCellsWide(const std::uint64_t* cells, const std::uint64_t* scored, const std::uint64_t* known, int x0, int x1);

}  // namespace tremova
