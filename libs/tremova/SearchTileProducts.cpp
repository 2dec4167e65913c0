/*
 * Decides when a search's exact window products come from whole TileProducts blocks. A
 * process-wide atomic setting picks Off, On or Auto, and Auto defers to TileProducts::Fast(). Ask
 * counts asked windows per block. When a block reaches the threshold, Ask marks it and the unmade
 * blocks below it, then makes that batch through one TileProducts that is created on first need.
 */
#include "SearchTileProducts.h"


#include <algorithm>
#include <atomic>

namespace tremova {

namespace {

std::atomic<int> g_use{static_cast<int>(SearchTileProducts::Use::Auto)};

}  // namespace

void SearchTileProducts::SetUse(Use use)
{
    g_use.store(static_cast<int>(use));
}

SearchTileProducts::Use SearchTileProducts::Chosen()
{
    return static_cast<Use>(g_use.load());
}

bool SearchTileProducts::Wanted()
{
    switch (Chosen()) {
    case Use::Off: return false;
    case Use::On: return true;
    default: return TileProducts::Fast();
    }
}

SearchTileProducts::SearchTileProducts(const ZkImageData& image, const std::uint8_t* templ, int w, int h,
                                       int askedToPay, int blocksBelow)
    : m_image(image), m_templ(templ), m_w(w), m_h(h),
      m_blocksX(TileProducts::BlocksFor(image.width - w + 1)),
      m_askedToPay(std::max(1, std::min(askedToPay, 0xffff))),
      m_blocksBelow(std::max(0, std::min(blocksBelow, kMostBlocksBelow))),
      m_asked(static_cast<std::size_t>(m_blocksX) * static_cast<std::size_t>(TileProducts::BlocksFor(image.height - h + 1))),
      m_made(m_asked.size())
{
}

bool SearchTileProducts::Ask(const CellPosition* positions, int n)
{
    m_paying.clear();
    for (int k = 0; k < n; ++k) {
        const int block = (positions[k].y / TileProducts::kBlock) * m_blocksX + positions[k].x / TileProducts::kBlock;
        std::uint16_t& asked = m_asked[static_cast<std::size_t>(block)];
        // Adds one only while below 0xffff, so the count saturates instead of wrapping to zero.
        asked = static_cast<std::uint16_t>(asked + (asked < 0xffff));
        // The constructor clamps askedToPay to 1 .. 0xffff, so even a saturated count can reach
        // it.
        if (asked >= m_askedToPay && !m_made[static_cast<std::size_t>(block)]) {
            // The blocks under it come in the same pass for less than alone.
            for (int below = 0; below <= m_blocksBelow; ++below) {
                // With m_blocksX 10, block 23 and three below give 23, 33, 43, 53; the walk stops
                // early at the grid's end or at a block already made.
                const std::size_t b = static_cast<std::size_t>(block + below * m_blocksX);
                if (b >= m_made.size() || m_made[b]) {
                    break;
                }
                m_made[b] = 1;
                m_paying.emplace_back(static_cast<int>(b % m_blocksX), static_cast<int>(b / m_blocksX));
            }
        }
    }
    if (m_paying.empty()) {
        // Nothing new this call, yet true when earlier calls made blocks.
        return m_products != nullptr;
    }
    if (!m_products) {
        m_products = std::make_unique<TileProducts>(m_image, m_templ, m_w, m_w, m_h);
    }
    m_products->BlocksInColumns(m_paying);
    return true;
}

}  // namespace tremova
