// Exact sums of 64 neighbouring windows of a whole-row template, each image row loaded a few times only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tremova {

/// The windows from the corner that ExactChunkSums takes at half the work, with the box sums.
constexpr int kHalfChunk = 28;

/// Words of four template bytes per template row that the chunk sums take for a row of w bytes: (w + 3) / 4
/// rounded up to 4, 8, 16 or 32 (their kernels are unrolled for these counts), the words past the row 0.
int ChunkGroups(int w);

/// A chunk of up to 64 neighbouring w x h windows (whole template rows, w <= 128) at corner + d, d < 64:
/// for the count windows offsets[k] (increasing), products[k] = P = sum t i, sums[k] = S and squares[k] = Q,
/// exact. templ holds per template row its ChunkGroups(w) words of four t - 128 as signed bytes. Loads
/// reach `available` bytes from the corner at most (in each image row, the rows `stride` apart), which
/// must hold every window asked for: offsets[k] + w <= available. boxSums and boxSquares (both or neither)
/// hold the S and Q of the windows at corner + d in [d]; without them the chunk sums its columns. With them
/// and every window asked for within kHalfChunk of the corner, half the work. Only where DotSumsAvailable().
void ExactChunkSums(const unsigned char* corner, std::ptrdiff_t stride, int w, int h, const std::int32_t* templ,
                    int available, const std::uint32_t* boxSums, const std::uint32_t* boxSquares,
                    const std::uint8_t* offsets, int count, std::int64_t* products, std::int64_t* sums,
                    std::int64_t* squares);

/// True where ExactQuarterSums takes a w-wide template: w <= 64, and the processor permutes bytes.
bool QuarterChunksFit(int w);

/// ExactChunkSums with the box sums for windows within 16 of the corner (offsets[k] < 16), for about a third
/// of a whole chunk's time. Only where QuarterChunksFit(w) and DotSumsAvailable().
void ExactQuarterSums(const unsigned char* corner, std::ptrdiff_t stride, int w, int h, const std::int32_t* templ,
                      int available, const std::uint32_t* boxSums, const std::uint32_t* boxSquares,
                      const std::uint8_t* offsets, int count, std::int64_t* products, std::int64_t* sums,
                      std::int64_t* squares);

}  // namespace tremova
