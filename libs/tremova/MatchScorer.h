// The score of one method for a template placed with its top-left corner at a position of an image.
#pragma once

#include "CrossAllowance.h"
#include "PackedXor.h"
#include "RowKernels.h"
#include "VectorLevel.h"
#include "tremova.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace tremova {

class BoxSums;
class KeptProducts;
class SearchTileProducts;
class CentredBlocks;
class PairRows;
class StrideRows;
class SadRows;

/// Scores one template (and optional template mask) against windows of one image by one method.
/// Template-only sums are taken once here, in the same order the per-window sums would take them, so
/// every score equals the one a pixel-by-pixel walk gives. Borrows the images for its lifetime; any thread,
/// one at a time (-4's pair rows, PairRows, are made and filled as its passes first need them).
class MatchScorer {
public:
    /// How many windows the scorer's user scores: for Many it also packs the images' bits for the XOR
    /// counts (PackedXor), which costs a pass over the image and pays back over many windows.
    enum class Windows { Few, Many };

    /// The images must be valid, the mask null or of the template's size; method in -5 .. 5. The
    /// vector level in force now (ActiveVectorLevel) is the one this scorer uses.
    MatchScorer(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method,
                Windows windows = Windows::Few);

    /// Methods 1, -1 (XOR count) and 2, -2 (sum of absolute differences).
    std::uint32_t ScoreInt(int x, int y) const;
    /// Every method; XOR and difference counts converted to float.
    float ScoreFloat(int x, int y) const;
    /// Every method, widened to double (counts directly, the others from their float score).
    double ScoreDouble(int x, int y) const;

    template <typename T> T Score(int x, int y) const;

    using Position = CellPosition;
    /// Scores n positions into out[0 .. n - 1], each exactly as Score<T> would. The single-precision
    /// sums of several windows run side by side, each still adding its own pixels in walk order:
    /// one window's sum is a chain of dependent additions, several chains keep the processor busy.
    /// Positions next to each other on a row (x, x + 1, ...) go fastest: one load feeds every lane.
    template <typename T> void ScoreMany(const Position* positions, int n, T* out) const;

    /// ScoreMany for single-precision scores where many positions lie on one row a stride apart, as a coarse
    /// grid's cells do: those are scored side by side from the regrouped rows, the others as ScoreMany
    /// scores them. The same scores.
    void ScoreStrided(StrideRows& rows, const Position* positions, int n, float* out) const;

    /// ScoreMany of single-precision scores for -4 windows some exact sum of which is known to pass 2^24 (the
    /// exact-sum bounds left them open): the walks give the scores without the exact sums tried first.
    void ScoreManyPastExact(const Position* positions, int n, float* out) const { ScoreManyFloat(positions, n, out, false); }

    /// True when every score these images allow passes the threshold (false when that is not known). The
    /// XOR form reads the whole image.
    bool ScoresPass(std::uint32_t threshold) const;
    bool ScoresPass(float threshold) const;

    /// True for method 3, and for 4 where the processor has 8-bit dot products: scores BoundMany can bound.
    bool HasBounds() const;
    /// Bounds lo <= score <= hi of n positions, from the exact integer sums of their pixels and the
    /// largest error single-precision additions in pixel order can make; lo == hi where the sums prove
    /// the score. Much cheaper than the ordered sums, so a search can settle most cells against a
    /// threshold or a better cell without them. Only when HasBounds().
    void BoundMany(const Position* positions, int n, float* lo, float* hi) const;
    /// The same bounds, with the image's window sums taken from boxes where that costs less (null: never).
    /// Method 3's chunks keep the products of all their windows in kept (null: none), and a later call takes
    /// a cell's from there.
    void BoundMany(const Position* positions, int n, float* lo, float* hi, BoxSums* boxes,
                   KeptProducts* kept = nullptr) const;
    /// The same bounds, the products of the windows whose blocks pay taken from tiles (null: none).
    void BoundMany(const Position* positions, int n, float* lo, float* hi, BoxSums* boxes, KeptProducts* kept,
                   SearchTileProducts* tiles) const;
    /// The tile products for BoundMany where they are wanted (SearchTileProducts::Wanted) and usable: methods
    /// 3 and 4 of a whole template of at most 65536 pixels, where the tiles pay (with Use::On whether or not);
    /// else null.
    std::unique_ptr<SearchTileProducts> MakeTileProducts() const;
    /// Cells a search's exact sums take the old way before it makes the tile products: none for method 3's
    /// chunks or with Use::On, else enough that thin floods never make them.
    std::int64_t TileWait() const;
    /// The tests' hook: every search waits this many cells (negative: the choice above). Any thread.
    static void SetTileWait(std::int64_t cells);

    /// True for method 4 where the walk by binades runs: BoundByWalk can settle windows for less than a score.
    bool BoundsByWalk() const;
    /// Bounds lo <= score <= hi of n positions on one side of threshold, from the exact sums of the walk's
    /// pieces and as much of the walk as that takes (ProductWalk::Bound); lo == hi: the score. Only when
    /// BoundsByWalk().
    void BoundByWalk(const Position* positions, int n, float threshold, float* lo, float* hi) const;
    /// True when ScoreMany counts XOR bits over packed planes.
    bool PacksBits() const { return m_packed != nullptr; }
    /// True when ScoreMany of counts scores neighbouring windows of a row for about the price of one.
    bool CountsShareRowWork() const { return m_packed && m_packed->SharesRowWork(); }

    /// True when ScoreRow scores a row's neighbouring windows together (methods 2 and -2 with
    /// Windows::Many, where the level and the template allow).
    bool ScoresRows() const { return m_sadRows != nullptr; }
    /// out[k] = ScoreInt(x + k, y) for k = 0 .. n - 1, every window inside the image. Only when ScoresRows().
    void ScoreRow(int x, int y, int n, std::uint32_t* out) const;
    /// True when ScoreRow takes four template pixels an instruction (SadRows::FourPixelGroups).
    bool ScoresRowsInGroups() const;

    /// The level this scorer's wide paths use.
    VectorLevel Level() const { return m_level; }
    /// True when -4's passes and gathered lanes add bfloat16 pairs (PairRows).
    bool WalksPairs() const { return m_walksPairs; }

    /// Pixels that take part (the template area).
    int Count() const { return m_count; }

    /// The pixels that take part in walk order, and where they lie (TemplateRun).
    const std::vector<std::uint8_t>& Pixels() const { return m_templ; }
    const std::vector<TemplateRun>& Runs() const { return m_runs; }
    /// True when every template pixel takes part (no mask, or one with every byte set).
    bool WholeTemplate() const { return m_fullRows; }
    /// Methods 5 and -5: the template pixels' deviations from their mean, in walk order.
    const std::vector<float>& Centred() const { return m_centred; }
    /// The template-side sum the normalised scores divide by: sum t^2 (method -4) or the sum of the
    /// squared deviations (-5), each as the single-precision walk formed it.
    float TemplateSquares() const { return m_method == -4 ? m_sumTemplSqFloat : m_sumCentredSq; }

    using Run = TemplateRun;

private:

    const unsigned char* Window(int x, int y) const;
    void ScoreCentredGroup(CentredBlocks& blocks, const Position* positions, int i, int j, float* out) const;
    std::uint32_t Xor(const unsigned char* window) const;
    std::uint32_t Sad(const unsigned char* window) const;
    float Ssd(const unsigned char* window) const;
    float SsdNormalised(const unsigned char* window) const;
    float Cross(const unsigned char* window) const;
    // Method 4's walk by binades (ProductWalk) stands in for the plain walk of one window.
    bool WalksByBinades() const;
    float CrossNormalised(const unsigned char* window) const;
    float Covariance(const unsigned char* window) const;
    float Correlation(const unsigned char* window) const;
    float WindowMean(const unsigned char* window) const;
    bool HasLaneKernel() const;
    float FinishScore(float first, float second) const;
    void ScoreManyFloat(const Position* positions, int n, float* out, bool tryExact = true) const;
    int ScoreExact(const Position* positions, int* which, int count, float* out) const;
    void ScoreManySad(const Position* positions, int n, std::uint32_t* out) const;
    void ScoreScattered(const Position* positions, const int* which, int count, float* out) const;
    int RowVectors() const;
    double PassesCost(int vectors) const;
    double ScatteredCost(int cells) const;
    // Method -4's scattered windows walk in gathered lanes (GatheredCross).
    bool GathersCross() const;
    double LoneCrossCost() const;
    PairRows& Pairs() const;  // made at the first pass that takes them
    bool TilesPay() const;    // the tiles' products cost less than the dot products' for the cells asked
    bool ExactScore(const unsigned char* window, float* out) const;
    void BoundScore(std::uint32_t sum, float* lo, float* hi) const;
    void ScoreBlocks(const Position* positions, const RowBlock* blocks, int count, float* out,
                     const RowBlock* halves = nullptr) const;
    bool HalvesBlocks(std::size_t blocks) const;
    void ScoreCrossBlocks(const Position* positions, const std::vector<RowBlock>& blocks, float* out) const;
    struct StridedRuns {
        std::vector<std::ptrdiff_t> offsets;  // per template column
        std::vector<TemplateRun> runs;
        std::vector<const std::ptrdiff_t*> columns;
        int templHeight = 0;
    };
    void MakeStridedRuns(const StrideRows& rows, int residue, StridedRuns& strided) const;
    void ScoreStridedBlocks(StrideRows& rows, const Position* positions, const RowBlock* blocks, int count,
                            const StridedRuns& strided, std::vector<std::uint32_t>& sums, float* out) const;
    RowSums KernelSums() const;
    void RowMeans(const unsigned char* firstWindow, int cells, int step, std::vector<std::uint32_t>& columns,
                  float* means) const;
    void ScoreLanes(const unsigned char* const* windows, float* out) const;
    template <bool kSquares>
    void CentredLanes(const unsigned char* const* windows, float* sumDe, float* sumDd) const;

    static constexpr int kLanes = 8;
    // Sixteen gathered windows in row kernel passes of one vector (Sapphire Rapids, four pixels a lane gathered
    // at a time: 1.4 and 1.8 left photo 2592 x 1944 1% and 4% slower).
    static constexpr double kGatheredLanes = 1.25;

    const unsigned char* m_image;
    std::ptrdiff_t m_imageStride;
    int m_method;
    VectorLevel m_level;
    int m_cellsPerRow;                   // top-left corners on a row that keep the template inside
    int m_imageHeight;
    int m_templWidth;
    bool m_fullRows = false;             // every template row takes part whole (no mask, or all set)
    std::vector<float> m_templFloat;     // m_templ as floats, for the row kernels
    std::vector<std::int16_t> m_templ16; // m_templ widened, for the exact integer sums
    int m_count = 0;
    unsigned m_imageBits = 0;            // OR of every byte of the image and of the template's pixels
    bool m_dot = false;                  // exact sums through DotSums (method 3)
    std::vector<std::int8_t> m_shifted;  // t - 128 per pixel that takes part, for DotSums
    bool m_pairsRuns = false;            // PairsRuns of the runs
    std::int64_t m_pieces = 0;           // 64-byte pieces of one window's runs
    std::vector<std::int32_t> m_chunkTempl;  // t - 128 in ExactChunkSums' groups, method 3 (else empty)
    std::int64_t m_sumTemplSq = 0;       // sum of t^2, method 3 through DotSums
    CrossAllowance m_walkAllowance;      // the roundings of a walk of m_count non-negative terms
    std::vector<Run> m_runs;
    std::shared_ptr<const PackedXor> m_packed;  // methods 1 and -1 with Windows::Many, where the level allows
    std::shared_ptr<const SadRows> m_sadRows;   // methods 2 and -2 with Windows::Many, where SadRows is usable
    std::vector<std::uint8_t> m_templ;   // template pixels that take part, in walk order
    std::vector<float> m_centred;        // float(t - mean of t), methods 5 and -5
    float m_sumCentredSq = 0.0f;         // sum of the squares of m_centred (-5; 0 for 5)
    float m_sumTemplSqFloat = 0.0f;      // method -4
    bool m_walksPairs = false;           // -4's passes and gathered lanes add bfloat16 pairs (PairRows)
    mutable std::shared_ptr<PairRows> m_pairRows;  // made at the first such pass
    double m_sumTemplSqDouble = 0.0;     // method -3
};

template <typename T> void MatchScorer::ScoreMany(const Position* positions, int n, T* out) const
{
    if constexpr (std::is_same<T, std::uint32_t>::value) {
        if (m_packed) {
            m_packed->Count(positions, n, out);
            return;
        }
        if (m_sadRows) {
            ScoreManySad(positions, n, out);
            return;
        }
        for (int i = 0; i < n; ++i) {
            out[i] = ScoreInt(positions[i].x, positions[i].y);
        }
    } else if constexpr (std::is_same<T, float>::value) {
        ScoreManyFloat(positions, n, out);
    } else if (!HasLaneKernel()) {
        for (int i = 0; i < n; ++i) {
            out[i] = Score<T>(positions[i].x, positions[i].y);  // counts widen to double directly
        }
    } else {
        float local[16];
        std::vector<float> heap;
        float* scores = n <= 16 ? local : (heap.resize(static_cast<std::size_t>(n)), heap.data());
        ScoreManyFloat(positions, n, scores);
        for (int i = 0; i < n; ++i) {
            out[i] = static_cast<T>(scores[i]);
        }
    }
}

template <> inline std::uint32_t MatchScorer::Score<std::uint32_t>(int x, int y) const { return ScoreInt(x, y); }
template <> inline float MatchScorer::Score<float>(int x, int y) const { return ScoreFloat(x, y); }
template <> inline double MatchScorer::Score<double>(int x, int y) const { return ScoreDouble(x, y); }

}  // namespace tremova
