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
                                       int askedToPay)
    : m_image(image), m_templ(templ), m_w(w), m_h(h),
      m_blocksX(TileProducts::BlocksFor(image.width - w + 1)),
      m_askedToPay(std::max(1, std::min(askedToPay, 0xffff))),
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
        asked = static_cast<std::uint16_t>(asked + (asked < 0xffff));
        if (asked >= m_askedToPay && !m_made[static_cast<std::size_t>(block)]) {
            // The blocks under it come in the same pass for less than alone.
            for (int below = 0; below <= kBlocksBelow; ++below) {
                const std::size_t b = static_cast<std::size_t>(block + below * m_blocksX);
                if (b >= m_made.size() || m_made[b]) {
                    break;
                }
                m_made[b] = 1;
                m_paying.push_back(static_cast<int>(b));
            }
        }
    }
    if (m_paying.empty()) {
        return m_products != nullptr;
    }
    if (!m_products) {
        m_products = std::make_unique<TileProducts>(m_image, m_templ, m_w, m_w, m_h);
    }
    // Column by column, blocks one under another in one pass.
    std::sort(m_paying.begin(), m_paying.end(), [&](int a, int b) {
        const int ax = a % m_blocksX;
        const int bx = b % m_blocksX;
        return ax != bx ? ax < bx : a < b;
    });
    for (std::size_t i = 0; i < m_paying.size();) {
        std::size_t j = i + 1;
        while (j < m_paying.size() && m_paying[j] == m_paying[j - 1] + m_blocksX) {
            ++j;
        }
        m_products->Blocks(m_paying[i] % m_blocksX, m_paying[i] / m_blocksX, static_cast<int>(j - i));
        i = j;
    }
    return true;
}

}  // namespace tremova
