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

SearchTileProducts::Use SearchTileProducts::Chosen()
{
    return static_cast<Use>(g_use.load());
}

bool SearchTileProducts::Wanted()
{
    switch (Chosen()) {
    case Use::Off: return false;
    case Use::On: return true;
    default: return ActiveVectorLevel() == VectorLevel::Avx512 && TileProducts::Fast();
    }
}

SearchTileProducts::SearchTileProducts(const ZkImageData& image, const std::uint8_t* templ, int w, int h,
                                       int askedToPay)
    : m_image(image), m_templ(templ), m_w(w), m_h(h),
      m_blocksX((image.width - w + TileProducts::kBlock) / TileProducts::kBlock),
      m_askedToPay(std::max(1, std::min(askedToPay, 0xffff))),
      m_asked(static_cast<std::size_t>(m_blocksX) *
              static_cast<std::size_t>((image.height - h + TileProducts::kBlock) / TileProducts::kBlock))
{
}

bool SearchTileProducts::Ask(const CellPosition* positions, int n)
{
    bool pays = false;
    for (int k = 0; k < n; ++k) {
        std::uint16_t& asked = m_asked[static_cast<std::size_t>(positions[k].y / TileProducts::kBlock) *
                                           static_cast<std::size_t>(m_blocksX) +
                                       static_cast<std::size_t>(positions[k].x / TileProducts::kBlock)];
        asked = static_cast<std::uint16_t>(asked + (asked < 0xffff));
        pays |= asked >= m_askedToPay;
    }
    return pays;
}

}  // namespace tremova
