// The exact-sum bounds of -4, 5 and -5 hold the scorer's single-precision score, bit for bit where they
// claim it, at every vector level: over masks, constant and flat windows (a root at or near 0), windows
// of 0 and 255, sums past 2^24 and template sizes on and off the vector widths.
#include "BoxSums.h"
#include "CellRowBits.h"
#include "CrossBandBounds.h"
#include "CrossPrefixBounds.h"
#include "ExactSumBounds.h"
#include "MatchScorer.h"
#include "MatrixSearch.h"
#include "TestImages.h"
#include "VectorTestSupport.h"
#include "VectorLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::CrossBandBounds;
using tremova::CrossPrefixBounds;
using tremova::ExactSumBounds;
using tremova::MatchScorer;
using tremova::VectorLevel;

namespace {

std::vector<Case> BoundCases()
{
    std::vector<Case> cases;
    const auto add = [&](const char* what, TestImage image, TestImage templ, bool masked = false) {
        AddCase(cases, what, std::move(image), std::move(templ), masked ? 91 : 0);
    };
    // Random scenes with their own crops (scores near the top) at the benchmark's sizes and odd ones.
    for (int side : {32, 64, 128}) {
        TestImage image = RandomImage(side + 90, side + 9, static_cast<unsigned>(side));
        TestImage templ = Crop(image, 7, 3, side, side);
        add("random crop", std::move(image), std::move(templ));
    }
    TestImage bumpy = RandomImage(150, 40, 5, 60, 200);
    add("odd 37 x 23", bumpy, Crop(bumpy, 11, 5, 37, 23));
    add("odd 37 x 23, masked", bumpy, Crop(bumpy, 11, 5, 37, 23), true);
    add("one row of 70", bumpy, Crop(bumpy, 3, 9, 70, 1));
    // Rows two to a vector, an odd last one alone; short rows.
    add("32 x 31", bumpy, Crop(bumpy, 4, 2, 32, 31));
    add("20 x 9", bumpy, Crop(bumpy, 30, 7, 20, 9));
    add("masked 64 x 20", RandomImage(140, 30, 6), RandomImage(64, 20, 7), true);
    // Bright windows: every sum far past 2^24.
    add("bright 128", RandomImage(200, 140, 8, 230, 255), RandomImage(128, 128, 9, 230, 255));
    add("all 255, 128", Filled(150, 130, 255), Filled(128, 128, 255));
    // A bright template over dim windows: P passes 2^24 bands before Q does.
    add("bright template, dim windows", RandomImage(110, 80, 14, 50, 120), RandomImage(64, 64, 15, 200, 255));
    // Constant and flat: the -5 root at 0 or tiny, the -4 root at 0 (windows of 0), templates of 0.
    TestImage steps = Pattern(120, 40, [](int x, int) { return x < 50 ? 0 : (x < 80 ? 100 : 101); });
    add("constant and flat windows", steps, RandomImage(32, 32, 10));
    add("flat template", RandomImage(100, 40, 11), Pattern(32, 32, [](int x, int y) { return 100 + (x == 3 && y == 5); }));
    add("constant template", RandomImage(100, 40, 12), Filled(33, 31, 77));
    add("template of 0", RandomImage(100, 40, 13), Filled(32, 32, 0));
    // Halves of 0 and 255 and a checkerboard: the largest spreads and products.
    add("halves", Pattern(160, 70, [](int x, int) { return x < 70 ? 0 : 255; }),
        Pattern(64, 64, [](int x, int y) { return (x + y) % 2 ? 255 : 0; }));
    // Every addition rounding the same way, the walks ending most of their allowance off the exact sums.
    // -4: the first 2065 products (255 x 255) carry the sum past 2^27, where a float's step is 16; each
    // later product 2 x 3 then rounds away whole, each later square 3 x 3 up to 16.
    const auto early = [](int x, int y) { return y * 128 + x < 2065; };
    TestImage image(140, 130);
    TestImage templ(128, 128);
    for (int y = 0; y < 130; ++y) {
        for (int x = 0; x < 140; ++x) {
            image.At(x, y) = early(x, y) && x < 128 ? 255 : 3;
            if (x < 128 && y < 128) {
                templ.At(x, y) = early(x, y) ? 255 : 2;
            }
        }
    }
    add("-4 rounding at every addition", std::move(image), std::move(templ));
    // 5: window and template of seventeen 255s then 0s: the products of the 0s' deviations, 0.07 each, round
    // up to the sum's step of 1/8 every time.
    const auto first17 = [](int x, int y) { return y == 0 && x < 17 ? 255 : 0; };
    add("5 rounding at every addition", Pattern(140, 130, first17), Pattern(128, 128, first17));
    return cases;
}

// The cells of an mw x mh matrix that `taken` picks, as positions and again as bit rows, as a flood tells them.
struct ToldRows {
    std::vector<std::uint64_t> bits;
    std::vector<MatchScorer::Position> positions;
    std::vector<tremova::CellRowBits> rows;
};
template <typename Taken>
ToldRows TellRows(int mw, int mh, Taken taken)
{
    ToldRows told;
    const int words = (mw + 63) / 64;
    told.bits.assign(static_cast<std::size_t>(words) * static_cast<std::size_t>(mh), 0);
    for (int y = 0; y < mh; ++y) {
        std::uint64_t* const row = told.bits.data() + static_cast<std::size_t>(words) * static_cast<std::size_t>(y);
        const int first = static_cast<int>(told.positions.size());
        for (int x = 0; x < mw; ++x) {
            if (taken(x, y)) {
                row[x / 64] |= std::uint64_t{1} << (x % 64);
                told.positions.push_back({x, y});
            }
        }
        int lo = 0;
        int hi = words;
        while (lo < hi && row[lo] == 0) {
            ++lo;
        }
        while (hi > lo && row[hi - 1] == 0) {
            --hi;
        }
        const int count = static_cast<int>(told.positions.size()) - first;
        if (count > 0) {
            told.rows.push_back({y, lo, hi, row, first, count});
        }
    }
    return told;
}

// Windows of the case: whole rows (the chunk path), single cells, short runs of neighbours up to the
// row's end (four corners from the first one's loads), windows too far apart to share a pass, alone or two
// at a time, and a row whose corners fall back (the rows' scan without the rising rows' vector steps).
std::vector<MatchScorer::Position> AllPositions(int mw, int mh)
{
    std::vector<MatchScorer::Position> positions;
    for (int y = 0; y < mh; ++y) {
        if (y % 6 == 3) {
            // Two apart, a pair of neighbours (a stretch), one apart, a pair: the lone ones go one or two alone.
            for (int x = 0; x < mw; x += 57) {
                for (int d : {0, 11, 22, 23, 34, 45, 46}) {
                    if (x + d < mw) {
                        positions.push_back({x + d, y});
                    }
                }
            }
            continue;
        }
        if (y % 3 == 1 && y > 1) {
            for (int x = 0; x < mw; ++x) {
                if (x % 7 < 3 || x % 7 == 5 || x + 2 >= mw) {
                    positions.push_back({x, y});
                }
            }
            continue;
        }
        if (y % 3 == 2) {
            for (int x = (y * 7) % 5; x < mw; x += 5) {
                positions.push_back({x, y});
            }
            continue;
        }
        for (int x = 0; x < mw; ++x) {
            positions.push_back({x, y});
        }
        if (y % 6 == 0 && y > 0) {
            for (int x = mw - 1; x >= 0 && x >= mw - 70; x -= x % 3 == 0 ? 1 : 2) {
                positions.push_back({x, y});
            }
        }
    }
    return positions;
}

// True where a bound lies within the width of -5's estimated roots' bracket of the plain bound: the quotient's
// 2^-25 and a float's rounding (2^-22 of the bound, with room), and the lifted root's share of the allowance
// (2^-24 of the plain bounds' width, which spans the allowance twice, with room).
bool NearPlain(float bound, float plain, float plainLo, float plainHi)
{
    const double width = std::ldexp(std::fabs(plain), -22) + std::ldexp(double{plainHi} - plainLo, -24);
    return std::fabs(double{bound} - plain) <= width;
}

TEST(ExactSumBounds, HoldTheScoreAtEveryLevel)
{
    const std::vector<Case> cases = BoundCases();
    for (VectorLevel level : Levels()) {
        LevelCap cap(level);
        for (const Case& c : cases) {
            ZkImage mask = c.mask ? c.mask->Get() : nullptr;
            const int mw = c.image.Width() - c.templ.Width() + 1;
            const int mh = c.image.Height() - c.templ.Height() + 1;
            const std::vector<MatchScorer::Position> positions = AllPositions(mw, mh);
            const int n = static_cast<int>(positions.size());
            for (int method : {-4, 5, -5}) {
                SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method));
                const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, method);
                ExactSumBounds bounds(c.image.Rec(), scorer, method);
                ASSERT_TRUE(bounds.Usable());
                tremova::BoxSums boxes(c.image.Rec(), c.templ.Width(), c.templ.Height());
                std::vector<float> lo(positions.size()), hi(positions.size());
                std::vector<float> plainLo, plainHi;
                int off = 0;
                int claimed = 0;
                for (tremova::BoxSums* box : {static_cast<tremova::BoxSums*>(nullptr), &boxes}) {
                    bounds.Bound(positions.data(), n, lo.data(), hi.data(), box);
                    if (box) {
                        // The box sums' S and Q are the windows' own exact sums: the same bounds, bit for bit.
                        for (int i = 0; i < n; ++i) {
                            off += Bits(lo[i]) != Bits(plainLo[i]) || Bits(hi[i]) != Bits(plainHi[i]);
                        }
                    } else {
                        plainLo = lo;
                        plainHi = hi;
                    }
                    for (int i = 0; i < n; ++i) {
                        const float score = scorer.ScoreFloat(positions[i].x, positions[i].y);
                        off += !(lo[i] <= score && score <= hi[i]);
                        if (lo[i] == hi[i]) {
                            ++claimed;
                            off += Bits(lo[i]) != Bits(score);
                        }
                    }
                }
                EXPECT_EQ(off, 0) << "of " << n << " positions, " << claimed << " claimed exact";
                if (c.what == "random crop") {
                    // At the crop the scores are near their largest: the bounds reach some 1.5 (N + 3) u of them
                    // either side (a looser allowance would still hold the score, and only slow the searches).
                    float cropLo = 0.0f, cropHi = 0.0f;
                    bounds.BoundRun(7, 3, 1, &cropLo, &cropHi);
                    const double score = scorer.ScoreFloat(7, 3);
                    EXPECT_LE(cropHi - cropLo, 3.5 * (scorer.Count() + 3) * std::ldexp(1.0, -24) * std::fabs(score));
                }
                // The run form gives the per-cell bounds of the same cells.
                const int y = mh / 2;
                std::vector<float> runLo(static_cast<std::size_t>(mw)), runHi(static_cast<std::size_t>(mw));
                bounds.BoundRun(0, y, mw, runLo.data(), runHi.data());
                for (int x = 0; x < mw; ++x) {
                    const float score = scorer.ScoreFloat(x, y);
                    EXPECT_TRUE(runLo[x] <= score && score <= runHi[x]) << "run cell " << x;
                }
            }
        }
    }
}

// Given a side, as the searches ask, -5's bounds (the method a side changes) hold the score and fall on the
// side of it the plain bounds fall on, so the cells settle as without it: the upper bound the plain one where
// the bounds straddle the side, near it (NearPlain: the estimated roots) where both fall on one side.
// Sides below and above every score, at the scores' median and top, and at cells' plain bounds.
TEST(ExactSumBounds, GivenASideSettleAsThePlainBounds)
{
    const std::vector<Case> cases = BoundCases();
    for (VectorLevel level : Levels()) {
        LevelCap cap(level);
        for (const Case& c : cases) {
            SCOPED_TRACE(Name(level) + " " + c.what);
            ZkImage mask = c.mask ? c.mask->Get() : nullptr;
            const std::vector<MatchScorer::Position> positions =
                AllPositions(c.image.Width() - c.templ.Width() + 1, c.image.Height() - c.templ.Height() + 1);
            const int n = static_cast<int>(positions.size());
            const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, -5);
            ExactSumBounds bounds(c.image.Rec(), scorer, -5);
            tremova::BoxSums boxes(c.image.Rec(), c.templ.Width(), c.templ.Height());
            std::vector<float> plainLo(positions.size()), plainHi(positions.size()), scores(positions.size());
            bounds.Bound(positions.data(), n, plainLo.data(), plainHi.data(), &boxes);
            for (int i = 0; i < n; ++i) {
                scores[i] = scorer.ScoreFloat(positions[i].x, positions[i].y);
            }
            std::vector<float> sorted = scores;
            std::sort(sorted.begin(), sorted.end());
            const float sides[] = {-1.5f, sorted[sorted.size() / 2], sorted.back(), plainLo[n / 3], plainHi[n / 2], 1.5f};
            for (float side : sides) {
                std::vector<float> lo(positions.size()), hi(positions.size());
                bounds.Bound(positions.data(), n, lo.data(), hi.data(), &boxes, &side);
                int off = 0;
                int estimated = 0;
                for (int i = 0; i < n; ++i) {
                    off += !(lo[i] <= scores[i] && scores[i] <= hi[i]) || !(lo[i] <= plainLo[i]) || !(plainHi[i] <= hi[i]) ||
                           (lo[i] >= side) != (plainLo[i] >= side) || (hi[i] >= side) != (plainHi[i] >= side);
                    if (Bits(hi[i]) != Bits(plainHi[i])) {
                        ++estimated;
                        off += (plainLo[i] >= side) != (plainHi[i] >= side) || !NearPlain(hi[i], plainHi[i], plainLo[i], plainHi[i]);
                    }
                }
                EXPECT_EQ(off, 0) << "side " << side << ": of " << n << " positions, " << estimated << " estimated";
            }
        }
    }
}

// Rows told again as bit rows (a flood's lines, up to four a call) plan their chunks from the bits: at every
// level the bounds of the same cells told as positions only, bit for bit, and the score within them, without
// and with the box sums. Rows dense, in runs of seven with gaps of one (a coarse grid's cells left out), in
// runs far apart, sparse, and runs across the words' edges up to the row's end.
TEST(ExactSumBounds, BitRowsGiveThePositionsBounds)
{
    const std::vector<Case> cases = BoundCases();
    const std::vector<bool (*)(int, int, int)> patterns = {
        [](int, int, int) { return true; },
        [](int x, int, int) { return x % 8 != 0; },
        [](int x, int y, int) { return (x + y) % 48 < 12 || (x + y) % 48 >= 40; },
        [](int x, int y, int) { return (x * 7 + y) % 5 == 0; },
        [](int x, int, int mw) { return (x >= 50 && x < 70) || (x >= 120 && x < 140) || x >= mw - 9; },
    };
    for (VectorLevel level : Levels()) {
        LevelCap cap(level);
        for (const Case& c : cases) {
            ZkImage mask = c.mask ? c.mask->Get() : nullptr;
            const int mw = c.image.Width() - c.templ.Width() + 1;
            const int mh = c.image.Height() - c.templ.Height() + 1;
            const ToldRows told = TellRows(mw, mh, [&](int x, int y) {
                return patterns[static_cast<std::size_t>(y) % patterns.size()](x, y, mw);
            });
            const std::vector<MatchScorer::Position>& positions = told.positions;
            const std::vector<tremova::CellRowBits>& rows = told.rows;
            for (int method : {-4, 5, -5}) {
                SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method));
                const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, method);
                ExactSumBounds bounds(c.image.Rec(), scorer, method);
                ASSERT_TRUE(bounds.Usable());
                tremova::BoxSums boxes(c.image.Rec(), c.templ.Width(), c.templ.Height());
                int off = 0;
                for (tremova::BoxSums* box : {static_cast<tremova::BoxSums*>(nullptr), &boxes}) {
                    for (std::size_t r = 0; r < rows.size(); r += 4) {
                        std::vector<tremova::CellRowBits> told(
                            rows.begin() + static_cast<std::ptrdiff_t>(r),
                            rows.begin() + static_cast<std::ptrdiff_t>(std::min(r + 4, rows.size())));
                        const int first = told.front().first;
                        for (tremova::CellRowBits& row : told) {
                            row.first -= first;
                        }
                        const int n = told.back().first + told.back().count;
                        const MatchScorer::Position* cells = positions.data() + first;
                        std::vector<float> lo(static_cast<std::size_t>(n)), hi(lo.size());
                        std::vector<float> plainLo(lo.size()), plainHi(lo.size());
                        bounds.Bound(cells, n, plainLo.data(), plainHi.data(), box);
                        bounds.Bound(cells, n, lo.data(), hi.data(), box, nullptr, told.data(), static_cast<int>(told.size()));
                        off += static_cast<int>(DifferingBits(lo, plainLo) + DifferingBits(hi, plainHi));
                        for (int i = 0; i < n; ++i) {
                            const float score = scorer.ScoreFloat(cells[i].x, cells[i].y);
                            off += !(lo[i] <= score && score <= hi[i]);
                            off += lo[i] == hi[i] && Bits(lo[i]) != Bits(score);
                        }
                    }
                }
                EXPECT_EQ(off, 0) << "of " << positions.size() << " positions";
            }
        }
    }
}

// Images whose template rows outgrow the first-level cache, corners rising by multiples of 4 (the span
// sums), broken by other steps, up to the row's end: at every level the bounds of each corner alone (its
// own pieces), bit for bit, and the score within them, without and with the box sums.
TEST(ExactSumBounds, SpanSumsGiveEachWindowsOwnBounds)
{
    struct Wide {
        const char* what;
        int width, height, w, h, lo, hi;
    };
    const Wide wides[] = {
        {"t32", 1600, 40, 32, 32, 0, 255},
        {"t36 x 33", 1500, 40, 36, 33, 0, 255},
        {"t64", 820, 70, 64, 64, 0, 255},
        {"bright t64 x 80", 820, 100, 64, 80, 230, 255},
        // Bright, tall and narrow: the span's running totals of the squares pass 2^31.
        {"bright 4 x 300", 300, 320, 4, 300, 230, 255},
    };
    // Steps between corners, one list a row, cycled: runs four or eight apart, gaps, other phases.
    const std::vector<std::vector<int>> steps = {{4}, {8}, {4, 4, 8, 4, 6}, {12, 4}, {28, 4, 4}, {4, 4, 1}};
    for (const Wide& wide : wides) {
        const TestImage image = RandomImage(wide.width, wide.height, 41u + static_cast<unsigned>(wide.w), wide.lo, wide.hi);
        const TestImage templ = Crop(image, 5, 3, wide.w, wide.h);
        const int mw = wide.width - wide.w + 1;
        const int mh = wide.height - wide.h + 1;
        std::vector<MatchScorer::Position> positions;
        for (int y = 0; y < mh; ++y) {
            const std::vector<int>& step = steps[static_cast<std::size_t>(y) % steps.size()];
            std::size_t k = 0;
            for (int x = y % 3; x < mw; x += step[k++ % step.size()]) {
                positions.push_back({x, y});
            }
        }
        const int n = static_cast<int>(positions.size());
        for (VectorLevel level : Levels()) {
            LevelCap cap(level);
            for (int method : {-4, 5, -5}) {
                SCOPED_TRACE(Name(level) + " " + wide.what + " method " + std::to_string(method));
                const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
                ExactSumBounds bounds(image.Rec(), scorer, method);
                ASSERT_TRUE(bounds.Usable());
                std::vector<float> aloneLo(positions.size()), aloneHi(positions.size());
                for (int i = 0; i < n; ++i) {
                    bounds.Bound(&positions[i], 1, &aloneLo[i], &aloneHi[i], nullptr);
                }
                tremova::BoxSums boxes(image.Rec(), wide.w, wide.h);
                std::vector<float> lo(positions.size()), hi(positions.size());
                int off = 0;
                for (tremova::BoxSums* box : {static_cast<tremova::BoxSums*>(nullptr), &boxes}) {
                    bounds.Bound(positions.data(), n, lo.data(), hi.data(), box);
                    off += static_cast<int>(DifferingBits(lo, aloneLo) + DifferingBits(hi, aloneHi));
                    for (int i = 0; i < n; ++i) {
                        const float score = scorer.ScoreFloat(positions[i].x, positions[i].y);
                        off += !(lo[i] <= score && score <= hi[i]);
                        off += lo[i] == hi[i] && Bits(lo[i]) != Bits(score);
                    }
                }
                EXPECT_EQ(off, 0) << "of " << n << " positions";
            }
        }
    }
}

// The vector lanes finish the bounds from a window's sums as the plain steps do, bit for bit (-4 past 2^24:
// around the plain bounds): every window
// sum S of a 32 x 32 template (the mean fl(S / N) in every binade, next to the floats' midpoints), the sums
// of a 255 x 257 template (N odd, S up to 2^24) near their top and across, spreads from 0 up, and P and Q
// either side of 2^24 in the same eight lanes (-4's two paths), flat windows whose mean's shift rivals their
// spread; and given a side, at the bound's edge.
TEST(ExactSumBounds, LanesFinishAsThePlainSteps)
{
    struct Sweep {
        int width;
        int height;
        std::int64_t firstSum;  // from 255 N - firstSum
        std::int64_t step;
        bool flat = false;  // spreads below N, P where 5's lower bound turns from negative to not
    };
    // Flat bright windows of the large template: the mean's shift rivals the base, so its rounding reaches the
    // root, and near 0 the lower bound keeps the most of the root's bits.
    const Sweep sweeps[] = {{32, 32, 255 * 1024, 1},
                            {255, 257, 300000, 1},
                            {255, 257, 255 * 65535, 4099},
                            {255, 257, 4000, 1, true}};
    for (VectorLevel level : Levels()) {
        LevelCap cap(level);
        for (const Sweep& sweep : sweeps) {
            const TestImage image = RandomImage(sweep.width + 3, sweep.height + 2, 41);
            const TestImage templ = Crop(image, 2, 1, sweep.width, sweep.height);
            const std::int64_t count = std::int64_t{sweep.width} * sweep.height;
            std::int64_t templTotal = 0;
            for (int y = 0; y < sweep.height; ++y) {
                for (int x = 0; x < sweep.width; ++x) {
                    templTotal += templ.At(x, y);
                }
            }
            std::vector<std::int64_t> products, sums, squares;
            const std::int64_t top = 255 * count;
            if (sweep.flat) {
                const MatchScorer fiveScorer(image.Rec(), templ.Rec(), nullptr, 5);
                const ExactSumBounds five(image.Rec(), fiveScorer, 5);
                for (std::int64_t s = top - sweep.firstSum; s < top; s += sweep.step) {
                    const std::int64_t q = (s * s + count - 1) / count + s % 2;
                    std::int64_t low = 0, high = 255 * s;
                    while (low < high) {
                        const std::int64_t mid = (low + high) / 2;
                        float lo = 0.0f, hi = 0.0f;
                        five.FromSums(mid, s, q, &lo, &hi);
                        if (lo >= 0.0f) {
                            high = mid;
                        } else {
                            low = mid + 1;
                        }
                    }
                    for (std::int64_t p : {low - 1, low}) {
                        products.push_back(p);
                        sums.push_back(s);
                        squares.push_back(q);
                    }
                }
            }
            for (std::int64_t s = top - sweep.firstSum, k = 0; !sweep.flat && s <= top; s += sweep.step, ++k) {
                // Q from the least the spread allows up, P about what the template's mean gives, both past 2^24 and
                // back every few lanes.
                const std::int64_t spreads[] = {0, 1, 7, count / 3, count * 900, count * 20000};
                const std::int64_t q = std::min(255 * 255 * count, (s * s + count - 1) / count + spreads[k % 6]);
                const std::int64_t shifts[] = {0, -5000, 777, -(std::int64_t{1} << 22)};
                const std::int64_t p = std::max<std::int64_t>(0, s * templTotal / count + shifts[(k / 6) % 4]);
                products.push_back(p);
                sums.push_back(s);
                squares.push_back(k % 5 == 4 ? (std::int64_t{1} << 24) - 1 - k % 3 : q);
            }
            const int n = static_cast<int>(products.size());
            for (int method : {-4, 5, -5}) {
                SCOPED_TRACE(Name(level) + " " + std::to_string(sweep.width) + " x " + std::to_string(sweep.height) +
                             " method " + std::to_string(method));
                const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
                const ExactSumBounds bounds(image.Rec(), scorer, method);
                ASSERT_TRUE(bounds.Usable());
                std::vector<float> lo(products.size()), hi(products.size());
                bounds.FromSums(products.data(), sums.data(), squares.data(), n, lo.data(), hi.data());
                int off = 0;
                for (int i = 0; i < n; ++i) {
                    float plainLo = 0.0f, plainHi = 0.0f;
                    bounds.FromSums(products[i], sums[i], squares[i], &plainLo, &plainHi);
                    constexpr std::int64_t kExact = std::int64_t{1} << 24;
                    if (method == -4 && (products[i] >= kExact || squares[i] >= kExact)) {
                        // -4's lanes take a cheaper allowance of the sums past 2^24, no smaller than the plain one.
                        off += !(lo[i] <= plainLo && plainHi <= hi[i]);
                    } else {
                        off += Bits(lo[i]) != Bits(plainLo) || Bits(hi[i]) != Bits(plainHi);
                    }
                }
                EXPECT_EQ(off, 0) << "of " << n << " windows";
                // Given a side at either bound, a float either way of it, or far off: a lower bound no higher and an
                // upper one no lower, each on the same side of it. The upper bound is the same unless both fall on
                // one side, where -5's may take its estimated root: then both lie near the plain ones (NearPlain).
                int wrongSide = 0;
                for (int i = 0; i < n; i += 5) {
                    const float sides[] = {-2.0f, std::nextafter(lo[i], -HUGE_VALF), lo[i], std::nextafter(lo[i], HUGE_VALF),
                                           std::nextafter(hi[i], -HUGE_VALF), hi[i], std::nextafter(hi[i], HUGE_VALF), 2.0f};
                    for (float side : sides) {
                        float sideLo = 0.0f, sideHi = 0.0f;
                        bounds.FromSums(&products[i], &sums[i], &squares[i], 1, &sideLo, &sideHi, &side);
                        wrongSide += !(sideLo <= lo[i]) || (sideLo >= side) != (lo[i] >= side) || !(hi[i] <= sideHi) ||
                                     (sideHi >= side) != (hi[i] >= side);
                        if (Bits(sideHi) != Bits(hi[i])) {
                            wrongSide += method != -5 || (lo[i] >= side) != (hi[i] >= side) ||
                                         !NearPlain(sideLo, lo[i], lo[i], hi[i]) || !NearPlain(sideHi, hi[i], lo[i], hi[i]);
                        } else {
                            wrongSide += (sideLo == sideHi) != (lo[i] == hi[i]);
                        }
                    }
                }
                EXPECT_EQ(wrongSide, 0) << "of " << n << " windows";
            }
        }
    }
}

// The band-by-band allowance holds the walk's float over the same cases (the rounding case walks within a
// third of it), and where the sums climb through several binades it is well inside the exact-sum bounds.
TEST(CrossBandBounds, HoldTheScoreAtEveryLevel)
{
    const std::vector<Case> cases = BoundCases();
    for (VectorLevel level : Levels()) {
        LevelCap cap(level);
        for (const Case& c : cases) {
            SCOPED_TRACE(Name(level) + " " + c.what);
            ZkImage mask = c.mask ? c.mask->Get() : nullptr;
            const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, -4);
            CrossBandBounds bands(c.image.Rec(), scorer, -4);
            ASSERT_TRUE(bands.Usable());
            const std::vector<MatchScorer::Position> positions =
                AllPositions(c.image.Width() - c.templ.Width() + 1, c.image.Height() - c.templ.Height() + 1);
            const int n = static_cast<int>(positions.size());
            std::vector<float> lo(positions.size()), hi(positions.size());
            bands.Bound(positions.data(), n, lo.data(), hi.data());
            EXPECT_EQ(OutsideBounds(scorer, positions, lo, hi), 0) << "of " << n << " positions";
            if (c.what == "random crop" && c.templ.Width() == 128) {
                ExactSumBounds exact(c.image.Rec(), scorer, -4);
                float exactLo = 0.0f, exactHi = 0.0f;
                ExactSumBounds(c.image.Rec(), scorer, -4).BoundRun(7, 3, 1, &exactLo, &exactHi);
                const MatchScorer::Position crop{7, 3};
                float bandLo = 0.0f, bandHi = 0.0f;
                bands.Bound(&crop, 1, &bandLo, &bandHi);
                EXPECT_LT(bandHi - bandLo, 0.8f * (exactHi - exactLo));
            }
        }
    }
    EXPECT_FALSE(CrossBandBounds(Filled(40, 40, 9).Rec(), MatchScorer(Filled(40, 40, 9).Rec(), Filled(8, 8, 9).Rec(), nullptr, 5), 5).Usable());
}

// The band sums are exact integers at every level, so the bounds are the same bits as the pixel-by-pixel
// sums give: one band or many, an odd count, masks, runs past 64 bytes and windows not filling a group.
TEST(CrossBandBounds, SameBoundsAtEveryLevel)
{
    const std::vector<Case> cases = BoundCases();
    for (const Case& c : cases) {
        ZkImage mask = c.mask ? c.mask->Get() : nullptr;
        const std::vector<MatchScorer::Position> positions =
            AllPositions(c.image.Width() - c.templ.Width() + 1, c.image.Height() - c.templ.Height() + 1);
        const int n = static_cast<int>(positions.size());
        const auto bound = [&](VectorLevel level, std::vector<float>& lo, std::vector<float>& hi) {
            LevelCap cap(level);
            const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, -4);
            CrossBandBounds bands(c.image.Rec(), scorer, -4);
            lo.assign(positions.size(), 0.0f);
            hi.assign(positions.size(), 0.0f);
            bands.Bound(positions.data(), n, lo.data(), hi.data());
        };
        std::vector<float> plainLo, plainHi;
        bound(VectorLevel::Portable, plainLo, plainHi);
        for (VectorLevel level : Levels()) {
            SCOPED_TRACE(Name(level) + " " + c.what);
            std::vector<float> lo, hi;
            bound(level, lo, hi);
            EXPECT_EQ(DifferingBits(lo, plainLo), 0u) << "of " << n << " positions";
            EXPECT_EQ(DifferingBits(hi, plainHi), 0u) << "of " << n << " positions";
        }
    }
}

// The exact P = sum t i and Q = sum i^2 of the window at (x, y), pixel by pixel.
void PlainCrossSums(const TestImage& image, const TestImage& templ, int x, int y, std::int64_t* products,
                    std::int64_t* squares)
{
    *products = 0;
    *squares = 0;
    for (int r = 0; r < templ.Height(); ++r) {
        for (int c = 0; c < templ.Width(); ++c) {
            const std::int64_t i = image.At(x + c, y + r);
            *products += templ.At(c, r) * i;
            *squares += i * i;
        }
    }
}

// The band-by-band allowance from the squares at each band's end holds the walk's float over the bound cases
// (the rounding case's walk ends near its allowance) at every level, the same bits as the plain steps: each
// window alone at the midpoint of its exact-sum bounds, a second time once its tile has been asked for often
// enough to be made, and every window straddling one threshold at once (eight lanes a step, across tiles).
// At a 128-pixel crop the bounds are well inside the exact-sum ones.
TEST(CrossPrefixBounds, NarrowedBoundsHoldTheScoreAtEveryLevel)
{
    const std::vector<Case> cases = BoundCases();
    for (const Case& c : cases) {
        ZkImage mask = c.mask ? c.mask->Get() : nullptr;
        const int mw = c.image.Width() - c.templ.Width() + 1;
        const int mh = c.image.Height() - c.templ.Height() + 1;
        const std::vector<MatchScorer::Position> positions = AllPositions(mw, mh);
        const int n = static_cast<int>(positions.size());
        std::vector<std::int64_t> products(positions.size()), squares(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            PlainCrossSums(c.image, c.templ, positions[i].x, positions[i].y, &products[i], &squares[i]);
        }
        // The exact-sum bounds of the plain steps to start from at every level (their lanes allow a little more).
        std::vector<float> lo(positions.size()), hi(positions.size());
        {
            LevelCap cap(VectorLevel::Portable);
            const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, -4);
            ExactSumBounds(c.image.Rec(), scorer, -4).Bound(positions.data(), n, lo.data(), hi.data());
        }
        std::vector<float> plain[2];
        for (VectorLevel level : Levels()) {
            LevelCap cap(level);
            SCOPED_TRACE(Name(level) + " " + c.what);
            const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, -4);
            CrossPrefixBounds prefixes(c.image.Rec(), scorer, -4);
            ASSERT_EQ(prefixes.Usable(), !mask && c.templ.Height() > 1 && scorer.TemplateSquares() > 0.0f);
            if (!prefixes.Usable()) {
                continue;
            }
            std::vector<float> aloneLo(lo), aloneHi(hi);
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i < n; ++i) {
                    float low = lo[i];
                    float high = hi[i];
                    const float middle = low + (high - low) / 2.0f;
                    prefixes.Narrow(&positions[i], 1, &products[i], &squares[i], middle > low ? middle : high, &low, &high);
                    aloneLo[i] = low;
                    aloneHi[i] = high;
                }
            }
            EXPECT_EQ(OutsideBounds(scorer, positions, aloneLo, aloneHi), 0) << "alone, of " << n << " positions";
            const MatchScorer::Position middle = positions[positions.size() / 2];
            const float threshold = scorer.ScoreFloat(middle.x, middle.y);
            std::vector<float> batchLo(lo), batchHi(hi);
            prefixes.Narrow(positions.data(), n, products.data(), squares.data(), threshold, batchLo.data(), batchHi.data());
            EXPECT_EQ(OutsideBounds(scorer, positions, batchLo, batchHi), 0) << "at once, of " << n << " positions";
            std::vector<float> all = aloneLo;
            all.insert(all.end(), aloneHi.begin(), aloneHi.end());
            std::vector<float> batch = batchLo;
            batch.insert(batch.end(), batchHi.begin(), batchHi.end());
            if (level == VectorLevel::Portable) {
                plain[0] = all;
                plain[1] = batch;
            } else {
                EXPECT_EQ(DifferingBits(all, plain[0]), 0u) << "alone, of " << n << " positions";
                EXPECT_EQ(DifferingBits(batch, plain[1]), 0u) << "at once, of " << n << " positions";
            }
            if (c.what == "random crop" && c.templ.Width() == 128) {
                const MatchScorer::Position crop{7, 3};
                float exactLo = 0.0f, exactHi = 0.0f;
                ExactSumBounds(c.image.Rec(), scorer, -4).BoundRun(7, 3, 1, &exactLo, &exactHi);
                std::int64_t p = 0, q = 0;
                PlainCrossSums(c.image, c.templ, 7, 3, &p, &q);
                float cropLo = 0.0f, cropHi = 0.0f;
                prefixes.Bound(crop, p, q, &cropLo, &cropHi);
                EXPECT_LT(cropHi - cropLo, 0.7f * (exactHi - exactLo));
            }
        }
    }
}

// Sets where the exact sums take their products for bounds made while it lives, and restores the default.
class TilesUsed {
public:
    explicit TilesUsed(ExactSumBounds::TileUse use) { ExactSumBounds::SetTileUse(use); }
    ~TilesUsed() { ExactSumBounds::SetTileUse(ExactSumBounds::TileUse::Auto); }
};

// Whole-rectangle templates from 16 to 128 pixels a side whose matrices end inside a block (widths on
// both sides of where the blocks wait for more cells), constant images, and sums past 2^24.
std::vector<Case> TileCases()
{
    std::vector<Case> cases;
    const auto add = [&](const char* what, TestImage image, TestImage templ) {
        AddCase(cases, what, std::move(image), std::move(templ), 0);
    };
    for (int side : {16, 32, 64, 128}) {
        TestImage image = RandomImage(side + 45, side + 37, static_cast<unsigned>(side) + 20);
        TestImage templ = Crop(image, 9, 4, side, side);
        add("random crop", std::move(image), std::move(templ));
    }
    TestImage smooth = SmoothScene(170, 90, 21, 3, 10, 240);
    add("smooth 17 x 23", smooth, Crop(smooth, 30, 8, 17, 23));
    add("smooth 100 x 37", smooth, Crop(smooth, 40, 20, 100, 37));
    add("smooth 64 x 20", smooth, Crop(smooth, 3, 50, 64, 20));
    add("smooth 50 x 40", smooth, Crop(smooth, 60, 11, 50, 40));
    add("smooth 49 x 36", smooth, Crop(smooth, 7, 30, 49, 36));
    add("constant image", Filled(90, 60, 77), RandomImage(32, 32, 22));
    add("all 255, 64", Filled(100, 90, 255), Filled(64, 64, 255));
    add("bright 128", RandomImage(160, 150, 23, 230, 255), RandomImage(128, 128, 24, 230, 255));
    return cases;
}

// The products from the byte tiles give the bounds the chunk and piece sums give, bit for bit, at every
// level: lone cells of blocks not yet made, rows of them, and the same cells again from the kept blocks;
// and where a coarse grid first foretells blocks, from those, made at once or a band of block rows at a
// time: every block it meets (the lowest candidate), or those of its cells at least as good as its middle
// one, with the blocks beside them; and rows of stretches told again as bit rows.
TEST(ExactSumBounds, TiledBoundsAreTheChunkedOnes)
{
    const std::vector<Case> cases = TileCases();
    for (VectorLevel level : Levels()) {
        LevelCap cap(level);
        for (const Case& c : cases) {
            const int mw = c.image.Width() - c.templ.Width() + 1;
            const int mh = c.image.Height() - c.templ.Height() + 1;
            std::vector<MatchScorer::Position> lone;
            for (int y = 0; y < mh; y += 5) {
                for (int x = y % 3; x < mw; x += 23) {
                    lone.push_back({x, y});
                }
                lone.push_back({mw - 1, y});
            }
            lone.push_back({mw - 1, mh - 1});
            std::vector<MatchScorer::Position> grid;
            for (int y = 0; y < mh; y += 8) {
                for (int x = 0; x < mw; x += 8) {
                    grid.push_back({x, y});
                }
            }
            const std::vector<MatchScorer::Position> all = AllPositions(mw, mh);
            // Every row's runs of seven cells with gaps of four, three rows a call told again as bit rows, as a
            // flood hands them over.
            const ToldRows told = TellRows(mw, mh, [](int x, int y) { return (x + 2 * y) % 11 < 7; });
            const std::vector<MatchScorer::Position>& stretches = told.positions;
            const std::vector<tremova::CellRowBits>& stretchRows = told.rows;
            for (int method : {-4, 5, -5}) {
                const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), nullptr, method);
                const MatchScorer::Position middle = grid[grid.size() / 2];
                for (float candidate : {-std::numeric_limits<float>::max(), scorer.ScoreFloat(middle.x, middle.y)}) {
                    SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method) + " candidate " +
                                 std::to_string(candidate));
                    constexpr ExactSumBounds::TileUse kUses[] = {
                        ExactSumBounds::TileUse::Off, ExactSumBounds::TileUse::Always, ExactSumBounds::TileUse::Foretold,
                        ExactSumBounds::TileUse::Rolling};
                    std::vector<float> bounds[4];
                    for (int u = 0; u < 4; ++u) {
                        const TilesUsed used(kUses[u]);
                        ExactSumBounds exact(c.image.Rec(), scorer, method);
                        if (level == VectorLevel::Avx512 && exact.Pays()) {
                            EXPECT_EQ(exact.Tiled(), u > 0);
                        }
                        exact.WatchCandidate(candidate, false);
                        tremova::BoxSums boxes(c.image.Rec(), c.templ.Width(), c.templ.Height());
                        std::vector<float>& out = bounds[u];
                        // All cells first in calls of a few rows each, as a flood asks for them, and later in one.
                        const std::vector<MatchScorer::Position>* const calls[] = {&grid, &lone, &all, &lone, &all};
                        int call = 0;
                        for (const std::vector<MatchScorer::Position>* cells : calls) {
                            const std::size_t step = ++call == 3 ? static_cast<std::size_t>(7 * mw) : cells->size();
                            for (std::size_t at = 0; at < cells->size(); at += step) {
                                const int n = static_cast<int>(std::min(step, cells->size() - at));
                                std::vector<float> lo(static_cast<std::size_t>(n)), hi(static_cast<std::size_t>(n));
                                exact.Bound(cells->data() + at, n, lo.data(), hi.data(), &boxes);
                                out.insert(out.end(), lo.begin(), lo.end());
                                out.insert(out.end(), hi.begin(), hi.end());
                            }
                        }
                        for (std::size_t r = 0; r < stretchRows.size(); r += 3) {
                            std::vector<tremova::CellRowBits> told(stretchRows.begin() + static_cast<std::ptrdiff_t>(r),
                                                                   stretchRows.begin() + static_cast<std::ptrdiff_t>(std::min(r + 3, stretchRows.size())));
                            const int first = told.front().first;
                            for (tremova::CellRowBits& row : told) {
                                row.first -= first;
                            }
                            const int n = told.back().first + told.back().count;
                            std::vector<float> lo(static_cast<std::size_t>(n)), hi(static_cast<std::size_t>(n));
                            exact.Bound(stretches.data() + first, n, lo.data(), hi.data(), &boxes, nullptr, told.data(),
                                        static_cast<int>(told.size()));
                            out.insert(out.end(), lo.begin(), lo.end());
                            out.insert(out.end(), hi.begin(), hi.end());
                        }
                    }
                    EXPECT_EQ(DifferingBits(bounds[0], bounds[1]), 0u) << "of " << bounds[0].size() << " bounds";
                    EXPECT_EQ(DifferingBits(bounds[0], bounds[2]), 0u) << "foretold, of " << bounds[0].size() << " bounds";
                    EXPECT_EQ(DifferingBits(bounds[0], bounds[3]), 0u) << "rolling, of " << bounds[0].size() << " bounds";
                }
            }
        }
    }
}

// With the default use, 32-pixel templates take the tiles only once 2^18 cells have been bounded and stop
// where the blocks serve few cells each: the bounds stay those of the chunks, bit for bit, dense rows on,
// and after rows a few cells a block.
TEST(ExactSumBounds, NarrowTilesStartLateAndStopWhereSparse)
{
    const TestImage image = SmoothScene(640, 480, 31, 3, 10, 240);
    const TestImage templ = Crop(image, 200, 150, 32, 32);
    const int mw = image.Width() - templ.Width() + 1;
    const int mh = image.Height() - templ.Height() + 1;
    const std::vector<MatchScorer::Position> all = AllPositions(mw, mh);
    std::vector<MatchScorer::Position> sparse;
    for (int y = 0; y < mh; y += 4) {
        for (int x = y % 8; x < mw; x += 8) {
            sparse.push_back({x, y});
        }
    }
    // The lead comes close to the start, 2^18 cells.
    constexpr std::size_t kLead = (std::size_t{1} << 18) - 2000;
    std::vector<MatchScorer::Position> lead;
    while (lead.size() < kLead) {
        lead.insert(lead.end(), all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kLead - lead.size())));
    }
    const std::vector<const std::vector<MatchScorer::Position>*> sequences[] = {{&lead, &all, &sparse},
                                                                               {&lead, &sparse, &all}};
    for (VectorLevel level : Levels()) {
        LevelCap cap(level);
        for (int method : {-4, 5, -5}) {
            for (const auto& sequence : sequences) {
                SCOPED_TRACE(Name(level) + " method " + std::to_string(method) + (sequence[1] == &all ? " dense" : " sparse"));
                const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
                std::vector<float> bounds[2];
                for (ExactSumBounds::TileUse use : {ExactSumBounds::TileUse::Off, ExactSumBounds::TileUse::Auto}) {
                    const TilesUsed used(use);
                    ExactSumBounds exact(image.Rec(), scorer, method);
                    tremova::BoxSums boxes(image.Rec(), templ.Width(), templ.Height());
                    std::vector<float>& out = bounds[use == ExactSumBounds::TileUse::Auto];
                    // In calls of a few rows, as a flood's.
                    constexpr std::size_t kCall = 3000;
                    for (const std::vector<MatchScorer::Position>* cells : sequence) {
                        for (std::size_t at = 0; at < cells->size(); at += kCall) {
                            const int n = static_cast<int>(std::min(kCall, cells->size() - at));
                            std::vector<float> lo(static_cast<std::size_t>(n)), hi(static_cast<std::size_t>(n));
                            exact.Bound(cells->data() + at, n, lo.data(), hi.data(), &boxes);
                            out.insert(out.end(), lo.begin(), lo.end());
                            out.insert(out.end(), hi.begin(), hi.end());
                        }
                    }
                }
                EXPECT_EQ(DifferingBits(bounds[0], bounds[1]), 0u) << "of " << bounds[0].size() << " bounds";
            }
        }
    }
}

// A search over a photograph-like scene, thresholds as the benchmark sets them, finds the same results, bit for bit, and scores the same cells
// with the tiles' products as without: made as the cells ask, or only the blocks the coarse grid foretells, at
// once or a band at a time.
TEST(ExactSumBounds, SearchesWithTilesFindTheSame)
{
    const TestImage image = SmoothScene(260, 190, 25, 4, 15, 235);
    for (int side : {32, 48}) {
        const TestImage templ = Crop(image, 101, 67, side, side);
        for (VectorLevel level : Levels()) {
            LevelCap cap(level);
            for (int method : {-4, 5, -5}) {
                const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
                // As a set-up would tune it: the score of the grid corner above and left of the crop.
                const int step = side / 4;
                const float candidate = scorer.ScoreFloat(101 / step * step, 67 / step * step);
                const float accept = candidate;
                for (int capacity : {1, 12}) {
                    SCOPED_TRACE(Name(level) + " side " + std::to_string(side) + " method " + std::to_string(method) +
                                 " capacity " + std::to_string(capacity));
                    constexpr ExactSumBounds::TileUse kUses[] = {
                        ExactSumBounds::TileUse::Off, ExactSumBounds::TileUse::Always, ExactSumBounds::TileUse::Foretold,
                        ExactSumBounds::TileUse::Rolling};
                    std::vector<MatchResult> results[4];
                    std::int64_t scored[4] = {};
                    for (int i = 0; i < 4; ++i) {
                        const TilesUsed used(kUses[i]);
                        results[i].resize(static_cast<std::size_t>(capacity));
                        const int found = tremova::MatchMatrixFloat(image.Rec(), templ.Rec(), nullptr, method, 0, 0.25f,
                                                                    candidate, accept, results[i].data(), capacity, &scored[i]);
                        ASSERT_GT(found, 0);
                        results[i].resize(static_cast<std::size_t>(found));
                    }
                    for (int i = 1; i < 4; ++i) {
                        SCOPED_TRACE(i == 1 ? "always" : i == 2 ? "foretold" : "rolling");
                        EXPECT_EQ(scored[0], scored[i]);
                        ASSERT_EQ(results[0].size(), results[i].size());
                        for (std::size_t k = 0; k < results[0].size(); ++k) {
                            EXPECT_EQ(results[0][k].x, results[i][k].x);
                            EXPECT_EQ(results[0][k].y, results[i][k].y);
                            EXPECT_EQ(Bits(static_cast<float>(results[0][k].score)), Bits(static_cast<float>(results[i][k].score)));
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

