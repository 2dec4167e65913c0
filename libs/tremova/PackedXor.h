// XOR counts over bit planes of the images packed 64 pixels to a word, for searches scoring many windows.
#pragma once

#include "BoxSums.h"
#include "VectorLevel.h"
#include "tremova.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tremova {

/// A window's top-left corner.
struct CellPosition {
    int x;
    int y;
};

/// Sum of (t XOR i) = sum over bit planes b of 2^b x the number of pixels whose bit b differs, so each
/// template row costs one XOR and one population count per 64 pixels and plane. Only the planes some
/// byte of the image or the template uses are packed: one for images of 0 and 1. The counts are exact
/// integers, the same as a pixel walk's. Needs the processor's population count: Usable(level) says
/// whether this level has it; the portable level never does, so its byte sums keep their own tests.
/// Neighbouring windows of a row are counted sixteen to a vector, each lane a window's 32-pixel piece of
/// a template row, so a template 32 wide fills every bit of the vector. For images of 0 and 1 and a
/// template without a mask, t XOR i = t + i - 2 t i: with the window's sum S and the template's K the
/// count is S + K - 2 sum(t AND i), to which the template's pieces of 0 add nothing (or, on the pixels'
/// complements, (A - S) + (A - K) - 2 sum(~t AND ~i), for pieces of 1): where many pieces are all one
/// value, the passes skip them and take S from the window sums.
/// Copies what it needs of the template and borrows the image's pixels; any thread, one at a time.
class PackedXor {
public:
    static bool Usable(VectorLevel level);

    /// mask null or of the template's size. Packing costs one pass over the image per plane.
    PackedXor(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, VectorLevel level);

    /// True when one pass of Count over neighbouring windows of a row costs little more than one window.
    bool SharesRowWork() const { return m_vector; }

    /// Counts for n top-left corners inside the image. Corners on one row, x rising, share their loads.
    void Count(const CellPosition* positions, int n, std::uint32_t* out) const;

private:
    std::uint32_t CountOne(int x, int y) const;
    void CountWide(const CellPosition* positions, int n, std::uint32_t* out) const;
    void UseSumsWherePiecesAreEven(int w, int h);
    void MakeChunks();
    std::uint32_t CountLone(int x, int y) const;
    const std::uint64_t* PlaneRow(int plane, int y) const
    {
        return m_planes.data() + (static_cast<std::size_t>(plane) * m_height + static_cast<std::size_t>(y)) * m_rowWords;
    }

    bool m_vector = false;
    int m_height = 0;
    std::size_t m_rowWords = 0;      // words per packed image row, padding included
    std::vector<int> m_bits;         // the bit of each packed plane
    std::vector<std::uint64_t> m_planes;     // plane, row, word
    // Template words with any pixel taking part: row, 64-pixel word of the row, the pixels taking part.
    std::vector<int> m_wordRows;
    std::vector<int> m_wordIndices;
    std::vector<std::uint64_t> m_wordMasks;
    std::vector<std::uint64_t> m_templWords; // per plane, per template word: the template's bits
    // The same pixels in 32-pixel pieces for the vector passes: the piece's first byte in a packed plane
    // from the window's row and first pixel (bit 0 of that byte when the window starts on a byte), its
    // pixels taking part, and per plane the template's bits.
    std::vector<std::size_t> m_pieceBytes;
    std::vector<std::uint32_t> m_pieceMasks;
    std::vector<std::uint32_t> m_templPieces;
    // A lone window's pass: per chunk of up to eight words of a template row, its first byte from the
    // window's row and first byte, then per chunk eight lanes of masks and, per plane, of the template's bits.
    std::vector<std::size_t> m_chunkBytes;
    bool m_narrowChunks = true;  // no chunk of more than two words
    std::vector<std::uint64_t> m_chunkMasks;
    std::vector<std::uint64_t> m_chunkTempl;
    bool m_chunksForLone = false;  // lone windows through the chunks, which take fewer vectors than the pieces
    // The sums' form (see the class): the pieces above are the ones that count, their bits t, or ~t for the
    // complements, and each count is m_sumsBase + m_sumsSign S - 2 sum over the pieces.
    int m_sumsSign = 0;  // 0: the plain XOR passes
    std::uint32_t m_sumsBase = 0;
    int m_cellsPerRow = 0;
    ZkImageData m_image{};
    mutable std::unique_ptr<BoxSums> m_windowSums;
};

}  // namespace tremova
