#include "SearchTileProducts.h"

#include "VectorLevel.h"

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

bool SearchTileProducts::Wanted()
{
    switch (static_cast<Use>(g_use.load())) {
    case Use::Off: return false;
    case Use::On: return true;
    default: return ActiveVectorLevel() == VectorLevel::Avx512 && TileProducts::Fast();
    }
}

SearchTileProducts::SearchTileProducts(const ZkImageData& image, const std::uint8_t* templ, int w, int h,
                                       int askedToPay)
    : m_products(image, templ, w, w, h),
      m_blocksX((m_products.CellsX() + TileProducts::kBlock - 1) / TileProducts::kBlock),
      m_askedToPay(std::max(1, std::min(askedToPay, 0xffff))),
      m_asked(static_cast<std::size_t>(m_blocksX) *
              static_cast<std::size_t>((m_products.CellsY() + TileProducts::kBlock - 1) / TileProducts::kBlock))
{
}

void SearchTileProducts::Ask(const CellPosition* positions, int n)
{
    for (int k = 0; k < n; ++k) {
        std::uint16_t& asked = m_asked[static_cast<std::size_t>(positions[k].y / TileProducts::kBlock) *
                                           static_cast<std::size_t>(m_blocksX) +
                                       static_cast<std::size_t>(positions[k].x / TileProducts::kBlock)];
        asked = static_cast<std::uint16_t>(asked + (asked < 0xffff));
    }
}

}  // namespace tremova
