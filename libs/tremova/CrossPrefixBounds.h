// Closer bounds of the normalised cross-correlation for the windows whose exact-sum bounds straddle the
// candidate threshold: the walk's allowance taken band by band from the window's squares at each band's end.
#pragma once

#include "CrossAllowance.h"
#include "MatchScorer.h"
#include "VectorLevel.h"
#include "tremova.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tremova {

/// Method -4 of whole templates. A walk's additions in a band of template rows meet values below the exact
/// sum at the band's end lifted by gamma_(N-1), so each rounds by at most half a step of that value's binade
/// (none below 2^24); early bands round in lower binades than the total's. The squares' sum at a band's end
/// is exact from summed-area tables of the image's squares; the products' sum there is at most
/// sqrt(T_b Q_b) (Cauchy-Schwarz over the rows so far, T_b the template's squares), and at most P. For the
/// windows near a threshold, whose rows correlate as the whole does, that is close to the products' own sum.
/// The bounds come out about half as wide as the exact-sum ones for a 128-pixel template, with two table
/// reads a band instead of the band sums' dot products: on photo 640 x 480 they spare 40% of the walks the
/// exact sums alone leave (the search 4% faster; the walks' passes, shared by a row's neighbours, shrink
/// less than their cells). Borrows the image; one thread.
class CrossPrefixBounds {
public:
    using Position = MatchScorer::Position;

    /// Usable() is false for other methods, masks, and templates past 65536 pixels, of one row or of squares 0.
    CrossPrefixBounds(const ZkImageData& image, const MatchScorer& scorer, int method);
    ~CrossPrefixBounds();
    CrossPrefixBounds(const CrossPrefixBounds&) = delete;
    CrossPrefixBounds& operator=(const CrossPrefixBounds&) = delete;

    bool Usable() const { return m_usable; }

    /// False where the scorer's pairs wait on the dot products' latency (PairRows::WaitsOnLatency): there a
    /// pass of a few vectors takes as long as one of a single vector, so the cells these bounds settle rarely
    /// spare a pass, while the tables and their reads are paid for every search.
    static bool Pays(const MatchScorer& scorer);

    /// lo <= score <= hi of the window at position from its exact sums P and Q (the scorer's score).
    void Bound(Position position, std::int64_t products, std::int64_t squares, float* lo, float* hi);

    /// For the n windows whose bounds lo[k] .. hi[k] straddle threshold (hi at or above it, lo below), the
    /// bounds narrowed to where they meet these, from their exact sums products[k] and squares[k]. The windows
    /// of a tile of corners asked for fewer than kTileAsks times so far keep their bounds: its table would cost
    /// more than their walks.
    void Narrow(const Position* positions, int n, const std::int64_t* products, const std::int64_t* squares,
                float threshold, float* lo, float* hi);
    static constexpr int kTileAsks = 16;

private:
    // A summed-area table of the image's squares over the windows of a tile of corners: row r column c the
    // sum of i^2 over the image rows from y to above y + r and the columns from x to left of x + c, modulo
    // 2^32 (a window's squares, below 2^32, come out exact).
    struct Tile {
        int id = -1;
        std::uint64_t used = 0;
        int x = 0;
        int y = 0;
        int width = 0;  // values a row
        std::vector<std::uint32_t> table;
    };
    static constexpr int kKeptTiles = 4;

    const Tile& TileAt(int x, int y);
    void BoundAvx512(const Tile& tile, const std::int64_t* offsets, const std::int64_t* products,
                     const std::int64_t* squares, float* lo, float* hi) const;

    const unsigned char* m_image = nullptr;
    std::ptrdiff_t m_stride = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_usable = false;
    VectorLevel m_level = VectorLevel::Portable;
    std::vector<int> m_bandEnds;        // per band: one past its last template row
    std::vector<double> m_bandPixels;   // per band: its pixels
    std::vector<double> m_templSquares; // per band: the exact sum of t^2 over the rows up to its end
    // Tiles of m_tileRows x m_tileColumns corners, the last few made kept: a flood's cells near the threshold
    // gather in a few places, where the tables cost a few template areas each.
    int m_tileRows = 0;
    int m_tileColumns = 0;
    int m_tilesAcross = 0;
    Tile m_tiles[kKeptTiles];
    std::vector<int> m_asks;  // per tile: the corners Narrow was asked to narrow so far
    // The tables' storage a thread's last search left: fresh pages would cost a fault each at every search.
    static thread_local std::vector<std::uint32_t> s_keptTables[kKeptTiles];
    std::uint64_t m_uses = 0;
    std::vector<std::pair<int, int>> m_which;  // Narrow's scratch: the windows it narrows (tile, index), and
    std::vector<float> m_low;                  // their bounds
    std::vector<float> m_high;
    float m_templFloat = 0.0f;  // the scorer's float sum of t^2
    CrossAllowance m_cross;
};

}  // namespace tremova
