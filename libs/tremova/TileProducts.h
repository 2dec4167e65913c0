// Exact products P = sum t x i of a template's windows, 16 x 16 neighbouring windows a block, each block
// summed once when first asked for and kept for the search.
#pragma once

#include "tremova.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tremova {

/// The template is a whole w x h rectangle of bytes; pixels that take no part hold 0, so they add nothing.
/// With w x h <= 65536 every product fits 32 bits unsigned (65536 x 255 x 255 < 2^32). Blocks are summed
/// through the processor's byte-tile multiplies where Fast(), else pixel by pixel (the tests' reference).
/// Borrows the image; one thread.
class TileProducts {
public:
    static constexpr int kBlock = 16;  // a block is kBlock x kBlock windows
    /// Blocks across (or down) a matrix this many cells wide (or high).
    static constexpr int BlocksFor(int cells) { return (cells + kBlock - 1) / kBlock; }

    /// True where the processor multiplies byte tiles, the operating system lets this process use them and
    /// the active vector level is AVX-512 (so the cap turns the tiles off). Any thread; objects read it when
    /// they are made.
    static bool Fast();

    /// templ: row r at templ + r * templStride, w bytes each; 1 <= w, h and w x h <= 65536, the template no
    /// larger than the image.
    TileProducts(const ZkImageData& image, const std::uint8_t* templ, std::ptrdiff_t templStride, int w, int h);
    ~TileProducts();
    TileProducts(const TileProducts&) = delete;
    TileProducts& operator=(const TileProducts&) = delete;

    /// Windows (cells) per row and column: the corners (x, y) with 0 <= x < Cells... inside the image.
    int CellsX() const { return m_cellsX; }
    int CellsY() const { return m_cellsY; }

    /// The block with corner (kBlock bx, kBlock by): window (kBlock bx + dx, kBlock by + dy) at
    /// [dy * kBlock + dx]; windows past the matrix hold 0. Valid until the object goes.
    const std::uint32_t* Block(int bx, int by);
    /// The blocks of block row by, indexed by bx: null where not made yet. Valid until the object goes.
    const std::uint32_t* const* BlockRow(int by) const
    {
        return m_blocks.data() + static_cast<std::size_t>(by) * static_cast<std::size_t>(m_blocksX);
    }
    /// Makes the blocks (bx, by0) .. (bx, by0 + count - 1) not made yet, inside the matrix, in passes down
    /// the image that they share (a whole run for templates up to 64 x 81, else six at a time): about 0.5 to
    /// 0.65 of the time one by one where Fast().
    void Blocks(int bx, int by0, int count);
    /// Makes the blocks (bxs[i], by) not made yet, in any order. Where Fast() and the template is 50 to 64
    /// wide and 32 to 64 high, three at a time share their passes' template tiles (64 x 64: about 0.7 of
    /// the time one by one); 17 to 33 wide and up to 64 high, two at a time.
    void BlocksInRow(int by, const std::int32_t* bxs, int n);
    /// Blocks of the list (bx, by), in any order, column by column: each column's runs of them one Blocks
    /// call, but for templates 17 to 33 wide two lone blocks of one block row next in the list one
    /// BlocksInRow call. Sorts the list.
    void BlocksInColumns(std::vector<std::pair<int, int>>& blocks);

    /// Keeps the tile configuration loaded from one block made to the next until Release(), sparing each
    /// its load (a sixth of a 32-pixel template's block). The thread runs no other tile code meanwhile.
    void Hold();
    /// Ends Hold(): no tile state stays with the thread.
    void Release();

    /// Sums the blocks made from now on pixel by pixel, so tests compare both paths on one machine.
    void UsePortable();

    /// Blocks summed so far.
    std::int64_t BlocksMade() const { return m_made; }

    /// The blocks of block rows above `by` go (their slots null again, as if never made) and their memory
    /// serves the blocks made from now on, still in the caches: a camera image's blocks, written fresh, cost
    /// a line fetch for every 64 bytes stored. Returns the first block row it dropped now; rows from there to
    /// min(by, the block rows) went in this call.
    int DropRowsAbove(int by);
    /// Asks the second-level cache for the image rows block row by's blocks take that those of the row above
    /// do not (a hint: nothing changes), so a burst of that row's blocks need not wait on memory row by row.
    void PrefetchRowFor(int by) const;

private:
    std::uint32_t*& Slot(int bx, int by)
    {
        return m_blocks[static_cast<std::size_t>(by) * static_cast<std::size_t>(m_blocksX) + static_cast<std::size_t>(bx)];
    }
    std::uint32_t* NewBlock();
    unsigned char* PassLines();  // m_passLines' first aligned byte, the lines made when first asked for
    void MakeColumn(int bx, int by, int count, std::uint32_t* const* outs);
    void MakePortable(int bx, int by, std::uint32_t* out) const;
    void ClearPastMatrix(int bx, int by, std::uint32_t* out) const;
    void MakeTileRows();

    const unsigned char* m_image;
    std::ptrdiff_t m_stride;
    int m_imageWidth;
    int m_imageHeight;
    std::vector<std::uint8_t> m_templ;  // w x h, rows packed
    int m_w;
    int m_h;
    int m_cellsX;
    int m_cellsY;
    int m_blocksX;
    int m_blocksY;
    bool m_fast;
    bool m_holding = false;
    bool m_tilesLoaded = false;  // the tile configuration is loaded (only while m_holding)
    std::vector<std::uint8_t> m_tileRows;  // where Fast(): the template as the tile multiplies take it
    std::size_t m_tileRowsStart = 0;  // its first 64-byte aligned byte
    bool m_paired = false;  // templates 17 to 33 wide: two template rows a multiply (MakePairedTiles)
    std::vector<std::uint8_t> m_directRows;  // narrow templates: per template row (or pair of rows) its B tile
    std::size_t m_directStart = 0;           // its first 64-byte aligned byte
    std::unique_ptr<unsigned char[]> m_passLines;  // templates 50 to 64 wide: two passes' copies of image rows
    std::size_t m_passLinesStart = 0;              // its first 64-byte aligned byte
    int m_passTurn = 0;                            // the set the last pass took
    std::ptrdiff_t m_rowBytes = 0;
    int m_group = 1;   // template rows side by side in one row of m_tileRows
    int m_slices = 1;  // 64-byte slices of a template row (one where grouped)
    std::vector<std::uint32_t*> m_blocks;  // per block, null until made
    std::vector<int> m_columnStarts;                  // BlocksInColumns' scratch
    std::vector<std::pair<int, int>> m_columnOrder;
    // Blocks come from 2 MiB chunks that a thread keeps between searches with their pages faulted in, so a
    // search does not pay a page fault for every four blocks (a smaller chunk, from operator new, would be
    // fresh pages every search: some 50 us for a 640 x 480 image's).
    std::vector<std::uint32_t*> m_chunks;
    std::size_t m_chunkBlocks;
    std::size_t m_chunkUsed;
    std::vector<std::uint32_t*> m_dropped;  // blocks of dropped rows, taken before the chunks' unused ones
    int m_droppedRows = 0;                  // block rows above this one are dropped
    std::int64_t m_made = 0;
};

}  // namespace tremova
