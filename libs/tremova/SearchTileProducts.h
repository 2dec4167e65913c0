// A search's exact products P = sum t i taken from byte-tile blocks (TileProducts): the blocks made at the
// first use, each once enough of its windows have been asked for to pay for it.
#pragma once

#include "PackedXor.h"
#include "TileProducts.h"
#include "tremova.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tremova {

/// A block sums all its 256 windows for what the dot products take for a few: its windows go the old way
/// until the search has asked for some of them, as a lone grid cell or a flood's edge asks for a few, then
/// every later ask comes for nothing. A flood that reaches a block goes on down: the blocks under it are
/// made with it, in the pass they share, and the processor slows after its tile multiplies for a few
/// microseconds once each time, not for every block. Borrows the image and the template; one thread.
class SearchTileProducts {
public:
    /// Auto: where TileProducts::Fast(). Off and On are the tests' hooks: On takes
    /// blocks everywhere, pixel by pixel where the processor has no byte tiles.
    enum class Use { Auto, Off, On };
    static constexpr int kMostBlocksBelow = 3;  // a column of four blocks takes one pass
    static void SetUse(Use use);
    static Use Chosen();
    /// False where Off, or Auto without fast tiles.
    static bool Wanted();

    /// templ: the w x h template, rows packed; the search's image. A block is made once `askedToPay` of its
    /// windows have been asked for, with up to `blocksBelow` (at most 3) of the blocks under it.
    SearchTileProducts(const ZkImageData& image, const std::uint8_t* templ, int w, int h, int askedToPay,
                       int blocksBelow = kMostBlocksBelow);

    /// Counts the asks of positions[0 .. n - 1] (inside the matrix) against their blocks and makes those
    /// that come to pay, with the blocks under them; true where some blocks are made.
    bool Ask(const CellPosition* positions, int n);
    /// The block (bx, by) where it is made (TileProducts::Block), else null.
    const std::uint32_t* MadeBlock(int bx, int by)
    {
        return m_made[static_cast<std::size_t>(by) * static_cast<std::size_t>(m_blocksX) + static_cast<std::size_t>(bx)]
                   ? m_products->Block(bx, by)
                   : nullptr;
    }

    /// Scratch of the cells a call leaves to the old way, and their bounds.
    std::vector<CellPosition> restPositions;
    std::vector<int> restCells;
    std::vector<float> restLow;
    std::vector<float> restHigh;

private:

    ZkImageData m_image;
    const std::uint8_t* m_templ;
    int m_w;
    int m_h;
    std::unique_ptr<TileProducts> m_products;  // made at the first block that pays
    int m_blocksX;
    int m_askedToPay;
    int m_blocksBelow;
    std::vector<std::uint16_t> m_asked;  // per block, saturating
    std::vector<std::uint8_t> m_made;    // per block
    std::vector<std::pair<int, int>> m_paying;  // blocks (bx, by) of one Ask to make
};

}  // namespace tremova
