// Bounds of the single-precision sums of squared differences from exact integer sums, and what every
// score the images allow is known to pass.
#include "MatchScorer.h"

#include "BoxSums.h"
#include "CrossAllowance.h"
#include "ByteSums.h"
#include "DotStretches.h"
#include "DotSums.h"
#include "ExactSumChunks.h"
#include "KeptProducts.h"
#include "ProductWalk.h"
#include "ScoreTerms.h"
#include "SearchTileProducts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace tremova {

// A pixel's XOR is at most the OR of its two bytes, its difference at most 255; the single-precision sums
// of squared differences at most the largest sum within gamma; cross-correlations are at least 0, their
// normalised form at least -1.
bool MatchScorer::ScoresPass(std::uint32_t threshold) const
{
    unsigned bits = 255;
    if (m_method == 1 || m_method == -1) {
        bits = 0;
        for (std::uint8_t t : m_templ) {
            bits |= t;
        }
        const int width = m_cellsPerRow + m_templWidth - 1;
        for (int y = 0; y < m_imageHeight && bits != 255; ++y) {
            const unsigned char* row = m_image + static_cast<std::ptrdiff_t>(y) * m_imageStride;
            for (int x = 0; x < width; ++x) {
                bits |= row[x];
            }
        }
    }
    return static_cast<std::uint64_t>(bits) * static_cast<std::uint64_t>(m_count) <= threshold;
}

bool MatchScorer::ScoresPass(float threshold) const
{
    switch (m_method) {
    case 3: {
        const double nu = static_cast<double>(m_count) * kUnitRoundoff;
        return nu < 0.5 && static_cast<double>(threshold) >= 65025.0 * m_count * (1.0 + nu / (1.0 - nu)) * (1.0 + 1e-12);
    }
    case 4: return threshold <= 0.0f;
    case -4: return threshold <= -1.0f;
    default: return false;
    }
}

// The integer sums of one window cost about what the row kernels' ordered sums of neighbouring windows
// do, dot-product instruction or not: they pay only behind cheaper bounds that settle most cells first
// (the row sums of 3, the block moments of 4), and for 4 only with the dot-product instruction.
bool MatchScorer::HasBounds() const
{
    return (m_method == 3 || (m_method == 4 && m_dot)) && m_count <= kExactCellLimit;
}

void MatchScorer::BoundMany(const Position* positions, int n, float* lo, float* hi) const
{
    const int runCount = static_cast<int>(m_runs.size());
    for (int i = 0; i < n; ++i) {
        const unsigned char* window = Window(positions[i].x, positions[i].y);
        std::uint32_t sum = 0;
        if (m_dot) {  // (t - i)^2 = t^2 - 2 t i + i^2
            const DotTotals dots = DotSums(m_shifted.data(), window, m_runs.data(), runCount, m_method == 3);
            sum = static_cast<std::uint32_t>(m_method == 4 ? dots.products
                                                           : m_sumTemplSq - 2 * dots.products + dots.squares);
        } else {
            std::uint32_t unused = 0;
            ExactTermSums(ExactTerms::SquaredDifferences, false, m_templ16.data(), window, m_runs.data(), runCount,
                          m_level, &sum, &unused);
        }
        BoundScore(sum, lo + i, hi + i);
    }
}

namespace {

// Windows of one chunk of the chunk sums, and the cells asked for among them from which a chunk costs less
// than the stretch passes (a chunk costs about two passes of sixteen windows). Where the chunks keep their
// windows' products for later calls (KeptProducts), those come for nothing, and chunks pay from fewer cells:
// photo 640 x 480 and 1024 x 1024 and parts 1024 x 1024 with 128-pixel templates 2-3% faster from 20 than
// from 30, about alike from 16 to 24.
constexpr int kChunkWindows = 64;
constexpr int kChunkCells = 30;
constexpr int kKeptChunkCells = 20;
// Windows a kept chunk takes left of the cells: the flood's later calls ask for a run's left neighbours on the
// rows above the one it grows on.
constexpr int kLeftWindows = 2;

// The width of the stretch pass (StretchWidth) that the cells from positions[k] on (up to j, one row)
// fill best, if they fill at least four fifths of it; 0 where none is filled so well. One scan counts the
// cells within each width, the fills compared exactly.
int DenseStretch(const MatchScorer::Position* positions, int k, int j, bool paired)
{
    const int widths[] = {4, 8, kStretchWindows};
    int within[] = {1, 1, 1};
    const int x = positions[k].x;
    for (int c = k + 1; c < j && positions[c].x > positions[c - 1].x && positions[c].x < x + kStretchWindows; ++c) {
        const int d = positions[c].x - x;
        within[0] += d < widths[0];
        within[1] += d < widths[1];
        ++within[2];
    }
    int best = 0;
    int bestCells = 4;  // a fill of four fifths
    int bestWidth = 5;
    for (int w = 0; w < 3; ++w) {
        if (StretchWidth(widths[w], paired) == widths[w] && within[w] * bestWidth >= bestCells * widths[w]) {
            best = widths[w];
            bestCells = within[w];
            bestWidth = widths[w];
        }
    }
    return best;
}

}  // namespace

// Methods 3 and 4: with the window sums of i and i^2 from the box sums, the dot products need only t x i. A
// row of corners takes them where the instructions this saves its cells outweigh readying the row's box sums.
// Method 3's dense rows take the chunk sums, the others the stretch passes.
void MatchScorer::BoundMany(const Position* positions, int n, float* lo, float* hi, BoxSums* boxes,
                            KeptProducts* kept) const
{
    if (!boxes || !m_dot || !m_fullRows || (m_method != 3 && m_method != 4)) {
        BoundMany(positions, n, lo, hi);
        return;
    }
    if (m_chunkTempl.empty()) {
        kept = nullptr;  // only the chunks keep products
    }
    const int runCount = static_cast<int>(m_runs.size());
    const bool pairs = m_pairsRuns;
    const unsigned char* imageEnd = m_image + static_cast<std::ptrdiff_t>(m_imageHeight - 1) * m_imageStride +
                                    (m_cellsPerRow + m_templWidth - 1);
    const std::int64_t pieces = m_pieces;
    // Cells left over from the stretches wait here, with what their sums add to the dot product: a cell's
    // sum is base + factor x dot.
    const std::int64_t factor = m_method == 4 ? 1 : -2;
    const unsigned char* waiting[kGatheredWindows];
    std::int64_t waitingBase[kGatheredWindows];
    int waitingCell[kGatheredWindows];
    int waitingCount = 0;
    const auto flush = [&] {
        std::int64_t dots[kGatheredWindows];
        // One window alone costs a third of a pass of eight for rows of 64 and more, and more than half of one
        // for paired rows. Two windows of rows longer than a piece take a pass of two lanes, for about three
        // quarters of what the two cost alone.
        if (waitingCount == 1 || (waitingCount == 2 && !pairs && pieces <= runCount)) {
            for (int c = 0; c < waitingCount; ++c) {
                dots[c] = DotProducts(m_shifted.data(), waiting[c], m_runs.data(), runCount);
            }
        } else {
            DotGathered(m_shifted.data(), waiting, waitingCount, m_runs.data(), runCount, pairs, dots);
        }
        for (int c = 0; c < waitingCount; ++c) {
            const int k = waitingCell[c];
            BoundScore(static_cast<std::uint32_t>(waitingBase[c] + factor * dots[c]), lo + k, hi + k);
        }
        waitingCount = 0;
    };
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && positions[j].y == positions[i].y) {
            ++j;
        }
        // Of the squares' dot products, the byte sums and the template loads the stretch kernel spares, as
        // measured over 32- to 128-pixel templates: a row of box sums pays for itself with a few cells. On an
        // Intel core a lone cell or two of a 64-pixel-wide template's row come out ahead without (photo 640 x
        // 480 and 1024 x 1024 with 64- and 128-pixel templates 2-5% faster from 24 than from 64, 12 to 32
        // alike, 8 slower).
        constexpr std::int64_t kSavedPerPiece = 24;
        if (static_cast<std::int64_t>(j - i) * pieces * kSavedPerPiece <= boxes->Cost(positions[i].y)) {
            BoundMany(positions + i, j - i, lo + i, hi + i);
            i = j;
            continue;
        }
        const std::uint32_t* sums = nullptr;
        const std::uint32_t* squares = nullptr;
        boxes->Row(positions[i].y, &sums, &squares);
        const auto base = [&](int x) {
            return m_method == 4 ? 128 * static_cast<std::int64_t>(sums[x])
                                 : m_sumTemplSq - 256 * static_cast<std::int64_t>(sums[x]) + squares[x];
        };
        int chunkEnd = i;  // the chunk's end from an earlier cell, where the scan from a later one goes on
        const int y = positions[i].y;
        for (int k = i; k < j;) {
            std::int64_t keptProduct = 0;
            if (kept && kept->Find(positions[k].x, y, &keptProduct)) {
                BoundScore(static_cast<std::uint32_t>(m_sumTemplSq - 2 * keptProduct + squares[positions[k].x]), lo + k,
                           hi + k);
                ++k;
                continue;
            }
            // Where a chunk from the cell on holds enough of the row's cells, the chunk sums give the P of all
            // its windows at about half a stretch pass's price a window.
            if (!m_chunkTempl.empty()) {
                int end = std::max(chunkEnd, k + 1);
                while (end < j && positions[end].x > positions[end - 1].x &&
                       positions[end].x < positions[k].x + kChunkWindows) {
                    ++end;
                }
                chunkEnd = end;
                if (end - k >= (kept ? kKeptChunkCells : kChunkCells)) {
                    // The chunk (a half one where the cells lie within 32 windows) gives every window it takes,
                    // for later calls: it starts up to kLeftWindows left of the cells where they leave room.
                    const int first = positions[k].x;
                    const int span = positions[end - 1].x - first;
                    const int windows = kept ? (span < kChunkWindows / 2 ? kChunkWindows / 2 : kChunkWindows) : span + 1;
                    const int x0 = first - std::min({kept ? kLeftWindows : 0, windows - 1 - span, first});
                    const int count = std::min(windows, m_cellsPerRow - x0);
                    std::uint8_t offsets[kChunkWindows];
                    for (int d = 0; d < count; ++d) {
                        offsets[d] = static_cast<std::uint8_t>(d);
                    }
                    std::int64_t products[kChunkWindows], unusedSums[kChunkWindows], unusedSquares[kChunkWindows];
                    const int available = m_cellsPerRow + m_templWidth - 1 - x0;  // to the image row's end
                    ExactChunkSums(Window(x0, y), m_imageStride, m_templWidth, static_cast<int>(m_runs.size()),
                                   m_chunkTempl.data(), available, sums + x0, squares + x0, offsets, count, products,
                                   unusedSums, unusedSquares);
                    for (int c = k; c < end; ++c) {
                        const std::int64_t p = products[positions[c].x - x0];  // sum of t x i
                        BoundScore(static_cast<std::uint32_t>(m_sumTemplSq - 2 * p + squares[positions[c].x]), lo + c,
                                   hi + c);
                    }
                    if (kept) {
                        kept->Keep(x0, y, count, products);
                    }
                    k = end;
                    continue;
                }
            }
            // Cells a few columns apart share one pass of the stretch kernel, which loads each template
            // vector once for all of them, where they fill most of it; a pass at the row's end moves left to
            // stay inside the image. The others wait for a pass of windows anywhere.
            const int width = DenseStretch(positions, k, j, pairs);
            if (width == 0 || m_cellsPerRow < width) {
                const int x = positions[k].x;
                waiting[waitingCount] = Window(x, positions[k].y);
                waitingBase[waitingCount] = base(x);
                waitingCell[waitingCount++] = k++;
                if (waitingCount == kGatheredWindows) {
                    flush();
                }
                continue;
            }
            int end = k + 1;
            while (end < j && positions[end].x > positions[end - 1].x && positions[end].x < positions[k].x + width) {
                ++end;
            }
            const int x0 = std::max(0, std::min(positions[k].x, m_cellsPerRow - width));
            std::int64_t dots[kStretchWindows];
            DotStretch(m_shifted.data(), Window(x0, positions[k].y), m_runs.data(), runCount, width, pairs, dots,
                       imageEnd);
            for (; k < end; ++k) {
                const int x = positions[k].x;
                BoundScore(static_cast<std::uint32_t>(base(x) + factor * dots[x - x0]), lo + k, hi + k);
            }
        }
        i = j;
    }
    if (waitingCount > 0) {
        flush();
    }
}

// What the exact products cost here, in ns: a block of tiles about kTileBlockNs plus kTileNsPerPixel per
// template pixel (16 x 16 to 128 x 128 templates, a block alone; a column of four costs some 40% less a
// block); one cell the old way about its pixels times kChunkNsPerPixel in method 3's chunks, kDotNsPerPixel in
// the stretches and gathered lanes. A made block pays for the share of its windows the search goes on to
// ask for, less what the search loses besides (the processor runs slower for a few microseconds after its
// tile multiplies): as measured on photographs and parts, half for 3's chunks (its floods are dense), a
// tenth elsewhere (3's stretches bound floods of small templates; 4's block moments leave it their thin
// edges, where 128 x 128 comes out a few percent faster with tiles once the flood is wide, below, and 64 x 64
// some 8-12% slower).
constexpr double kTileBlockNs = 300.0;
constexpr double kTileNsPerPixel = 0.25;
constexpr double kChunkNsPerPixel = 0.0059;
constexpr double kDotNsPerPixel = 0.0113;
constexpr double kChunkShare = 0.5;
constexpr double kOtherShare = 0.1;
// Where blocks pay for a small share of their windows, the search's exact sums take the old way until they
// were asked for this many cells: a search that asks for fewer has a few thin floods, whose blocks' windows
// are mostly never asked for (photo 640 x 480 with a 128 x 128 template asks for some 560 and came out 5%
// slower with tiles; 1024 x 1024 and 2592 x 1944 ask for 13,000 to 20,000 and come out 2-6% faster).
constexpr std::int64_t kTileWaitCells = 2000;
namespace {
std::atomic<std::int64_t> g_tileWait{-1};
}  // namespace
// A block's windows take the old way until this many were asked for: a lone grid cell or a flood's edge
// asks for a few, a flood's inside for most (photo 640 x 480 and 1024 x 1024, 128 x 128: best from 4, 8
// about 5% slower, 32 some 25%).
constexpr int kTileAskedToPay = 4;
// The blocks made under a block that pays: 3's floods run on down, 4's, left to the thin edges the block
// moments leave open, reach fewer of them (photo 1024 x 1024 with a 128 x 128 template: 4 some 2% faster
// with two below than with three, 3 about 1% slower).
constexpr int kTileBlocksBelowCross = 2;

bool MatchScorer::TilesPay() const
{
    const double pixels = static_cast<double>(m_count);
    const double perWindow = (kTileBlockNs + kTileNsPerPixel * pixels) / 256.0;
    const bool chunks = !m_chunkTempl.empty();
    const double old = pixels * (chunks ? kChunkNsPerPixel : kDotNsPerPixel);
    return perWindow <= old * (chunks ? kChunkShare : kOtherShare);
}

void MatchScorer::SetTileWait(std::int64_t cells)
{
    g_tileWait.store(cells);
}

std::int64_t MatchScorer::TileWait() const
{
    const std::int64_t set = g_tileWait.load();
    if (set >= 0) {
        return set;
    }
    return SearchTileProducts::Chosen() == SearchTileProducts::Use::Auto && m_chunkTempl.empty() ? kTileWaitCells : 0;
}

std::unique_ptr<SearchTileProducts> MatchScorer::MakeTileProducts() const
{
    if (!HasBounds() || !m_fullRows || (m_method != 3 && m_method != 4) || m_count == 0 ||
        m_count > kExactCellLimit || !SearchTileProducts::Wanted() ||
        (SearchTileProducts::Chosen() == SearchTileProducts::Use::Auto && !TilesPay())) {
        return nullptr;
    }
    ZkImageData image{};
    image.imageData = m_image;
    image.height = m_imageHeight;
    image.width = m_cellsPerRow + m_templWidth - 1;
    image.widthStep = static_cast<int>(m_imageStride);
    image.imageType = RIT_GRAY;
    return std::make_unique<SearchTileProducts>(image, m_templ.data(), m_templWidth, m_count / m_templWidth,
                                                kTileAskedToPay,
                                                m_method == 4 ? kTileBlocksBelowCross : SearchTileProducts::kMostBlocksBelow);
}

// P exact from the tiles: 4's sum is P itself, 3's t^2 - 2 t i + i^2 takes the squares from the box sums.
// The cells whose blocks do not pay yet take the old way, all in one call.
void MatchScorer::BoundMany(const Position* positions, int n, float* lo, float* hi, BoxSums* boxes,
                            KeptProducts* kept, SearchTileProducts* tiles) const
{
    if (!tiles || (m_method == 3 && !boxes) || !tiles->Ask(positions, n)) {
        BoundMany(positions, n, lo, hi, boxes, kept);
        return;
    }
    std::vector<Position>& rest = tiles->restPositions;
    std::vector<int>& restCells = tiles->restCells;
    rest.clear();
    restCells.clear();
    for (int i = 0; i < n;) {
        const int y = positions[i].y;
        int j = i + 1;
        while (j < n && positions[j].y == y) {
            ++j;
        }
        const std::uint32_t* squares = nullptr;
        constexpr int kBlock = TileProducts::kBlock;
        const int by = y / kBlock;
        const int dy = y % kBlock;
        int bx = -1;  // the block of the cell before, mostly the cell's own
        const std::uint32_t* block = nullptr;
        for (int k = i; k < j; ++k) {
            const int x = positions[k].x;
            if (x / kBlock != bx) {
                bx = x / kBlock;
                block = tiles->MadeBlock(bx, by);
            }
            if (!block) {
                rest.push_back(positions[k]);
                restCells.push_back(k);
                continue;
            }
            const std::uint32_t p = block[dy * kBlock + x % kBlock];
            if (m_method == 4) {
                BoundScore(p, lo + k, hi + k);
                continue;
            }
            if (!squares) {
                const std::uint32_t* sums = nullptr;
                boxes->Row(y, &sums, &squares);
            }
            BoundScore(static_cast<std::uint32_t>(m_sumTemplSq - 2 * static_cast<std::int64_t>(p) + squares[x]), lo + k,
                       hi + k);
        }
        i = j;
    }
    if (rest.empty()) {
        return;
    }
    const std::size_t count = rest.size();
    if (tiles->restLow.size() < count) {
        tiles->restLow.resize(count);
        tiles->restHigh.resize(count);
    }
    BoundMany(rest.data(), static_cast<int>(count), tiles->restLow.data(), tiles->restHigh.data(), boxes, kept);
    for (std::size_t c = 0; c < count; ++c) {
        lo[restCells[c]] = tiles->restLow[c];
        hi[restCells[c]] = tiles->restHigh[c];
    }
}

// Every term is a non-negative integer a float holds, so the walk's float sum lies within the allowance
// CrossAllowance proves for such walks of S (a few roundings' worth within S's binade, never more than
// S x gamma). Below 2^24 no addition rounds and S is the score.
void MatchScorer::BoundScore(std::uint32_t sum, float* lo, float* hi) const
{
    if (sum < kExactFloatLimit) {
        *lo = *hi = static_cast<float>(sum);
        return;
    }
    // FloatBelow and FloatAbove of values far above 0, whose float steps are its bits' steps: without the
    // branches, which the cells' sums take either way about as often.
    const double off = m_walkAllowance.Of(sum);
    const double low = static_cast<double>(sum) - off;
    const double high = static_cast<double>(sum) + off;
    const float lowNear = static_cast<float>(low);
    const float highNear = static_cast<float>(high);
    std::uint32_t lowBits = 0;
    std::uint32_t highBits = 0;
    std::memcpy(&lowBits, &lowNear, sizeof lowBits);
    std::memcpy(&highBits, &highNear, sizeof highBits);
    lowBits -= static_cast<std::uint32_t>(static_cast<double>(lowNear) > low);
    highBits += static_cast<std::uint32_t>(static_cast<double>(highNear) < high);
    std::memcpy(lo, &lowBits, sizeof lowBits);
    std::memcpy(hi, &highBits, sizeof highBits);
}

void MatchScorer::BoundByWalk(const Position* positions, int n, float threshold, float* lo, float* hi) const
{
    const double walkUp = m_walkAllowance.walkUp;
    const int runCount = static_cast<int>(m_runs.size());
    for (int i = 0; i < n; ++i) {
        ProductWalk::Bound(m_templ.data(), m_shifted.data(), Window(positions[i].x, positions[i].y), m_runs.data(),
                           runCount, threshold, walkUp, lo + i, hi + i);
    }
}

}  // namespace tremova
