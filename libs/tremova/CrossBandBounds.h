// Closer bounds of the normalised cross-correlation for the windows whose exact-sum bounds straddle a
// threshold: the walk's allowance taken band by band from the exact sums so far.
#pragma once

#include "CrossAllowance.h"
#include "MatchScorer.h"
#include "RowKernels.h"
#include "tremova.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tremova {

/// Method -4. The exact-sum bounds (ExactSumBounds) allow every addition of a walk the rounding of the
/// binade its total ends in; but a walk spends its first additions in lower binades, where a rounding moves
/// the sum by half as much or less. Here the template's runs are cut into bands of some 512 pixels and a
/// window's exact sums are taken band by band: every addition in a band meets a value below the exact sum
/// at the band's end, lifted by gamma_(N-1), so it rounds by at most half a step of that value's binade
/// (none below 2^24). The bounds come out about a third narrower than the exact-sum ones and settle 40-60%
/// of the windows those leave open (photographs and parts, 64- and 128-pixel templates), for some five times
/// a window's exact sums: far less than the float walks they spare. Borrows the image and the scorer; one
/// thread.
class CrossBandBounds {
public:
    using Position = MatchScorer::Position;

    /// Usable() is false for other methods and for templates of no pixel or past 65536 pixels.
    CrossBandBounds(const ZkImageData& image, const MatchScorer& scorer, int method);

    bool Usable() const { return m_usable; }

    /// lo <= score <= hi for n top-left corners inside the image, the score being the one the scorer gives;
    /// lo == hi where the sums prove the score.
    void Bound(const Position* positions, int n, float* lo, float* hi);

    static constexpr int kWindows = 4;  // windows whose band sums are taken side by side
    static constexpr int kPiecesAhead = 8;  // the band sums ask for the image rows this many pieces on

    /// Up to 64 bytes of a run at offset from a window's corner: the dot products' piece.
    struct Piece {
        std::ptrdiff_t offset;
        std::uint64_t mask;
    };
    // How the pieces' window bytes load: all whole (64 bytes), all of 32 bytes, or each by its mask.
    enum class PieceLoads { Masked, Whole, Half };

private:
    struct Sums {
        std::int64_t products = 0;
        std::int64_t squares = 0;
        double productsOff = 0.0;  // the walks' allowances
        double squaresOff = 0.0;
    };

    void MakePieces();
    void BandPrefixes(const unsigned char* const* windows, int count, std::int64_t* products,
                      std::int64_t* squares) const;
    Sums WindowSums(const std::int64_t* products, const std::int64_t* squares) const;
    double Step(std::int64_t sum) const;
    void FromSums(const Sums& sums, float* lo, float* hi) const;

    const unsigned char* m_image = nullptr;
    std::ptrdiff_t m_stride = 0;
    bool m_usable = false;
    bool m_dot = false;                  // band sums through the 8-bit dot products
    std::vector<TemplateRun> m_runs;
    std::vector<int> m_bandEnds;         // per band: one past its last run
    std::vector<int> m_bandPixels;
    std::vector<Piece> m_pieces;         // the runs in 64-byte pieces, walk order, then kPiecesAhead at the corner
    std::vector<int> m_bandPieceEnds;    // per band: one past its last piece
    PieceLoads m_pieceLoads = PieceLoads::Masked;
    std::vector<std::int8_t> m_pieceTempl;  // t - 128 per piece, 64 bytes each, 0 past its run
    struct alignas(64) Lanes {
        std::uint32_t lane[16];
    };
    std::vector<Lanes> m_ends;           // Bound's scratch: the lanes at the bands' ends
    std::vector<std::uint32_t> m_bandProducts;  // and the windows' band sums, band by band
    std::vector<std::uint32_t> m_bandSquares;
    std::vector<std::int64_t> m_products;  // Bound's scratch: the band prefixes of kWindows windows
    std::vector<std::int64_t> m_squares;
    std::vector<std::uint8_t> m_templ;   // t, walk order
    std::vector<std::int8_t> m_shifted;  // t - 128, walk order
    float m_templSquares = 0.0f;
    CrossAllowance m_cross;
};

}  // namespace tremova
