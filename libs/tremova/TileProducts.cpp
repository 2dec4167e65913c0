#include "TileProducts.h"

namespace tremova {

bool TileProducts::Fast()
{
    return false;
}

TileProducts::TileProducts(const ZkImageData& image, const std::uint8_t* templ, std::ptrdiff_t templStride, int w,
                           int h)
    : m_image(image.imageData), m_stride(image.widthStep), m_imageWidth(image.width), m_imageHeight(image.height),
      m_templ(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)), m_w(w), m_h(h),
      m_cellsX(image.width - w + 1), m_cellsY(image.height - h + 1), m_blocksX((m_cellsX + kBlock - 1) / kBlock),
      m_blocksY((m_cellsY + kBlock - 1) / kBlock), m_fast(Fast()),
      m_blocks(static_cast<std::size_t>(m_blocksX) * static_cast<std::size_t>(m_blocksY))
{
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            m_templ[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)] =
                templ[r * templStride + c];
        }
    }
}

TileProducts::~TileProducts() = default;

const std::uint32_t* TileProducts::Block(int bx, int by)
{
    std::unique_ptr<std::uint32_t[]>& slot = m_blocks[static_cast<std::size_t>(by) * static_cast<std::size_t>(m_blocksX) +
                                                      static_cast<std::size_t>(bx)];
    if (!slot) {
        slot.reset(new std::uint32_t[kBlock * kBlock]);
        MakeBlock(bx, by, slot.get());
        ++m_made;
    }
    return slot.get();
}

void TileProducts::Row(int y, const int* xs, int n, std::uint32_t* out)
{
    for (int k = 0; k < n; ++k) {
        out[k] = At(xs[k], y);
    }
}

void TileProducts::MakeBlock(int bx, int by, std::uint32_t* out)
{
    MakePortable(bx, by, out);
}

void TileProducts::MakePortable(int bx, int by, std::uint32_t* out) const
{
    for (int dy = 0; dy < kBlock; ++dy) {
        for (int dx = 0; dx < kBlock; ++dx) {
            const int x = bx * kBlock + dx;
            const int y = by * kBlock + dy;
            std::uint32_t sum = 0;
            if (x < m_cellsX && y < m_cellsY) {
                for (int r = 0; r < m_h; ++r) {
                    const unsigned char* row = m_image + (y + r) * m_stride + x;
                    const std::uint8_t* t = m_templ.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_w);
                    for (int c = 0; c < m_w; ++c) {
                        sum += static_cast<std::uint32_t>(t[c]) * row[c];
                    }
                }
            }
            out[dy * kBlock + dx] = sum;
        }
    }
}

}  // namespace tremova
