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
/// and every window asked for within kHalfChunk of the corner, half the work; on some processors also within 32
/// of it, for 32 words a row and available >= 159. Only where DotSumsAvailable().
void ExactChunkSums(const unsigned char* corner, std::ptrdiff_t stride, int w, int h, const std::int32_t* templ,
                    int available, const std::uint32_t* boxSums, const std::uint32_t* boxSquares,
                    const std::uint8_t* offsets, int count, std::int64_t* products, std::int64_t* sums,
                    std::int64_t* squares);

/// Windows from the corner that ExactPairedChunkSums takes.
constexpr int kPairedChunk = 60;

/// True where ExactPairedChunkSums takes a w-wide template and pays: 17 <= w <= 64.
bool PairedChunksFit(int w);

/// ExactChunkSums with the box sums for windows within kPairedChunk of the corner (offsets[k] < 60), for some
/// seven eighths of a whole chunk's time (t32, t64): groups 2 m and 2 m + 1 take one lane shift of the row's vectors, by
/// 2 m lanes, the odd group adding into sums of its own that hold window 4 j + s in lane j + 1, moved down
/// once a chunk. So a row takes a lane shift per two groups, where the shuffles bound the whole chunk; lane 15
/// of the odd sums holds no whole window. Only where PairedChunksFit(w) and DotSumsAvailable().
void ExactPairedChunkSums(const unsigned char* corner, std::ptrdiff_t stride, int w, int h, const std::int32_t* templ,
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
