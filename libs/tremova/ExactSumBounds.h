// Two-sided bounds of the normalised cross-correlation and of the covariance scores from exact integer
// sums of a window and a proved allowance for the single-precision walk's roundings.
#pragma once

#include "CellRowBits.h"
#include "CrossAllowance.h"
#include "CrossPrefixBounds.h"
#include "ExactSumChunks.h"
#include "MatchScorer.h"
#include "RowKernels.h"
#include "TileProducts.h"
#include "VectorLevel.h"
#include "tremova.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tremova {

class BoxSums;
class StridedWindowSums;

/// A 64-byte piece of a template's runs for the dot-product instruction: one run piece of up to 64 bytes,
/// or two of up to 32 side by side (second >= 0), at these offsets from a window's corner.
struct ExactSumPiece {
    std::ptrdiff_t first;
    std::ptrdiff_t second;
    std::uint64_t firstMask;
    std::uint32_t secondMask;
};

/// Methods -4, 5 and -5. A window's exact sums P = sum t i, S = sum i and Q = sum i^2 (8-bit dot products
/// where the processor has them, the box sums' S and Q where they cost less) fix the real value of each
/// single-precision sum the pixel walk forms; its roundings move it by a proved allowance of about N u of
/// its size (N pixels, u = 2^-24). So the bounds are some 1e-4 wide for a 32 x 32 template and settle a
/// threshold test for all but the cells right at it. Borrows the image and the scorer; one thread.
class ExactSumBounds {
public:
    using Position = MatchScorer::Position;

    /// Usable() is false for other methods and for templates past 65536 pixels (whose window means or
    /// integer sums would not be exact).
    ExactSumBounds(const ZkImageData& image, const MatchScorer& scorer, int method);
    ~ExactSumBounds();
    ExactSumBounds(const ExactSumBounds&) = delete;
    ExactSumBounds& operator=(const ExactSumBounds&) = delete;

    /// Where the windows' products come from for bounds made from now on: the byte tiles where they are fast
    /// (Auto: templates of kTileTemplate pixels or more after kTileStart, narrower ones as
    /// kNarrowTileTemplate says), never (Off), or the tiles for
    /// every template from the first cell, even where they are summed pixel by pixel (Always, for tests on
    /// any processor), or for narrow templates' foretold blocks only, from the first (Foretold, the same),
    /// those made a band of block rows at a time as the cells reach them, as long searches make them, in
    /// searches of any size (Rolling, the same).
    /// Whole templates of the widest level only; any thread.
    enum class TileUse { Auto, Off, Always, Foretold, Rolling };
    static void SetTileUse(TileUse use);
    static TileUse CurrentTileUse();
    /// True where Bound takes P from byte tiles (TileProducts) for the rows the box sums serve.
    bool Tiled() const { return m_tiled; }

    /// The threshold the asking search's cells are tested against (lowerIsBetter: at or below it passes).
    /// With it the cells of the first rows asked for, a coarse grid's, foretell where the flood after them
    /// will ask densely: narrow templates' tiles make those blocks in bursts from the start (see Foretell).
    void WatchCandidate(float candidate, bool lowerIsBetter);

    bool Usable() const { return m_usable; }
    /// True where the bounds cost much less than the scores they spare: usable, with 8-bit dot products.
    bool Pays() const { return m_usable && m_dot; }
    /// The share of the bounded cells the bounds must settle to cost less than the scores they spare. The
    /// cross-correlation's row kernels score a row's neighbours for little more than one, so the few cells
    /// left open, scattered, cost about what the whole row did: on photographs its 64- and 128-pixel
    /// templates settle 91-92% (with the allowance by binades) and run 5-20% slower, parts settle 96-99.9%
    /// and run 10-30% faster. A covariance score costs some five times its bounds.
    /// With the tiles' products, -4's bounds of templates below kAloneTemplate cost so much less than their
    /// walks that half the cells settled pays (photo 2592 x 1944 with a 64-pixel template 35-40% faster); from
    /// kAloneTemplate they stay on alone as before, the band bounds off.
    double BreakEven() const
    {
        if (m_method != -4) {
            return 0.2;
        }
        return m_tiled && m_count >= kTileTemplate && m_count < kAloneTemplate ? 0.5 : 0.92;
    }
    /// True where the bounds stay on alone when their trial settles less than BreakEven(): -4 with templates
    /// of kAloneTemplate pixels or more. A walk of those costs so much more than the cell's exact sums that
    /// sparing the walks of the two thirds of a photograph's flood the sums settle pays, where the band bounds
    /// after them, which cost some five times the sums, do not (photo 640 x 480 with a 128-pixel template 15%
    /// faster; with the bands, or with the bounds off, no faster than walking every cell). Where the share
    /// falls short only later, they go off (photo 1024 x 1024 and 2592 x 1944: 5% slower alone).
    bool StaysAlone() const { return m_method == -4 && m_count >= kAloneTemplate; }
    static constexpr int kAloneTemplate = 128 * 128;
    /// The tiles' products serve templates of this many pixels and more; from 64 pixels a block costs a few
    /// tens of its windows' sums.
    static constexpr int kTileTemplate = 64 * 64;
    /// ... and from this many in long searches only (kNarrowTileStart) and while the blocks serve most
    /// cells: a block of a 32-pixel template's windows costs about what forty of its windows' chunk sums
    /// do, and the processor's tile unit takes a microsecond or two to wake after a pause, so only the
    /// densest floods gain (photo 2592 x 1944 with 5 and -5 some 20% faster, with -4 5%; parts 2592 x 1944
    /// with -4 14%), and the sparse ones of smaller searches lose (640 x 480 with the tiles from the start:
    /// photographs at best 3-5% faster, parts 15-20% slower).
    static constexpr int kNarrowTileTemplate = 32 * 32;
    /// Cells to bound before judging the share they settle: some 4 million pixels' worth.
    std::size_t TrialCells() const { return static_cast<std::size_t>(std::max(256, (1 << 22) / std::max(m_count, 1))); }

    /// lo <= score <= hi for n top-left corners inside the image, the score being the one the scorer gives;
    /// lo == hi where the sums prove the score. The box sums (null: never) give S and Q of whole templates'
    /// windows where readying their row costs less than summing the windows.
    /// With side set, lo need only fall on the bound's side of *side (at or above it, or below), itself a
    /// lower bound still: -5's lower bounds then skip their divisions where an estimate decides. And -5's
    /// bounds that both fall on one side of it may lie a float or two outside the plain ones (estimated
    /// roots, no divisions).
    /// rows (rowCount of them, null: none) may tell some of the cells again as bit rows (CellRowBits): the
    /// rows' cells served by the tiles are then taken sixteen columns at a time.
    void Bound(const Position* positions, int n, float* lo, float* hi, BoxSums* boxes = nullptr,
               const float* side = nullptr, const CellRowBits* rows = nullptr, int rowCount = 0);
    /// From now on -4's bounds given a side that straddle it are narrowed by the band-by-band allowance of
    /// CrossPrefixBounds, where that is usable: for bounds that stay on alone, whose open cells each cost a
    /// walk. Where the band bounds (CrossBandBounds) follow, those narrow more.
    void NarrowNearSide() { m_narrow = m_prefixes != nullptr; }
    /// The same for the run of cells (x, y) .. (x + n - 1, y), all inside the matrix. Runs of neighbours go
    /// fastest: their products share each image load among 64 windows.
    void BoundRun(int x, int y, int n, float* lo, float* hi, BoxSums* boxes = nullptr);
    /// The bounds of one window from its exact sums.
    void FromSums(std::int64_t products, std::int64_t sum, std::int64_t squares, float* lo, float* hi) const;
    /// The same for n windows, as Bound finishes them: through the vector lanes where the processor has the
    /// dot products, the same bits but for -4's sums past 2^24, whose lanes allow the walk as much or a little
    /// more.
    void FromSums(const std::int64_t* products, const std::int64_t* sums, const std::int64_t* squares, int n, float* lo,
                  float* hi, const float* side = nullptr) const;
    /// Method -5: bounds of fl(F / root) for F within [firstLow, firstHigh] and the root within [rootLow,
    /// rootHigh], the score 0 where the root is at most 1e-9.
    static void QuotientBounds(double firstLow, double firstHigh, double rootLow, double rootHigh, float* lo, float* hi);

private:
    using Piece = ExactSumPiece;
    static constexpr int kCells = 4;    // windows the pieces' dot products walk together
    static constexpr int kChunk = 64;   // neighbouring windows the chunk sums take together
    static constexpr int kSpan = 256;      // columns the span sums take at most
    static constexpr int kSpanCells = 64;  // and windows
    static constexpr int kStridedCells = 8;  // the fewest a row takes StridedWindowSums for

    /// 5 and -5 with templates ExactPairedChunkSums takes: their chunks with the box sums reach kPairedChunk
    /// windows. (-4 keeps the whole chunks, whose span its quarter chunks' pricing assumes; where it takes no
    /// quarters, m_pairsCross, it pairs as well.)
    bool PairedChunks() const { return (m_method != -4 || m_pairsCross) && m_width > 0 && PairedChunksFit(m_width); }
    void MakePieces();
    // rows (rowCount, null: none) as Bound takes them: their cells' chunks are planned from the bits.
    void Sums(const Position* positions, int n, BoxSums* boxes, std::int64_t* __restrict products, std::int64_t* __restrict sums,
              std::int64_t* __restrict squares, const CellRowBits* rows = nullptr, int rowCount = 0);
    int TiledSums(const Position* positions, int n, BoxSums& boxes, const CellRowBits* rows, int rowCount);
    // What the box row of cells i .. j - 1 (one row of the n) costs: a fresh start where -4 asks, or where
    // the call's rows lie apart (neither shares the row before's).
    std::int64_t BoxRowCost(const Position* positions, int i, int j, int n, const BoxSums& boxes) const;
    int BlocksX() const;
    std::size_t BlockCount() const;
    TileProducts& Tiles();
    void Foretell(const Position* positions, int n, const float* lo, const float* hi);
    void MakeForetold();
    void RollForetold(const Position* positions, int n, const CellRowBits* rows, int rowCount);
    int SpanSums(const Position* positions, int count, const unsigned char* row, std::int64_t* sums,
                 std::int64_t* squares) const;
    bool SpanCovers(const Position* positions, int k, int j, int cells, const unsigned char* row, int* from, int* to,
                    std::int64_t* sums, std::int64_t* squares) const;
    void GroupSums(const unsigned char* const* windows, int cells, bool imageSums, std::int64_t* products,
                   std::int64_t* sums, std::int64_t* squares) const;
    void NeighbourProducts(const unsigned char* corner, std::int64_t* products) const;
    void ChunkSums(const unsigned char* corner, int available, const std::uint32_t* boxSums,
                   const std::uint32_t* boxSquares, const std::uint8_t* offsets, int count, bool quarter,
                   std::int64_t* products, std::int64_t* sums, std::int64_t* squares) const;
    void PortableSums(const unsigned char* window, std::int64_t* products, std::int64_t* sum,
                      std::int64_t* squares) const;
    int FinishAvx512(const std::int64_t* products, const std::int64_t* sums, const std::int64_t* squares, int n,
                     float* lo, float* hi, const float* side) const;
    void CentredBounds(std::int64_t products, std::int64_t sum, std::int64_t squares, float* lo, float* hi) const;
    void CrossBounds(std::int64_t products, std::int64_t squares, float* lo, float* hi) const;

    const unsigned char* m_image = nullptr;
    std::ptrdiff_t m_stride = 0;
    int m_method = 0;
    VectorLevel m_level = VectorLevel::Portable;
    bool m_usable = false;
    bool m_dot = false;           // exact sums through DotSums
    bool m_fullRows = false;      // whole template rows: the box sums hold S and Q
    int m_count = 0;
    std::int64_t m_pieces = 0;    // 64-byte pieces of one window's runs
    bool m_wholePieces = false;   // every piece 64 bytes or two 32s: no masks
    std::vector<TemplateRun> m_runs;
    std::vector<Piece> m_pieceList;
    int m_width = 0;              // template width and height (whole rows)
    int m_height = 0;
    bool m_spans = false;         // runs of windows on a row take S and Q from shared spans (SpanSums)
    bool m_bitRows = false;       // rows told as bits plan their chunks from the bits (the byte compress)
    // Rows of corners a fixed step apart, as a coarse grid's: their sums in one pass (null: none).
    std::unique_ptr<StridedWindowSums> m_strided;
    int m_groups = 0;             // 4-byte groups of a template row, padded (ChunkGroups)
    int m_imageWidth = 0;
    double m_chunkCost = 0.0;     // of a chunk's sums, and of one window's through the pieces
    double m_cellCost = 0.0;
    double m_halfChunkCost = 0.0; // and of a half chunk's
    double m_quarterChunkCost = 0.0; // and of a quarter chunk's (0: none)
    bool m_pairsCross = false;    // -4 takes the paired chunks instead of the quarters (see the constructor)
    int m_wholeCells[2] = {1, 1};  // the fewest corners a whole chunk (paired: with the paired groups) pays for
    int m_halfCells = 1;           // ... a half chunk and a quarter chunk
    int m_quarterCells = 1;
    int m_coverLimit = 1;          // quarters costing at least a whole chunk
    std::vector<Position> m_run;           // BoundRun's cells
    std::vector<std::int32_t> m_rowXs;     // Bound's scratch: the x of a row's corners
    std::vector<std::int64_t> m_products;  // Bound's scratch: the cells' P, S and Q
    std::vector<std::int64_t> m_sums;
    std::vector<std::int64_t> m_squares;
    std::vector<std::int32_t> m_groupTempl;  // per row and group: its four t - 128, 0 past the row
    std::vector<std::int8_t> m_pieceTempl;  // t - 128 per piece, 64 bytes each
    std::vector<std::int8_t> m_shifted;     // t - 128 in run order, for the stretch passes (5, -5)
    bool m_pairedRuns = false;              // every run fits half a vector (PairsRuns)
    std::vector<std::int16_t> m_templ16; // t, for the portable sums
    float m_templSquares = 0.0f;  // what the score divides by, as the scorer holds it (-4, -5)
    double m_walk = 0.0;          // gamma of the walk's N - 1 additions, lifted
    // Methods 5 and -5 (see CentredBounds): the template mean, sum (t - mean), and bounds of sum e^2 and of
    // sum eta^2, eta the rounding error of each e.
    double m_mean = 0.0;
    double m_inverseCount = 0.0;
    double m_centredTotal = 0.0;
    double m_centredSquaresHigh = 0.0;
    double m_allowance = 0.0;     // per unit of sqrt(D): the walk's covariance allowance (5, -5)
    double m_rootLow = 0.0;       // per unit of sqrt(D): the -5 root's bounds
    double m_rootHigh = 0.0;
    // -5 given a side: bounds from an estimated root where they fall on one side (FinishAvx512); the
    // allowance per unit of that root, and the reciprocals of the root bounds' factors.
    bool m_estimatedRoots = false;
    double m_allowanceHigh = 0.0;
    double m_inverseRootLow = 0.0;
    double m_inverseRootHigh = 0.0;
    CrossAllowance m_cross;       // method -4: the walks' allowances and the score's bounds
    std::unique_ptr<CrossPrefixBounds> m_prefixes;  // -4: closer bounds where a side is asked (null: none)
    bool m_narrow = false;
    // The byte tiles' products (Tiled()): made at first use, kept for the search.
    ZkImageData m_imageData{};
    bool m_tiled = false;
    static constexpr std::int64_t kTileStart = std::int64_t{1} << 23;
    // Narrower templates start after 2^18 cells, past a camera image's coarse grid, whose rows would make
    // every block for four cells (from 2^16 cells photo 2592 x 1944 5-8% slower; from 2^17 parts 2592 x
    // 1944 with 5 1-3% slower). The searches of fewer cells (640 x 480 images, parts' sparse floods) gain
    // nothing from them.
    static constexpr std::int64_t kNarrowTileStart = std::int64_t{1} << 28;
    std::int64_t m_tileStart = kTileStart;
    std::int64_t m_asked = 0;     // pixels of the cells bounded so far, up to m_tileStart
    bool m_tilesAtOnce = false;   // TileUse::Always: from the first cell
    // Cells a block not yet made must have been asked for to be made: a coarse grid meets a block in one
    // cell (a stride of a quarter of 64 pixels or more), a flood's rows in runs.
    static constexpr int kTileCells = 2;
    // A row told as bits is served sixteen columns at a time where its words hold this many cells each on
    // average: a word's four quarters cost about what a dozen cells' gathers do, so sparser rows gain nothing.
    static constexpr int kDenseWordCells = 16;
    // ... and kWideTileCells for templates kLeastWideTile to 64 pixels wide, whose blocks cost some 1 us (the
    // cells' sums the other way some 40 ns each): a block asked for fewer serves too few (parts 2592 x 1944
    // with -4: one in ten serves under 4 cells; with 4 here 1-3% faster, with 6 no faster than 2).
    static constexpr int kWideTileCells = 4;
    static constexpr int kLeastWideTile = 50;
    int m_tileCells = kTileCells;
    // Templates narrower than kTileSide keep the tiles only while the blocks made serve kDenseCells cells
    // each, judged whenever the blocks made double from kFirstDensityCheck, and half the cells asked for,
    // judged whenever those double from kFirstShareCheck.
    static constexpr int kTileSide = 64;
    static constexpr std::int64_t kDenseCells = 64;
    static constexpr std::int64_t kFirstDensityCheck = 256;
    static constexpr std::int64_t kFirstShareCheck = 16384;
    bool m_tilesTried = false;
    bool m_tilesStopped = false;      // the other sums take all cells from now on
    std::int64_t m_tileServed = 0;    // cells that took their products from the blocks
    std::int64_t m_tiledAsked = 0;    // cells asked for since the tiles started
    std::int64_t m_checkedBlocks = 0;  // blocks made at the last density check
    std::int64_t m_nextDensityCheck = kFirstDensityCheck;
    std::int64_t m_nextShareCheck = kFirstShareCheck;
    // Before the tiles start (m_tileStart), the blocks foretold: those holding a cell of the coarse grid
    // whose bounds reach the candidate threshold, which the flood fills (photographs: some 140 of their 256
    // cells, parts some 70). Made back to back, as the tile unit runs fastest, a block costs some 270 ns, a
    // fifth of what its cells' chunk sums do (photo 640 x 480 with -4, 5 and -5 15-20% faster, parts
    // 640 x 480 with -4 12%), with the block beside each on the side of a half holding a foretelling cell,
    // where the flood spills: of the cells left to the other sums, 90% lie there, and made in the same burst such
    // a block costs less than their chunk sums (photo 640 x 480 with -4 10% faster, with 5 and -5 15%, parts with
    // -4 and -5 6%). In searches of fewer than kForetoldSearch cells all at once; in longer ones a
    // camera image's grid foretells megabytes of blocks long before the flood reaches them (all at once,
    // photo 2592 x 1944 with 5 19% slower), so there they wait for the flood, and a block row's are made
    // when its cells are first asked for (RollForetold): a few dozen blocks in a burst, just before use
    // (photo and parts 2592 x 1944 with -4, 5 and -5 5-12% faster than without them; a row ahead as well,
    // 2-3% slower than this; with no blocks made as the other cells ask after kNarrowTileStart, 3-8% faster
    // again), where the grid foretells one block in kSparseForetold or more: a sparse flood's few (parts
    // 2592 x 1944 with 5, 3% of the blocks) serve too few cells (8-11% slower). And once kFewestForetold
    // are foretold: fewer do not repay the tiles' set-up (parts 640 x 480 with 5, some 30 blocks: 10%
    // slower).
    static constexpr std::int64_t kForetoldSearch = std::int64_t{1} << 21;
    static constexpr std::size_t kSparseForetold = 16;
    bool m_rolling = false;           // foretold blocks made a band at a time
    bool m_rollAlways = false;        // TileUse::Rolling: in searches of any size
    std::vector<std::pair<int, int>> m_pending;  // rolling: the blocks (by, bx) foretold, not yet made
    std::size_t m_pendingAt = 0;      // ... of which those from here on are still to come
    bool m_pendingListed = false;     // ... with their neighbours, in raster order
    static constexpr std::size_t kFewestForetold = 128;
    std::size_t m_fewestForetold = kFewestForetold;
    bool m_foretelling = false;       // narrow templates, the candidate known, the grid's rows still to come
    bool m_lowerIsBetter = false;
    float m_candidate = 0.0f;
    std::vector<std::uint8_t> m_foretoldMarks;  // per block: 1 foretold, 2 and 4 the halves its grid cells lie in,
                                                // kListed listed beside a foretold one
    static constexpr std::uint8_t kListed = 8;
    std::size_t m_foretoldCount = 0;            // blocks foretold (not those beside them)
    std::vector<std::pair<int, int>> m_foretold;  // blocks (bx, by) to make at the next call
    bool m_onDemand = false;          // the tiles' own start reached: blocks made as their cells ask
    std::int64_t m_demandBase = 0;    // blocks made before that
    std::unique_ptr<TileProducts> m_tiles;
    std::vector<std::uint8_t> m_blockMade;  // per block: the cells asked of it so far, 255 once made
    std::vector<Position> m_rest;           // the cells the tiles leave to the other sums, and where they go
    std::vector<std::int32_t> m_restAt;
    std::vector<std::pair<int, int>> m_blockRuns;  // a row's runs of cells in one block: first, end (-end: left)
    std::vector<std::int64_t> m_restProducts;
    std::vector<std::int64_t> m_restSums;
    std::vector<std::int64_t> m_restSquares;
};

}  // namespace tremova
