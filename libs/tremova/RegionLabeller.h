// Connected regions of the non-zero cells of a two-level grid, with each region's cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tremova {

struct RegionPixel {
    int x;
    int y;
};

/// Labels the 8-connected regions of non-zero cells. Regions are listed in the raster order of their
/// first cell and each region's cells in raster order, so the first cell of a region holding a value
/// is the top-most, then left-most one. Throws std::bad_alloc; one thread.
class RegionLabeller {
public:
    RegionLabeller(const std::vector<std::uint8_t>& grid, int width, int height);

    int Count() const { return static_cast<int>(m_starts.size()) - 1; }
    std::size_t Size(int region) const { return m_starts[region + 1] - m_starts[region]; }
    const RegionPixel* Pixels(int region) const { return m_pixels.data() + m_starts[region]; }

private:
    std::vector<RegionPixel> m_pixels;   // grouped by region
    std::vector<std::size_t> m_starts;   // region j holds m_pixels[m_starts[j] .. m_starts[j + 1])
};

}  // namespace tremova
