// The wide vector paths against the one-window scorer, bit for bit, over tables of random cases, and
// the searches giving the same results at every vector level.
#include "BlockMomentBounds.h"
#include "CentreSearch.h"
#include "FloatRows.h"
#include "MatchMethods.h"
#include "MatchScorer.h"
#include "MatrixSearch.h"
#include "RowSumBounds.h"
#include "TestImages.h"
#include "VectorTestSupport.h"
#include "VectorLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::MatchScorer;
using tremova::VectorLevel;

namespace {

// Random sizes (rarely a multiple of a vector width), masks, value ranges and a few constant images;
// the large ones push the single-precision sums past 2^24, where additions start rounding.
std::vector<Case> RandomCases()
{
    std::vector<Case> cases;
    std::mt19937 rng(77);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int k = 0; k < 36; ++k) {
        const bool large = k % 6 == 5;
        const int width = large ? pick(90, 130) : pick(20, 95);
        const int height = large ? pick(75, 95) : pick(8, 40);
        const int w = large ? pick(66, 80) : pick(1, std::min(width, 24));
        const int h = large ? pick(66, 74) : pick(1, std::min(height, 12));
        const int lo = k % 4 == 1 ? 180 : 0;
        const int hi = k % 4 == 2 ? 40 : 255;
        Case c{"case " + std::to_string(k) + " " + std::to_string(width) + "x" + std::to_string(height) + " template " +
                   std::to_string(w) + "x" + std::to_string(h),
               RandomImage(width, height, 100 + k, lo, hi), RandomImage(w, h, 200 + k, lo, hi), nullptr};
        if (k % 3 == 1) {
            c.mask = std::make_unique<TestImage>(RandomImage(w, h, 300 + k, 0, 2));  // about a third left out
            c.what += " masked";
        } else if (k % 9 == 2) {
            c.mask = std::make_unique<TestImage>(Filled(w, h, 1));  // a mask selecting every pixel
            c.what += " full mask";
        }
        cases.push_back(std::move(c));
    }
    // 41 x 41 of full-range noise: sums of squared differences and of products just past 2^24, where an
    // integer sum would still fit but single-precision additions already round.
    cases.push_back({"sums just past 2^24", RandomImage(75, 50, 41), RandomImage(41, 41, 42), nullptr});
    cases.push_back({"sums just past 2^24 masked", RandomImage(75, 50, 43), RandomImage(41, 41, 44),
                     std::make_unique<TestImage>(RandomImage(41, 41, 45, 0, 8))});
    // Every term the largest: the 16-bit lane sums of the byte kernels must move on before they overflow.
    cases.push_back({"every difference 255", Filled(75, 50, 255), Filled(41, 41, 0), nullptr});
    cases.push_back({"every difference 255, rows of whole four-pixel groups", Filled(170, 12, 255), Filled(32, 9, 0),
                     nullptr});
    const std::uint8_t levels[] = {0, 255, 77};
    for (std::uint8_t value : levels) {
        cases.push_back({"constant image " + std::to_string(value), Filled(70, 20, value), RandomImage(9, 5, value), nullptr});
        cases.push_back({"constant template " + std::to_string(value), RandomImage(70, 20, value + 1), Filled(9, 5, value),
                         nullptr});
    }
    cases.push_back({"all-zero mask", RandomImage(60, 20, 5), RandomImage(9, 5, 6),
                     std::make_unique<TestImage>(9, 5)});
    // Template rows that fill a half, a three-quarter and a whole 64-byte register, on rows long enough
    // for several blocks of neighbours and a last block that does not fit.
    for (int w : {32, 48, 64}) {
        cases.push_back({"template " + std::to_string(w) + " wide", RandomImage(w + 150, 12, 800 + w),
                         RandomImage(w, 5, 900 + w), nullptr});
    }
    // Two-level images as the XOR counts pack them, 64 pixels to a word: templates narrower than a word,
    // exactly one, and reaching into a third; windows starting on every bit of a word; levels 0 and 1,
    // and 0 and 255, which take eight bit planes.
    const struct {
        int width, height, w, h, hi;
        bool masked;
    } twoLevel[] = {{150, 30, 70, 9, 1, false}, {150, 30, 64, 5, 1, true}, {200, 12, 129, 4, 1, false},
                    {97, 20, 13, 11, 1, true},  {140, 16, 66, 6, 255, false}, {90, 9, 1, 1, 1, false}};
    for (const auto& t : twoLevel) {
        Case c{"two-level " + std::to_string(t.width) + "x" + std::to_string(t.height) + " template " +
                   std::to_string(t.w) + "x" + std::to_string(t.h) + " levels 0 and " + std::to_string(t.hi),
               RandomImage(t.width, t.height, 500 + t.w, 0, 1), RandomImage(t.w, t.h, 600 + t.w, 0, 1), nullptr};
        if (t.hi != 1) {
            for (TestImage* image : {&c.image, &c.templ}) {
                for (int y = 0; y < image->Height(); ++y) {
                    for (int x = 0; x < image->Width(); ++x) {
                        image->At(x, y) = static_cast<std::uint8_t>(image->At(x, y) * t.hi);
                    }
                }
            }
        }
        if (t.masked) {
            c.mask = std::make_unique<TestImage>(RandomImage(t.w, t.h, 700 + t.w, 0, 3));
            c.what += " masked";
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

// Whole rows, row stretches of every length up to a few vector widths at the left and right ends and
// inside, rows with gaps, and scattered positions, in one list.
std::vector<MatchScorer::Position> Positions(int mw, int mh, unsigned seed)
{
    std::vector<MatchScorer::Position> positions;
    std::mt19937 rng(seed);
    for (int y : {0, mh - 1, mh / 2}) {
        for (int x = 0; x < mw; ++x) {
            positions.push_back({x, y});
        }
    }
    for (int length = 1; length <= 70 && length <= mw; length += 3) {
        const int y = static_cast<int>(rng() % static_cast<unsigned>(mh));
        const int starts[] = {0, mw - length, static_cast<int>(rng() % static_cast<unsigned>(mw - length + 1))};
        for (int start : starts) {
            for (int x = start; x < start + length; ++x) {
                positions.push_back({x, y});
            }
        }
    }
    // Every other cell, as grids of step 2 leave them, and gaps of one and two cells mixed.
    for (int x = 0; x < mw; x += 2) {
        positions.push_back({x, mh / 3});
    }
    for (int x = 1; x < mw; x += 1 + x % 2) {
        positions.push_back({x, (2 * mh) / 3});
    }
    for (int k = 0; k < 40; ++k) {
        positions.push_back({static_cast<int>(rng() % static_cast<unsigned>(mw)),
                             static_cast<int>(rng() % static_cast<unsigned>(mh))});
    }
    return positions;
}

// Calls f(level, case, matrix width, matrix height) for every level this processor runs and every case,
// with the level in force.
template <typename F> void ForEachLevelAndCase(F f)
{
    const std::vector<Case> cases = RandomCases();
    for (VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (const Case& c : cases) {
            f(level, c, c.image.Width() - c.templ.Width() + 1, c.image.Height() - c.templ.Height() + 1);
        }
    }
}

// The suite's second run sets TREMOVA_ISA=portable, standing in for a processor without the wide
// instructions: every scorer made then must use the portable path.
TEST(VectorPaths, TheEnvironmentCapsTheLevel)
{
    const std::string isa = std::getenv("TREMOVA_ISA") ? std::getenv("TREMOVA_ISA") : "";
    VectorLevel expected = tremova::DetectedVectorLevel();
    if (isa == "portable") {
        expected = VectorLevel::Portable;
    } else if (isa == "avx2") {
        expected = std::min(expected, VectorLevel::Avx2);
    }
    EXPECT_EQ(tremova::ActiveVectorLevel(), expected);
}

TEST(VectorPaths, EveryLevelScoresEachWindowAsTheOneWindowScorerDoes)
{
    ForEachLevelAndCase([](VectorLevel level, const Case& c, int mw, int mh) {
        const std::vector<MatchScorer::Position> positions = Positions(mw, mh, static_cast<unsigned>(mw * 31 + mh));
        for (int method : {3, 4, -4, 5, -5, -3, 2}) {
            SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method));
            const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), c.mask ? c.mask->Get() : nullptr, method);
            ASSERT_EQ(scorer.Level(), level);
            std::vector<float> many(positions.size());
            std::vector<double> manyDouble(positions.size());
            scorer.ScoreMany(positions.data(), static_cast<int>(positions.size()), many.data());
            scorer.ScoreMany(positions.data(), static_cast<int>(positions.size()), manyDouble.data());
            int off = 0;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                const float one = scorer.ScoreFloat(positions[i].x, positions[i].y);
                off += Bits(many[i]) != Bits(one);
                off += manyDouble[i] != scorer.ScoreDouble(positions[i].x, positions[i].y);
            }
            EXPECT_EQ(off, 0) << "of " << positions.size() << " positions";
        }
    });
}

// Bounds that let a search pass over a cell must hold its score, and an interval of one value must be it.
TEST(VectorPaths, BoundsHoldTheScoreAtEveryLevel)
{
    ForEachLevelAndCase([](VectorLevel level, const Case& c, int mw, int mh) {
        const std::vector<MatchScorer::Position> positions = Positions(mw, mh, static_cast<unsigned>(mw * 17 + mh));
        const int n = static_cast<int>(positions.size());
        ZkImage mask = c.mask ? c.mask->Get() : nullptr;
        for (int method : {1, 2, 3, 4}) {
            SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method));
            const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, method);
            int off = 0;
            std::vector<float> lo(positions.size()), hi(positions.size());
            const auto check = [&] {
                for (int i = 0; i < n; ++i) {
                    const float score = scorer.ScoreFloat(positions[i].x, positions[i].y);
                    off += !(lo[i] <= score && score <= hi[i]);
                    off += lo[i] == hi[i] && Bits(lo[i]) != Bits(score);
                }
            };
            for (int blockWidth : {c.templ.Width(), 8, 5}) {  // whole rows, and blocks with a shorter last one
                tremova::RowSumBounds rowSums(c.image.Rec(), c.templ.Rec(), mask, method, blockWidth);
                if (method <= 2 && rowSums.Usable()) {
                    std::vector<std::uint32_t> low(positions.size()), high(positions.size());
                    rowSums.Bound(positions.data(), n, low.data(), high.data());
                    for (int i = 0; i < n; ++i) {
                        const std::uint32_t score = scorer.ScoreInt(positions[i].x, positions[i].y);
                        off += !(low[i] <= score && score <= high[i]);
                    }
                }
                if (method == 3 && rowSums.Usable()) {
                    rowSums.Bound(positions.data(), n, lo.data(), hi.data());
                    check();
                }
            }
            for (int side : {16, 5, 3}) {  // blocks with wider last ones, and small templates' few blocks
                tremova::BlockMomentBounds moments(c.image.Rec(), c.templ.Rec(), mask, method, side);
                if (moments.Usable()) {
                    moments.Bound(positions.data(), n, lo.data(), hi.data());
                    check();
                }
            }
            if (scorer.HasBounds()) {
                scorer.BoundMany(positions.data(), n, lo.data(), hi.data());
                check();
            }
            EXPECT_EQ(off, 0) << "of " << positions.size() << " positions";
        }
    });
}

// Walks whose roundings all go one way, just past 2^24 where a step is 2: after 259 terms of 65025 each
// term of 1 is a tie the sum keeps (the walk loses every one of them), and each term of 3 rounds up by one.
// The exact-sum bounds must still hold the score, which lies almost the whole allowance from the exact sum.
TEST(VectorPaths, ExactSumBoundsHoldWalksThatRoundOneWay)
{
    struct Walk {
        const char* what;
        int method;
        std::uint8_t leadTempl, leadImage, tailTempl, tailImage;
    };
    const Walk walks[] = {
        {"method 4, ties kept", 4, 255, 255, 1, 1},
        {"method 4, every tie up", 4, 255, 255, 1, 3},
        {"method 3, ties kept", 3, 255, 0, 1, 0},
    };
    constexpr int kSide = 128;
    constexpr int kLead = 259;  // 259 x 65025 passes 2^24
    for (const Walk& w : walks) {
        TestImage templ(kSide, kSide);
        TestImage image(kSide + 3, kSide + 2);
        for (int k = 0; k < kSide * kSide; ++k) {
            templ.At(k % kSide, k / kSide) = k < kLead ? w.leadTempl : w.tailTempl;
        }
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                const bool lead = y * kSide + x < kLead && x < kSide;
                image.At(x, y) = lead ? w.leadImage : w.tailImage;
            }
        }
        std::vector<MatchScorer::Position> positions;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                positions.push_back({x, y});
            }
        }
        const int n = static_cast<int>(positions.size());
        for (VectorLevel level : Levels()) {
            SCOPED_TRACE(Name(level) + " " + w.what);
            const LevelCap cap(level);
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, w.method);
            if (!scorer.HasBounds()) {
                continue;
            }
            std::vector<float> lo(positions.size()), hi(positions.size());
            scorer.BoundMany(positions.data(), n, lo.data(), hi.data());
            for (int i = 0; i < n; ++i) {
                const float score = scorer.ScoreFloat(positions[i].x, positions[i].y);
                EXPECT_TRUE(lo[i] <= score && score <= hi[i])
                    << "cell " << positions[i].x << "," << positions[i].y << ": " << lo[i] << " <= " << score << " <= " << hi[i];
            }
        }
    }
}

// The cross-correlation's block-moment bounds where they are most at risk: sums far past 2^24 whose walk
// rounds at almost every addition (up to the largest template they take), blocks without spread (where
// the bound is the mean term alone), halves of 0 and 255 and a checkerboard (the largest spreads), a
// template of zeros (an exact 0), rows longer than a tile of the planes. Every level sums the same floats in the same order, so the bounds
// must also be the same bits.
TEST(VectorPaths, MomentBoundsHoldExtremeScoresAlikeAtEveryLevel)
{
    const auto pattern = [](int width, int height, auto value) {
        TestImage image(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                image.At(x, y) = static_cast<std::uint8_t>(value(x, y));
            }
        }
        return image;
    };
    const auto halves = [](int x, int) { return x < 45 ? 0 : 255; };
    const auto checkers = [](int x, int y) { return (x + y) % 2 ? 255 : 0; };
    struct Extreme {
        const char* what;
        TestImage image;
        TestImage templ;
    };
    std::vector<Extreme> cases;
    cases.push_back({"every product 255 x 255, 128 x 128", Filled(140, 131, 255), Filled(128, 128, 255)});
    cases.push_back({"every product 255 x 255, 256 x 256", Filled(258, 257, 255), Filled(256, 256, 255)});
    cases.push_back({"halves of 0 and 255", pattern(110, 60, halves), RandomImage(64, 48, 3)});
    cases.push_back({"checkerboards", pattern(80, 60, checkers), pattern(33, 47, checkers)});
    cases.push_back({"constant template on noise", RandomImage(120, 90, 4), Filled(48, 40, 77)});
    cases.push_back({"noise just past 2^24", RandomImage(90, 70, 5), RandomImage(41, 41, 6)});
    cases.push_back({"template of zeros", RandomImage(60, 50, 7), Filled(40, 40, 0)});
    // Plane rows are built in tiles of 256 positions: blocks right of the first reach into the next tile.
    cases.push_back({"rows of several tiles", RandomImage(620, 40, 8), RandomImage(48, 32, 9)});
    // Last blocks 31 rows high: n Q - I^2 past 2^31 within 32 bits; plane rows of 300 - 32 + 1 positions.
    cases.push_back({"blocks of 496 pixels", RandomImage(300, 60, 10), RandomImage(32, 47, 11)});
    cases.push_back({"blocks of 496 pixels, checkerboards", pattern(300, 60, checkers), pattern(32, 47, checkers)});
    // Plane rows of 5 positions, narrower than a vector: blocks 16 x 16 and 16 x 24 (a shift and a multiply).
    cases.push_back({"plane rows of 5 positions", RandomImage(20, 60, 12), RandomImage(16, 40, 13)});
    for (const Extreme& c : cases) {
        const std::vector<MatchScorer::Position> positions = EveryCorner<MatchScorer::Position>(c.image, c.templ);
        const int n = static_cast<int>(positions.size());
        for (int side : {16, 7}) {
            std::vector<float> firstLo, firstHi;
            for (VectorLevel level : Levels()) {
                SCOPED_TRACE(Name(level) + " " + c.what + " blocks of " + std::to_string(side));
                const LevelCap cap(level);
                const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), nullptr, 4);
                tremova::BlockMomentBounds moments(c.image.Rec(), c.templ.Rec(), nullptr, 4, side);
                ASSERT_TRUE(moments.Usable());
                std::vector<float> lo(positions.size()), hi(positions.size());
                moments.Bound(positions.data(), n, lo.data(), hi.data());
                EXPECT_EQ(OutsideBounds(scorer, positions, lo, hi), 0) << "of " << n << " positions";
                if (firstLo.empty()) {
                    firstLo = lo;
                    firstHi = hi;
                } else {
                    EXPECT_TRUE(firstLo == lo && firstHi == hi);
                }
            }
        }
    }
}

// The row-sum bounds are integer sums, so every level must give the portable bounds exactly: a looser
// bound would still hold the score and only slow the searches down, and this catches it.
TEST(VectorPaths, RowSumBoundsAreTheSameAtEveryLevel)
{
    const std::vector<Case> cases = RandomCases();
    for (const Case& c : cases) {
        const int mw = c.image.Width() - c.templ.Width() + 1;
        const int mh = c.image.Height() - c.templ.Height() + 1;
        const std::vector<MatchScorer::Position> positions = Positions(mw, mh, static_cast<unsigned>(mw * 5 + mh));
        const int n = static_cast<int>(positions.size());
        ZkImage mask = c.mask ? c.mask->Get() : nullptr;
        for (int method : {2, 3}) {
            for (int blockWidth : {c.templ.Width(), 8}) {
                std::vector<std::uint32_t> countLo[2], countHi[2];
                std::vector<float> floatLo[2], floatHi[2];
                bool usable = true;
                for (VectorLevel level : Levels()) {
                    SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method));
                    const LevelCap cap(level);
                    tremova::RowSumBounds rowSums(c.image.Rec(), c.templ.Rec(), mask, method, blockWidth);
                    usable = rowSums.Usable();
                    if (!usable) {
                        break;
                    }
                    const int slot = level == VectorLevel::Portable ? 0 : 1;
                    countLo[slot].assign(positions.size(), 0);
                    countHi[slot].assign(positions.size(), 0);
                    floatLo[slot].assign(positions.size(), 0.0f);
                    floatHi[slot].assign(positions.size(), 0.0f);
                    if (method == 2) {
                        rowSums.Bound(positions.data(), n, countLo[slot].data(), countHi[slot].data());
                    } else {
                        rowSums.Bound(positions.data(), n, floatLo[slot].data(), floatHi[slot].data());
                    }
                    if (slot == 0) {
                        continue;
                    }
                    int off = 0;
                    for (int i = 0; i < n; ++i) {
                        off += countLo[0][i] != countLo[1][i] || countHi[0][i] != countHi[1][i];
                        off += Bits(floatLo[0][i]) != Bits(floatLo[1][i]) || Bits(floatHi[0][i]) != Bits(floatHi[1][i]);
                    }
                    EXPECT_EQ(off, 0) << "of " << n << " positions, blocks " << blockWidth;
                }
            }
        }
    }
}

// The integer counts are exact, so a literal walk is their reference at every level; a scorer for many
// windows counts XOR bits over packed planes where the level has a population count.
TEST(VectorPaths, CountsAreExactAtEveryLevel)
{
    ForEachLevelAndCase([](VectorLevel level, const Case& c, int mw, int mh) {
        for (int method : {1, 2, -1, -2}) {
            SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method));
            const auto windows = method < 0 ? MatchScorer::Windows::Many : MatchScorer::Windows::Few;
            const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), c.mask ? c.mask->Get() : nullptr, method, windows);
            const bool area = tremova::TemplateArea(c.mask ? c.mask->Get() : nullptr, c.templ.Width(), c.templ.Height()) > 0;
            if (method == -1) {
                EXPECT_EQ(scorer.PacksBits(), tremova::PackedXor::Usable(level) && area);
                EXPECT_FALSE(tremova::PackedXor::Usable(VectorLevel::Portable));
            }
            if (method == -2) {  // rows of neighbours together where every template pixel takes part
                const bool whole = !c.mask || tremova::TemplateArea(c.mask->Get(), c.templ.Width(), c.templ.Height()) ==
                                                  c.templ.Width() * c.templ.Height();
                EXPECT_EQ(scorer.ScoresRows(), level == VectorLevel::Avx512 && area && whole);
            }
            auto literal = [&](int x, int y) {
                std::uint32_t sum = 0;
                for (int r = 0; r < c.templ.Height(); ++r) {
                    for (int k = 0; k < c.templ.Width(); ++k) {
                        if (!c.mask || c.mask->At(k, r)) {
                            const int t = c.templ.At(k, r);
                            const int i = c.image.At(x + k, y + r);
                            sum += static_cast<std::uint32_t>(method == 1 || method == -1 ? (t ^ i) : std::abs(t - i));
                        }
                    }
                }
                return sum;
            };
            int off = 0;
            for (int y = 0; y < mh; y += 3) {
                for (int x = 0; x < mw; x += 2) {
                    off += scorer.ScoreInt(x, y) != literal(x, y);
                }
            }
            const std::vector<MatchScorer::Position> positions = Positions(mw, mh, static_cast<unsigned>(mw + 7 * mh));
            std::vector<std::uint32_t> many(positions.size());
            scorer.ScoreMany(positions.data(), static_cast<int>(positions.size()), many.data());
            for (std::size_t i = 0; i < positions.size(); ++i) {
                off += many[i] != literal(positions[i].x, positions[i].y);
            }
            EXPECT_EQ(off, 0);
        }
    });
}

// Results and scores of whole searches, exhaustive (ratio 0) and coarse, at each level beside the
// portable one.
TEST(VectorPaths, SearchesGiveTheSameResultsAtEveryLevel)
{
    const TestImage image = RandomImage(131, 57, 8, 30, 220);
    TestImage templ = Crop(image, 72, 20, 27, 19);  // on every search's grid at ratio 0.3: random texture has no basin
    templ.At(3, 3) = 0;  // not an exact copy: the best score is not a round value
    TestImage sceneMask = RandomImage(131, 57, 9, 0, 1);
    sceneMask.At(72 + 27 / 2, 20 + 19 / 2) = 1;
    struct Outcome {
        int n = 0;
        MatchResult r[6] = {};
    };
    auto run = [&](int method, float ratio, int search) {
        Outcome o;
        const float threshold = method == 3 ? 0.1f * 27 * 19 * 65025 : (method == 4 ? 6e6f : (method == 5 ? 1e5f : 0.3f));
        if (search == 0) {
            o.n = tremova::MatchMatrixFloat(image.Rec(), templ.Rec(), nullptr, method, 0, ratio, threshold, threshold,
                                            o.r, 6);
        } else if (search == 1) {
            o.n = tremova::MatchMaskedFloat(image.Rec(), sceneMask.Get(), templ.Rec(), nullptr, method, ratio,
                                            threshold, o.r);
        } else {
            const int step = ratio > 0 ? 4 : 1;
            o.n = tremova::SearchBestMatch(image.Rec(), nullptr, templ.Rec(), nullptr, method, 0, 0, 130, 56, step,
                                           step, threshold, o.r);
        }
        return o;
    };
    for (int method : {3, 4, -4, 5, -5}) {
        for (float ratio : {0.0f, 0.3f}) {
            for (int search : {0, 1, 2}) {
                Outcome portable;
                {
                    const LevelCap cap(VectorLevel::Portable);
                    portable = run(method, ratio, search);
                }
                ASSERT_GT(portable.n, 0) << method << " " << ratio << " " << search;
                for (VectorLevel level : Levels()) {
                    const LevelCap cap(level);
                    const Outcome wide = run(method, ratio, search);
                    SCOPED_TRACE(Name(level) + " method " + std::to_string(method) + " ratio " + std::to_string(ratio) +
                                 " search " + std::to_string(search));
                    ASSERT_EQ(wide.n, portable.n);
                    for (int i = 0; i < wide.n; ++i) {
                        EXPECT_EQ(wide.r[i].x, portable.r[i].x);
                        EXPECT_EQ(wide.r[i].y, portable.r[i].y);
                        EXPECT_EQ(wide.r[i].score, portable.r[i].score);
                    }
                }
            }
        }
    }
}

// The exhaustive searches of small templates score every cell directly where the level allows (the
// differences a row of neighbours at once, squared differences and products over rows held as floats):
// the same results as the portable search, ties on a constant image included (the first cell in
// row-major order), with one result and with several.
TEST(VectorPaths, ExhaustiveSearchesGiveTheSameResultsAtEveryLevel)
{
    const TestImage image = RandomImage(203, 61, 12, 20, 230);
    const TestImage full = Filled(32, 9, 1);
    TestImage holes = RandomImage(20, 6, 14, 0, 3);
    holes.At(0, 0) = 0;
    const struct {
        std::string what;
        TestImage scene;
        TestImage templ;
        const TestImage* mask;
    } cases[] = {{"32 wide", image, Crop(image, 150, 40, 32, 9), nullptr},
                 {"32 wide full mask", image, Crop(image, 3, 2, 32, 9), &full},
                 {"20 wide", image, Crop(image, 60, 30, 20, 6), nullptr},
                 {"20 wide masked", image, Crop(image, 61, 30, 20, 6), &holes},
                 {"70 wide", image, Crop(image, 120, 11, 70, 4), nullptr},
                 {"constant image", Filled(150, 20, 90), RandomImage(20, 5, 13), nullptr}};
    for (const auto& c : cases) {
        for (int method : {2, 3, 4}) {
            for (int capacity : {1, 4}) {
                auto run = [&](MatchResult* r) {
                    const ZkImage mask = c.mask ? c.mask->Get() : nullptr;
                    if (method == 2) {
                        return tremova::MatchMatrixInt(c.scene.Rec(), c.templ.Rec(), mask, 2, 0, 0.0f, 0xFFFFFFFFu,
                                                       0xFFFFFFFFu, r, capacity);
                    }
                    const float all = method == 3 ? 3e38f : -1.0f;
                    return tremova::MatchMatrixFloat(c.scene.Rec(), c.templ.Rec(), mask, method, 0, 0.0f, all, all, r,
                                                     capacity);
                };
                MatchResult portable[4] = {};
                int n = 0;
                {
                    const LevelCap cap(VectorLevel::Portable);
                    n = run(portable);
                }
                ASSERT_GT(n, 0) << c.what;
                for (VectorLevel level : Levels()) {
                    const LevelCap cap(level);
                    SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method) + " capacity " +
                                 std::to_string(capacity));
                    MatchResult wide[4] = {};
                    ASSERT_EQ(run(wide), n);
                    for (int i = 0; i < n; ++i) {
                        EXPECT_EQ(wide[i].x, portable[i].x);
                        EXPECT_EQ(wide[i].y, portable[i].y);
                        EXPECT_EQ(wide[i].score, portable[i].score);
                    }
                }
            }
        }
    }
}

// Every window of every row from the float rows, bit for bit against the one-window scorer: template
// widths below, at and past a vector, masks (runs that start inside a row), sums past 2^24 (bright
// images), the centred sums of method 5 (also over constant images), rows whose windows are not a multiple of a block; also with the exact integer sums, whose
// blocks below 2^24 take them and whose other blocks fall back (the dark template against noise lands
// on both sides for method 3, the bright images for method 4); and single blocks of rows with gaps.
TEST(VectorPaths, FloatRowsScoreEveryWindowAsTheOneWindowScorerDoes)
{
    if (!tremova::FloatRows::Usable(4, 128)) {
        GTEST_SKIP() << "no AVX-512";
    }
    const struct {
        int width, height, w, h, lo, templHi;
        bool masked;
    } cases[] = {{300, 14, 1, 1, 0, 255, false},    {300, 14, 5, 3, 0, 255, false},  {300, 14, 16, 4, 0, 255, false},
                 {300, 14, 17, 4, 200, 255, false},  {300, 30, 32, 20, 180, 255, false}, {260, 16, 45, 9, 160, 255, true},
                 {200, 12, 64, 3, 0, 255, false},   {160, 12, 33, 5, 0, 255, true},  {330, 40, 47, 17, 0, 10, false},
                 {200, 10, 19, 3, 255, 255, false}};
    for (const auto& c : cases) {
        const TestImage image = RandomImage(c.width, c.height, 40 + c.w, c.lo, 255);
        const TestImage templ = RandomImage(c.w, c.h, 50 + c.w, std::min(c.lo, c.templHi), c.templHi);
        const TestImage mask = RandomImage(c.w, c.h, 60 + c.w, 0, 2);
        const ZkImage m = c.masked ? mask.Get() : nullptr;
        for (int method : {3, 4, -3, -4, 5}) {  // negative here: with the exact sums
            if (method == 5 && c.masked) {
                continue;  // the centred sums take whole templates only
            }
            SCOPED_TRACE("template " + std::to_string(c.w) + "x" + std::to_string(c.h) + " method " + std::to_string(method));
            const MatchScorer scorer(image.Rec(), templ.Rec(), m, std::abs(method));
            if (method < 0 && !tremova::WindowSums::Usable(templ.Rec(), scorer.WholeTemplate())) {
                continue;
            }
            const auto make = [&] {
                auto rows = std::make_unique<tremova::FloatRows>(image.Rec(), scorer.Pixels(), scorer.Runs(), c.w, c.h,
                                                                 std::abs(method));
                if (method == 5) {
                    rows->UseCentredTemplate(scorer.Centred());
                }
                if (method < 0) {
                    rows->UseExactSums(templ.Rec());
                }
                return rows;
            };
            const int mw = c.width - c.w + 1;
            std::vector<float> row(static_cast<std::size_t>(mw));
            int off = 0;
            const auto rows = make();
            for (int y = 0; y + c.h <= c.height; ++y) {
                rows->ScoreRow(y, row.data());
                for (int x = 0; x < mw; ++x) {
                    off += Bits(row[static_cast<std::size_t>(x)]) != Bits(scorer.ScoreFloat(x, y));
                }
            }
            EXPECT_EQ(off, 0);
            // Single blocks of rows that skip rows: the sums slide down short gaps and start again after long ones.
            const auto blocks = make();
            const int gaps[] = {1, 2, 3, 1, 7, 2};
            const int width = tremova::FloatRows::kBlockWindows;
            int offBlocks = 0;
            for (int y = 0, g = 0; y + c.h <= c.height; y += gaps[g++ % 6]) {
                for (int x0 : {0, (mw - width) / 2, mw - width}) {
                    blocks->ScoreBlock(y, x0, row.data());
                    for (int x = x0; x < x0 + width; ++x) {
                        offBlocks += Bits(row[static_cast<std::size_t>(x)]) != Bits(scorer.ScoreFloat(x, y));
                    }
                }
            }
            EXPECT_EQ(offBlocks, 0);
        }
    }
}

}  // namespace

// Method 5 over row stretches that span a block of windows (the float blocks) and ones that do not,
// bit for bit against the one-window scorer at every level: whole rows, every other cell, a stretch
// ending at the row's last cell, one just short of a block; bright, dark and constant images, template
// widths off the vector width, and a masked template (which keeps the row kernels).
TEST(VectorPaths, CentredStretchesScoreAsTheOneWindowScorerDoes)
{
    const struct {
        int width, height, w, h, lo, hi;
        bool masked;
    } cases[] = {{300, 20, 17, 5, 0, 255, false}, {200, 9, 1, 1, 0, 255, false},    {350, 40, 32, 32, 200, 255, false},
                 {260, 12, 45, 7, 0, 10, false},  {220, 10, 19, 3, 255, 255, false}, {290, 14, 33, 6, 0, 255, true}};
    for (VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (const auto& c : cases) {
            const TestImage image = RandomImage(c.width, c.height, 70 + c.w, c.lo, c.hi);
            const TestImage templ = RandomImage(c.w, c.h, 80 + c.w, 0, 255);
            const TestImage mask = RandomImage(c.w, c.h, 90 + c.w, 0, 2);
            const MatchScorer scorer(image.Rec(), templ.Rec(), c.masked ? mask.Get() : nullptr, 5);
            const int mw = c.width - c.w + 1;
            const int mh = c.height - c.h + 1;
            std::vector<MatchScorer::Position> positions;
            for (int y = 0; y < mh; ++y) {
                const int kind = y % 4;
                const int first = kind == 2 ? mw - 129 : (kind == 3 ? 5 : 0);
                const int end = kind == 3 ? std::min(mw, 5 + 127) : mw;
                for (int x = first; x < end; x += kind == 1 ? 2 : 1) {
                    positions.push_back({x, y});
                }
            }
            SCOPED_TRACE(Name(level) + " template " + std::to_string(c.w) + "x" + std::to_string(c.h));
            std::vector<float> many(positions.size());
            scorer.ScoreMany(positions.data(), static_cast<int>(positions.size()), many.data());
            int off = 0;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                off += Bits(many[i]) != Bits(scorer.ScoreFloat(positions[i].x, positions[i].y));
            }
            EXPECT_EQ(off, 0) << "of " << positions.size() << " positions";
        }
    }
}
