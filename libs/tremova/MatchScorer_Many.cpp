// The many-window paths of MatchScorer: wide row kernels over neighbouring windows, exact integer sums,
// and the portable eight-lane walk over any windows; each gives every window the one-window score.
#include "MatchScorer.h"

#include "ByteSums.h"
#include "FloatRows.h"
#include "GatheredCross.h"
#include "PairRows.h"
#include "ScoreTerms.h"

#if defined(__SSE2__)
#include "LanePixels.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace tremova {

namespace {

#if defined(__SSE2__)

// The exact shortcut of AddLanes; false when some lane's sum may round.
template <typename Term>
bool AddExactLanes(float* sums, const std::uint8_t* templ, const unsigned char* const* rows, int n, Term term)
{
    if (n > kExactRunLimit) {
        return false;
    }
    for (int k = 0; k < 8; ++k) {
        if (!(sums[k] < static_cast<float>(kExactFloatLimit))) {
            return false;
        }
    }
    std::uint32_t exactSums[8];
    for (int k = 0; k < 8; ++k) {
        std::uint32_t s = 0;
        for (int p = 0; p < n; ++p) {
            s += term(templ[p], rows[k][p]);
        }
        if (static_cast<std::uint64_t>(sums[k]) + s >= kExactFloatLimit) {
            return false;
        }
        exactSums[k] = s;
    }
    for (int k = 0; k < 8; ++k) {
        sums[k] += static_cast<float>(exactSums[k]);
    }
    return true;
}

// AddIntegerTerms for eight windows at once (rows: each lane's pixels of one run); each lane's sum is
// the one AddIntegerTerms gives.
template <typename Term>
void AddLanes(float* sums, const std::uint8_t* templ, const unsigned char* const* rows, int n, Term term)
{
    if (AddExactLanes(sums, templ, rows, n, term)) {
        return;
    }
    __m128 lo = _mm_loadu_ps(sums);
    __m128 hi = _mm_loadu_ps(sums + 4);
    ForEachLanePixel(rows, n, [&](int p, __m128 imageLo, __m128 imageHi) {
        const __m128 t = _mm_set1_ps(static_cast<float>(templ[p]));
        lo = _mm_add_ps(lo, term(t, imageLo));
        hi = _mm_add_ps(hi, term(t, imageHi));
    });
    _mm_storeu_ps(sums, lo);
    _mm_storeu_ps(sums + 4, hi);
}

// The two sums of method -4 (products, image squares) in one walk when either may round.
void AddLanePairs(float* products, float* imageSquares, const std::uint8_t* templ, const unsigned char* const* rows,
                  int n)
{
    float savedProducts[8];
    std::copy(products, products + 8, savedProducts);
    if (AddExactLanes(products, templ, rows, n, Product{})) {
        if (AddExactLanes(imageSquares, templ, rows, n, ImageSq{})) {
            return;
        }
        std::copy(savedProducts, savedProducts + 8, products);
    }
    __m128 pLo = _mm_loadu_ps(products), pHi = _mm_loadu_ps(products + 4);
    __m128 sLo = _mm_loadu_ps(imageSquares), sHi = _mm_loadu_ps(imageSquares + 4);
    ForEachLanePixel(rows, n, [&](int p, __m128 imageLo, __m128 imageHi) {
        const __m128 t = _mm_set1_ps(static_cast<float>(templ[p]));
        pLo = _mm_add_ps(pLo, _mm_mul_ps(t, imageLo));
        pHi = _mm_add_ps(pHi, _mm_mul_ps(t, imageHi));
        sLo = _mm_add_ps(sLo, _mm_mul_ps(imageLo, imageLo));
        sHi = _mm_add_ps(sHi, _mm_mul_ps(imageHi, imageHi));
    });
    _mm_storeu_ps(products, pLo);
    _mm_storeu_ps(products + 4, pHi);
    _mm_storeu_ps(imageSquares, sLo);
    _mm_storeu_ps(imageSquares + 4, sHi);
}

#endif

// Positions along one row at most two cells apart: every other cell, as grids of step 2 and the cells
// they leave between them come, is still cheaper through the row kernels than window by window.
int RowGroupEnd(const MatchScorer::Position* positions, int n, int i)
{
    int j = i + 1;
    while (j < n && positions[j].y == positions[i].y && positions[j].x > positions[j - 1].x &&
           positions[j].x - positions[j - 1].x <= 2) {
        ++j;
    }
    return j;
}

// Cuts positions i .. j - 1 of one row group into vectors of `lanes` neighbouring windows; a vector that
// would run past the row's last cell is moved left to end there (cells it scores twice get the same
// scores, and no read leaves the image).
void CutIntoBlocks(const MatchScorer::Position* positions, int i, int j, int lanes, int cellsPerRow,
                   std::vector<RowBlock>& blocks)
{
    for (int k = i; k < j;) {
        const int gx = std::min(positions[k].x, cellsPerRow - lanes);
        int end = k;
        while (end < j && positions[end].x < gx + lanes) {
            ++end;
        }
        blocks.push_back({gx, positions[i].y, k, end});
        k = end;
    }
}

}  // namespace

void MatchScorer::ScoreManyFloat(const Position* positions, int n, float* out, bool tryExact) const
{
    if (!HasLaneKernel()) {
        for (int i = 0; i < n; ++i) {
            out[i] = ScoreFloat(positions[i].x, positions[i].y);
        }
        return;
    }
    const int lanes = m_level == VectorLevel::Avx512 ? kAvx512Lanes : (m_level == VectorLevel::Avx2 ? kAvx2Lanes : 0);
    const bool vectors = lanes > 0 && m_cellsPerRow >= lanes;
    int local[64] = {};
    std::vector<int> heap;
    int* scattered = n <= 64 ? local : (heap.resize(static_cast<std::size_t>(n)), heap.data());
    int scatteredCount = 0;
    std::vector<RowBlock> blocks;
    std::vector<std::pair<int, int>> shortGroups;  // row groups too short to fill half a vector
    // Method 5: groups spanning a block of windows go through the float blocks, which share each
    // pixel's conversion and load among more windows than the row kernels do.
    const bool centredBlocks = m_method == 5 && m_fullRows &&
                               static_cast<std::uint64_t>(m_count) * 255 < kExactFloatLimit &&
                               CentredBlocks::Usable(m_level) && m_cellsPerRow >= CentredBlocks::kWindows;
    std::unique_ptr<CentredBlocks> centred;
    for (int i = 0; i < n;) {
        const int j = RowGroupEnd(positions, n, i);
        if (centredBlocks && positions[j - 1].x - positions[i].x + 1 >= CentredBlocks::kWindows) {
            if (!centred) {
                centred = std::make_unique<CentredBlocks>(m_image, m_imageStride, m_cellsPerRow + m_templWidth - 1,
                                                          m_centred, m_templWidth, static_cast<int>(m_runs.size()));
            }
            ScoreCentredGroup(*centred, positions, i, j, out);
            i = j;
            continue;
        }
        // A vector of neighbours costs about one pass of the scattered lanes, so it pays from half its lanes.
        if (vectors && 2 * (j - i) >= lanes) {
            CutIntoBlocks(positions, i, j, lanes, m_cellsPerRow, blocks);
        } else {
            for (int k = i; k < j; ++k) {
                scattered[scatteredCount++] = k;
            }
            shortGroups.push_back({i, j});
        }
        i = j;
    }
    if (tryExact) {
        scatteredCount = ScoreExact(positions, scattered, scatteredCount, out);
    }
    if (vectors && scatteredCount > 0) {
        // The short groups still holding a cell, as vectors of their own: they may fill the passes' spare
        // vectors for less than the scattered lanes cost. Their cells the exact sums gave get the same again.
        std::vector<RowBlock> extra;
        int left = 0;
        for (const auto& group : shortGroups) {
            const int first = left;
            while (left < scatteredCount && scattered[left] < group.second) {
                ++left;
            }
            if (left > first) {
                CutIntoBlocks(positions, group.first, group.second, lanes, m_cellsPerRow, extra);
            }
        }
        const int before = static_cast<int>(blocks.size());
        if (PassesCost(before + static_cast<int>(extra.size())) < PassesCost(before) + ScatteredCost(scatteredCount)) {
            blocks.insert(blocks.end(), extra.begin(), extra.end());
            scatteredCount = 0;
        }
    }
    // -4's one or two vectors of neighbours wait on their additions as the gathered lanes do, which besides
    // start past the exact dot products' pixels (a quarter of a 64 x 64 window's, fewer of larger ones'; with
    // 32 x 32 windows the row passes measured no slower): their cells go with the scattered ones.
    if (GathersCross() && !m_walksPairs && blocks.size() <= 2 && m_count > 32 * 32 && m_count <= 64 * 64) {
        for (const RowBlock& b : blocks) {
            for (int k = b.begin; k < b.end; ++k) {
                scattered[scatteredCount++] = k;
            }
        }
        blocks.clear();
    }
    if (HalvesBlocks(blocks.size())) {
        ScoreCrossBlocks(positions, blocks, out);
        blocks.clear();
    }
    const std::size_t passVectors = static_cast<std::size_t>(RowVectors());
    for (std::size_t b = 0; b < blocks.size(); b += passVectors) {
        ScoreBlocks(positions, blocks.data() + b, static_cast<int>(std::min(passVectors, blocks.size() - b)), out);
    }
    ScoreScattered(positions, scattered, scatteredCount, out);
}

// Positions i .. j - 1 of one row group spanning at least a block, a block at a time; the last block
// moves left to end with the group (cells it scores again get the same scores).
void MatchScorer::ScoreCentredGroup(CentredBlocks& blocks, const Position* positions, int i, int j, float* out) const
{
    constexpr int kWindows = CentredBlocks::kWindows;
    float scores[kWindows];
    for (int k = i; k < j;) {
        const int x0 = std::min(positions[k].x, positions[j - 1].x - (kWindows - 1));
        blocks.Score(x0, positions[i].y, scores);
        for (; k < j && positions[k].x < x0 + kWindows; ++k) {
            out[k] = scores[positions[k].x - x0];
        }
    }
}

// Costs of the wide paths relative to a row kernel pass of one vector, as measured over 128 x 128
// templates: a pass of the exact-product sums (3, 4, -4) waits on its additions, so more vectors add
// little; the covariance sums take more instructions per vector. Eight scattered lanes cost about
// 2.4 to 3.2 passes of one vector, one window alone 1 to 2.
double MatchScorer::PassesCost(int vectors) const
{
    const bool centred = m_method == 5 || m_method == -5;
    const double extraVector = centred ? (m_method == 5 ? 0.67 : 0.8) : 0.3;
    const int most = RowVectors();
    const int full = vectors / most;
    const int rest = vectors % most;
    const double pass = 1.0 + extraVector * (most - 1);
    return full * pass + (rest > 0 ? 1.0 + extraVector * (rest - 1) : 0.0);
}

double MatchScorer::ScatteredCost(int cells) const
{
    if (GathersCross()) {
        const int groups = cells / GatheredCross::kWindows;
        const int rest = cells % GatheredCross::kWindows;
        return groups * kGatheredLanes + (rest == 1 ? LoneCrossCost() : (rest > 0 ? kGatheredLanes : 0.0));
    }
    const bool centred = m_method == 5 || m_method == -5;
    const double lanes = centred ? 2.4 : (m_method == -4 ? 3.2 : 2.5);
    const double single = centred ? 1.0 : (m_method == -4 ? 2.0 : 1.0);
    return (cells / kLanes) * lanes + (cells % kLanes == 1 ? single : (cells % kLanes > 1 ? lanes : 0.0));
}

// A -4 window scored alone (ScoreFloat), against a row kernel pass of one vector, on photographs' windows the
// exact sums leave open: a 32 x 32 window's runs mostly add exactly (0.37 against 1.1 us), larger ones walk
// by binades (64 x 64: 1.9 against 3.1 us, 128 x 128: 11.4 against 12.9 us) or one addition after another
// (twice a pass).
double MatchScorer::LoneCrossCost() const
{
    if (m_count <= 32 * 32) {
        return 0.35;
    }
    if (!WalksByBinades()) {
        return 2.0;
    }
    return m_count <= 64 * 64 ? 0.6 : 0.9;
}

bool MatchScorer::GathersCross() const
{
    return m_method == -4 && GatheredCross::Usable(m_level, static_cast<std::ptrdiff_t>(m_imageHeight) * m_imageStride);
}

// The sums the row kernels form for this method.
RowSums MatchScorer::KernelSums() const
{
    switch (m_method) {
    case 3: return RowSums::SquaredDifferences;
    case 4: return RowSums::Products;
    case -4: return RowSums::ProductsAndSquares;
    case 5: return RowSums::Covariance;
    default: return RowSums::CovarianceAndVariance;
    }
}

// Vectors one row kernel pass takes: -4's two chains a vector wait on their fused multiply-adds' latency
// up to some eight vectors.
int MatchScorer::RowVectors() const
{
    return m_method == -4 && m_level == VectorLevel::Avx512 ? kMaxCrossRowVectors : kMaxRowVectors;
}

PairRows& MatchScorer::Pairs() const
{
    if (!m_pairRows) {
        m_pairRows = std::make_shared<PairRows>(m_image, m_imageStride, m_cellsPerRow + m_templWidth - 1, m_imageHeight,
                                                m_runs, m_templ);
    }
    return *m_pairRows;
}

// Whether -4's blocks may go two half-filled ones to a vector: where the runs are long enough to be converted
// a stretch at a time.
bool MatchScorer::HalvesBlocks(std::size_t blocks) const
{
    constexpr int kLeastRun = 32;
    return m_method == -4 && m_level == VectorLevel::Avx512 && !m_walksPairs && blocks > 1 &&
           m_count >= kLeastRun * static_cast<int>(m_runs.size());
}

namespace {

// -4's passes of 1 .. 8 vectors at the AVX-512 level as measured (128 x 128 templates, Sapphire Rapids): the
// fewer vectors, the more each waits on its additions.
constexpr double kCrossPassCost[kMaxCrossRowVectors + 1] = {0.0, 1.5, 1.9, 2.8, 3.0, 3.7, 4.45, 4.8, 5.75};

// Vectors of the next pass, with `left` to go: the passes alike in size, which costs less than full passes
// and a short last one.
std::size_t EvenPass(std::size_t left)
{
    const std::size_t most = kMaxCrossRowVectors;
    const std::size_t passes = (left + most - 1) / most;
    return (left + passes - 1) / passes;
}

double CrossPassesCost(std::size_t vectors)
{
    double cost = 0.0;
    for (std::size_t left = vectors; left > 0; left -= EvenPass(left)) {
        cost += kCrossPassCost[EvenPass(left)];
    }
    return cost;
}

}  // namespace

// -4's blocks in passes alike in size; blocks whose cells all lie in their first eight lanes go two to a
// vector, the second in lanes 8 .. 15, where fewer vectors cost less (a pass of halved vectors measured as fast
// as one of whole ones).
void MatchScorer::ScoreCrossBlocks(const Position* positions, const std::vector<RowBlock>& blocks, float* out) const
{
    std::vector<RowBlock> firsts;
    std::vector<RowBlock> seconds;
    const RowBlock none{0, 0, 0, 0};
    int open = -1;  // a half block waiting for its partner
    for (const RowBlock& b : blocks) {
        if (positions[b.end - 1].x - b.x >= kAvx512Lanes / 2) {
            firsts.push_back(b);
            seconds.push_back(none);
        } else if (open < 0) {
            open = static_cast<int>(firsts.size());
            firsts.push_back(b);
            seconds.push_back(none);
        } else {
            seconds[static_cast<std::size_t>(open)] = b;
            open = -1;
        }
    }
    const bool halves = CrossPassesCost(firsts.size()) < CrossPassesCost(blocks.size());
    const std::vector<RowBlock>& vectors = halves ? firsts : blocks;
    for (std::size_t b = 0; b < vectors.size();) {
        const std::size_t count = EvenPass(vectors.size() - b);
        ScoreBlocks(positions, vectors.data() + b, static_cast<int>(count), out, halves ? seconds.data() + b : nullptr);
        b += count;
    }
}

// One row kernel pass over up to RowVectors() blocks, each its own chain of additions. With halves, vector v
// holds blocks[v]'s first eight lanes and, where halves[v] holds cells, halves[v]'s first eight in lanes
// 8 .. 15 (-4 at the AVX-512 level only).
void MatchScorer::ScoreBlocks(const Position* positions, const RowBlock* blocks, int count, float* out,
                              const RowBlock* halves) const
{
    const bool avx512 = m_level == VectorLevel::Avx512;
    const int lanes = avx512 ? kAvx512Lanes : kAvx2Lanes;
    const RowSums sums = KernelSums();
    const bool centred = m_method == 5 || m_method == -5;
    float first[kMaxCrossRowVectors * kAvx512Lanes];
    float second[kMaxCrossRowVectors * kAvx512Lanes];
    float means[kMaxCrossRowVectors * kAvx512Lanes];
    RowInput input{{}, m_runs.data(), static_cast<int>(m_runs.size()),
                   centred ? m_centred.data() : m_templFloat.data(), centred ? means : nullptr, nullptr};
    std::vector<std::uint32_t> columns;
    for (int v = 0; v < count; ++v) {
        input.windows[v] = Window(blocks[v].x, blocks[v].y);
        if (centred) {
            RowMeans(input.windows[v], lanes, 1, columns, means + lanes * v);
        }
    }
    const unsigned char* seconds[kMaxCrossRowVectors];
    if (halves) {
        for (int v = 0; v < count; ++v) {
            seconds[v] = halves[v].end > halves[v].begin ? Window(halves[v].x, halves[v].y)
                                                         : input.windows[v] + kAvx512Lanes / 2;
        }
        input.halves = seconds;
    }
    if (avx512 && m_walksPairs) {
        Pairs().Sums(input.windows, count, first, second);
    } else if (avx512) {
        RowSumsAvx512(sums, input, count, first, second);
    } else {
        RowSumsAvx2(sums, input, count, first, second);
    }
    for (int v = 0; v < count; ++v) {
        const RowBlock& b = blocks[v];
        for (int k = b.begin; k < b.end; ++k) {
            const int lane = lanes * v + positions[k].x - b.x;
            out[k] = FinishScore(first[lane], second[lane]);
        }
        for (int k = halves ? halves[v].begin : 0; k < (halves ? halves[v].end : 0); ++k) {
            const int lane = lanes * v + lanes / 2 + positions[k].x - halves[v].x;
            out[k] = FinishScore(first[lane], second[lane]);
        }
    }
}

// Methods 3, 4, -4: the positions which[0 .. count - 1] whose exact integer sums give the score are
// scored so; the others move to the front of which, and their count is returned.
int MatchScorer::ScoreExact(const Position* positions, int* which, int count, float* out) const
{
    if (m_templ16.empty() || m_count > kExactCellLimit) {
        return count;
    }
    int left = 0;
    for (int i = 0; i < count; ++i) {
        const Position& p = positions[which[i]];
        if (!ExactScore(Window(p.x, p.y), out + which[i])) {
            which[left++] = which[i];
        }
    }
    return left;
}

// Any positions, eight windows at a time through the portable lane walk, or one at a time where a window
// walks alone; -4's up to 32 at a time through gathered lanes where the level has them.
void MatchScorer::ScoreScattered(const Position* positions, const int* rest, int count, float* out) const
{
    if (GathersCross() && count > 1) {
        constexpr int kGathered = GatheredCross::kMostWindows;
        const int most = m_walksPairs ? GatheredCross::kWindows : kGathered;
        for (int start = 0; start < count; start += most) {
            const int group = std::min(count - start, most);
            std::int32_t offsets[kGathered];
            for (int k = 0; k < group; ++k) {
                const Position& p = positions[rest[start + k]];
                offsets[k] = static_cast<std::int32_t>(p.y * m_imageStride + p.x);
            }
            float products[kGathered];
            float squares[kGathered];
            if (m_walksPairs) {
                Pairs().GatheredSums(offsets, group, products, squares);
            } else {
                GatheredCross::Sums(m_image, offsets, group, m_runs.data(), static_cast<int>(m_runs.size()),
                                    m_templFloat.data(), products, squares, m_templ.data());
            }
            for (int k = 0; k < group; ++k) {
                out[rest[start + k]] = FinishScore(products[k], squares[k]);
            }
        }
        return;
    }
    // The lanes' pass costs about as long as one walk whatever the lanes hold; a walk by binades (method 4)
    // costs less than an eighth of it.
    const bool walks = m_method == 4 && WalksByBinades();
    for (int start = 0; start < count; start += kLanes) {
        const int group = count - start < kLanes ? count - start : kLanes;
        if (group == 1 || walks) {
            for (int k = start; k < start + group; ++k) {
                const Position& p = positions[rest[k]];
                out[rest[k]] = ScoreFloat(p.x, p.y);
            }
            continue;
        }
        const unsigned char* windows[kLanes];
        for (int k = 0; k < kLanes; ++k) {
            const Position& p = positions[rest[start + (k < group ? k : 0)]];  // spare lanes repeat the first
            windows[k] = Window(p.x, p.y);
        }
        float scores[kLanes];
        ScoreLanes(windows, scores);
        for (int k = 0; k < group; ++k) {
            out[rest[start + k]] = scores[k];
        }
    }
}

// Methods 3, 4, -4: the exact integer sums of the window. When they stay below 2^24, so did every partial
// sum of the pixel walk, whose single-precision additions were then all exact: the score is theirs.
bool MatchScorer::ExactScore(const unsigned char* window, float* out) const
{
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    const ExactTerms terms = m_method == 3 ? ExactTerms::SquaredDifferences : ExactTerms::Products;
    const bool squares = m_method == -4;
    constexpr int kRunsPerCheck = 16;  // bright windows pass 2^24 early: stop there
    const int runCount = static_cast<int>(m_runs.size());
    for (int r = 0; r < runCount; r += kRunsPerCheck) {
        ExactTermSums(terms, squares, m_templ16.data(), window, m_runs.data() + r, std::min(kRunsPerCheck, runCount - r),
                      m_level, &first, &second);
        if (first >= kExactFloatLimit || (squares && second >= kExactFloatLimit)) {
            return false;
        }
    }
    *out = FinishScore(static_cast<float>(first), static_cast<float>(second));
    return true;
}

// Means of windows `step` apart on a row as WindowMean forms them. When the sums are exact and every
// template row takes part whole, the windows' column sums are summed once for all of them.
void MatchScorer::RowMeans(const unsigned char* firstWindow, int cells, int step, std::vector<std::uint32_t>& columns,
                           float* means) const
{
    if (!m_fullRows || static_cast<std::uint64_t>(m_count) * 255 >= kExactFloatLimit) {
        for (int c = 0; c < cells; ++c) {
            means[c] = WindowMean(firstWindow + step * c);
        }
        return;
    }
    const int span = step * (cells - 1) + m_templWidth;
    columns.assign(static_cast<std::size_t>(span) + 1, 0);
    std::uint32_t* sums = columns.data() + 1;
    for (const Run& run : m_runs) {
        const unsigned char* p = firstWindow + run.imageOffset;
        for (int c = 0; c < span; ++c) {
            sums[c] += p[c];
        }
    }
    for (int c = 1; c < span; ++c) {
        sums[c] += sums[c - 1];  // column c's entry: the sum of columns 0 .. c
    }
    const float count = static_cast<float>(m_count);
    for (int c = 0; c < cells; ++c) {
        const std::uint32_t sum = columns[static_cast<std::size_t>(step * c + m_templWidth)] - columns[static_cast<std::size_t>(step * c)];
        means[c] = static_cast<float>(sum) / count;
    }
}

// The lane walk needs SSE2; elsewhere every window is scored alone, with the same results.
bool MatchScorer::HasLaneKernel() const
{
#if defined(__SSE2__)
    return m_method == 3 || m_method == 4 || m_method == -4 || ((m_method == 5 || m_method == -5) && m_count > 0);
#else
    return false;
#endif
}

#if defined(__SSE2__)

void MatchScorer::ScoreLanes(const unsigned char* const* windows, float* out) const
{
    constexpr int L = kLanes;
    static_assert(L == 8, "the lane walk interleaves eight windows");
    const std::uint8_t* t = m_templ.data();
    float first[L] = {};
    float second[L] = {};
    const unsigned char* rows[L];
    if (m_method == 3 || m_method == 4 || m_method == -4) {
        for (const Run& run : m_runs) {
            for (int k = 0; k < L; ++k) {
                rows[k] = windows[k] + run.imageOffset;
            }
            const std::uint8_t* tr = t + run.templateStart;
            if (m_method == 3) {
                AddLanes(first, tr, rows, run.length, SqDiff{});
            } else if (m_method == 4) {
                AddLanes(first, tr, rows, run.length, Product{});
            } else {
                AddLanePairs(first, second, tr, rows, run.length);
            }
        }
        for (int k = 0; k < L; ++k) {
            out[k] = FinishScore(first[k], second[k]);
        }
        return;
    }
    if (m_method == -5) {
        CentredLanes<true>(windows, first, second);
    } else {
        CentredLanes<false>(windows, first, second);
    }
    for (int k = 0; k < L; ++k) {
        out[k] = FinishScore(first[k], second[k]);
    }
}

template <bool kSquares>
void MatchScorer::CentredLanes(const unsigned char* const* windows, float* sumDe, float* sumDd) const
{
    float means[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        means[k] = WindowMean(windows[k]);
    }
    const __m128 meanLo = _mm_loadu_ps(means);
    const __m128 meanHi = _mm_loadu_ps(means + 4);
    __m128 deLo = _mm_setzero_ps(), deHi = _mm_setzero_ps();
    __m128 ddLo = _mm_setzero_ps(), ddHi = _mm_setzero_ps();
    const unsigned char* rows[kLanes];
    for (const Run& run : m_runs) {
        for (int k = 0; k < kLanes; ++k) {
            rows[k] = windows[k] + run.imageOffset;
        }
        const float* e = m_centred.data() + run.templateStart;
        ForEachLanePixel(rows, run.length, [&](int p, __m128 imageLo, __m128 imageHi) {
            const __m128 ep = _mm_set1_ps(e[p]);
            const __m128 dLo = _mm_sub_ps(imageLo, meanLo);  // float(i) - mean, as one lane alone
            const __m128 dHi = _mm_sub_ps(imageHi, meanHi);
            deLo = _mm_add_ps(deLo, _mm_mul_ps(dLo, ep));
            deHi = _mm_add_ps(deHi, _mm_mul_ps(dHi, ep));
            if (kSquares) {
                ddLo = _mm_add_ps(ddLo, _mm_mul_ps(dLo, dLo));
                ddHi = _mm_add_ps(ddHi, _mm_mul_ps(dHi, dHi));
            }
        });
    }
    _mm_storeu_ps(sumDe, deLo);
    _mm_storeu_ps(sumDe + 4, deHi);
    _mm_storeu_ps(sumDd, ddLo);
    _mm_storeu_ps(sumDd + 4, ddHi);
}

#else

void MatchScorer::ScoreLanes(const unsigned char* const*, float*) const {}

#endif

}  // namespace tremova
