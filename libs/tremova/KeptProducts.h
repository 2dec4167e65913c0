// The exact products of the last few chunks' windows, for cells a later call asks for among them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tremova {

/// A chunk's sums give P = sum t i of all its windows for the price of those asked for. A flood asks for a
/// run's cells, then in later calls for a few cells right of it and left of it on the rows it visits next:
/// a chunk that took the run holds most of them already. P depends on the window alone, so a kept one is
/// the one the window's own sums give. One image and template; one thread.
class KeptProducts {
public:
    static constexpr int kWindows = 64;  // the most windows one chunk keeps

    /// Keeps P of the windows (x0 + d, y), d < count (at most kWindows), in place of the oldest chunk kept.
    void Keep(int x0, int y, int count, const std::int64_t* products)
    {
        Chunk& chunk = m_chunks[m_next];
        m_next = (m_next + 1) % kChunks;
        chunk.y = y;
        chunk.x0 = x0;
        chunk.count = std::min(count, kWindows);
        std::copy(products, products + chunk.count, chunk.products);
    }

    /// True, with *product set, where a kept chunk holds the window (x, y).
    bool Find(int x, int y, std::int64_t* product) const
    {
        for (const Chunk& chunk : m_chunks) {
            const unsigned d = static_cast<unsigned>(x - chunk.x0);
            if (chunk.y == y && d < static_cast<unsigned>(chunk.count)) {
                *product = chunk.products[d];
                return true;
            }
        }
        return false;
    }

private:
    // A flood's later calls come back a row or two: four chunks hold what they ask for.
    static constexpr int kChunks = 4;

    struct Chunk {
        int y = -1;
        int x0 = 0;
        int count = 0;
        std::int64_t products[kWindows];
    };

    Chunk m_chunks[kChunks];
    int m_next = 0;
};

}  // namespace tremova
