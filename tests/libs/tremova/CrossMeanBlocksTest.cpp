// The cross-correlation's bounds from the windows' sums: they hold the single-precision score of every
// window, at every level, on the images where a bound is tightest or the walk rounds most.
#include "BoxSums.h"
#include "CrossMeanBlocks.h"
#include "MatchScorer.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::BoxSums;
using tremova::CrossMeanBlocks;
using tremova::MatchScorer;

namespace {

TEST(CrossMeanBounds, HoldEveryWindowsScoreAtEveryLevel)
{
    const struct {
        const char* what;
        int width, height, tw, th;
        int imageLo, imageHi, templLo, templHi;
        int tiles;  // 1: the image tiles the template, -1: its inverse (Cauchy-Schwarz at its limits)
    } cases[] = {
        {"random", 60, 40, 7, 5, 0, 255, 0, 255, 0},
        {"bright, past 2^24", 150, 70, 32, 32, 200, 255, 210, 255, 0},
        {"saturated, past 2^24", 140, 66, 32, 32, 255, 255, 255, 255, 0},  // no spread: the walk's roundings alone
        {"constant image", 50, 50, 9, 9, 77, 77, 0, 255, 0},
        {"constant template", 50, 50, 9, 9, 0, 255, 131, 131, 0},
        {"dark", 50, 30, 16, 8, 0, 3, 0, 255, 0},
        {"zero template", 40, 30, 8, 8, 0, 255, 0, 0, 0},
        {"one pixel", 20, 20, 1, 1, 0, 255, 0, 255, 0},
        {"windows that are the template", 80, 40, 11, 6, 0, 0, 0, 255, 1},
        {"windows that invert it", 80, 40, 11, 6, 0, 0, 0, 255, -1},
    };
    for (const auto& c : cases) {
        TestImage image = RandomImage(c.width, c.height, static_cast<unsigned>(c.width + c.tw), c.imageLo, c.imageHi);
        const TestImage templ = RandomImage(c.tw, c.th, static_cast<unsigned>(c.th * 3 + 1), c.templLo, c.templHi);
        for (int y = 0; y < c.height && c.tiles != 0; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int t = templ.At(x % c.tw, y % c.th);
                image.At(x, y) = static_cast<std::uint8_t>(c.tiles > 0 ? t : 255 - t);
            }
        }
        std::int64_t templSum = 0;
        std::int64_t templSquares = 0;
        for (int y = 0; y < c.th; ++y) {
            for (int x = 0; x < c.tw; ++x) {
                templSum += templ.At(x, y);
                templSquares += templ.At(x, y) * templ.At(x, y);
            }
        }
        const int cells = c.width - c.tw + 1;
        for (tremova::VectorLevel level : Levels()) {
            const LevelCap cap(level);
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, 4);
            for (int y = 0; y + c.th <= c.height; y += c.tiles != 0 ? c.th : 3) {
                std::vector<std::uint32_t> sums(static_cast<std::size_t>(cells));
                std::vector<std::uint32_t> squares(static_cast<std::size_t>(cells));
                for (int x = 0; x < cells; ++x) {
                    for (int r = 0; r < c.th; ++r) {
                        for (int k = 0; k < c.tw; ++k) {
                            const std::uint32_t i = image.At(x + k, y + r);
                            sums[static_cast<std::size_t>(x)] += i;
                            squares[static_cast<std::size_t>(x)] += i * i;
                        }
                    }
                }
                std::vector<float> lo(static_cast<std::size_t>(cells));
                std::vector<float> hi(static_cast<std::size_t>(cells));
                CrossMeanBlocks::Bounds(sums.data(), squares.data(), cells, c.tw * c.th, templSum, templSquares,
                                        lo.data(), hi.data());
                for (int x = 0; x < cells; ++x) {
                    const float score = scorer.ScoreFloat(x, y);
                    SCOPED_TRACE(std::string(c.what) + " " + Name(level) + " at " + std::to_string(x) + "," +
                                 std::to_string(y));
                    ASSERT_LE(lo[static_cast<std::size_t>(x)], score);
                    ASSERT_GE(hi[static_cast<std::size_t>(x)], score);
                }
            }
        }
    }
}

// A constant window leaves the bounds the walk's allowance alone: 259 products of 255 x 255 carry the sum
// past 2^24 to a multiple of 4, and every product of 255 x 1 after them then rounds up by one.
TEST(CrossMeanBounds, HoldAWalkThatRoundsUpAtEveryAddition)
{
    const int side = 32;
    const TestImage image = RandomImage(side + 16, side, 1, 255, 255);
    TestImage templ(side, side);
    std::int64_t templSum = 0;
    std::int64_t templSquares = 0;
    std::int64_t products = 0;
    for (int k = 0; k < side * side; ++k) {
        const int t = k < 259 ? 255 : 1;
        templ.At(k % side, k / side) = static_cast<std::uint8_t>(t);
        templSum += t;
        templSquares += t * t;
        products += 255 * t;
    }
    const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, 4);
    ASSERT_GT(scorer.ScoreFloat(0, 0), static_cast<float>(products) + 700.0f);
    std::vector<std::uint32_t> sums(17, 255u * side * side);
    std::vector<std::uint32_t> squares(17, 255u * 255u * side * side);
    for (tremova::VectorLevel level : Levels()) {
        const LevelCap cap(level);
        std::vector<float> lo(sums.size());
        std::vector<float> hi(sums.size());
        CrossMeanBlocks::Bounds(sums.data(), squares.data(), static_cast<int>(sums.size()), side * side, templSum,
                                templSquares, lo.data(), hi.data());
        for (std::size_t x = 0; x < sums.size(); ++x) {
            SCOPED_TRACE(Name(level) + " at " + std::to_string(x));
            EXPECT_LE(lo[x], scorer.ScoreFloat(static_cast<int>(x), 0));
            EXPECT_GE(hi[x], scorer.ScoreFloat(static_cast<int>(x), 0));
        }
    }
}

// Blocks decided together give every cell what the blocks one by one give it, the later of two overlapping
// blocks having the last word, whether either of them has most of its cells left open (scored whole) or few.
TEST(CrossMeanBlocks, DecideTogetherAsOneByOne)
{
    if (tremova::ActiveVectorLevel() != tremova::VectorLevel::Avx512) {
        GTEST_SKIP() << "the blocks take AVX-512";
    }
    const int tw = 32;  // bright: the exact sums pass 2^24 and bound the scores within the walk's allowance
    const int th = 32;
    const int cells = 3 * 128 + 50;  // blocks at 0, 128, 256 and 306, the last two overlapping
    const struct {
        const char* what;
        int busyFrom, busyTo;  // image columns of random pixels; the rest is constant, its bounds tight
    } cases[] = {
        {"dense first, sparse after", 0, 140},
        {"sparse, then a dense overlapping block", 330, cells + tw},
        {"dense, then a sparse overlapping block", 250, 390},
        {"open cells everywhere", 0, cells + tw},
    };
    const TestImage templ = RandomImage(tw, th, 7, 200, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestImage image = RandomImage(cells + tw - 1, th + 2, 11, 200, 255);
        for (int y = 0; y < th + 2; ++y) {
            for (int x = 0; x < cells + tw - 1; ++x) {
                if (x < c.busyFrom || x >= c.busyTo) {
                    image.At(x, y) = 90;
                }
            }
        }
        const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, 4);
        std::vector<float> scores;
        for (int x = std::max(c.busyFrom, 0); x < std::min(c.busyTo - tw, cells); ++x) {
            scores.push_back(scorer.ScoreFloat(x, 1));
        }
        std::nth_element(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(scores.size() / 2), scores.end());
        const float candidate = scores[scores.size() / 2];
        const auto one = CrossMeanBlocks::For(image.Rec(), templ.Rec(), scorer, 4, candidate, 4096);
        const auto many = CrossMeanBlocks::For(image.Rec(), templ.Rec(), scorer, 4, candidate, 4096);
        ASSERT_TRUE(one && many);
        const int x0[] = {0, 128, 256, cells - 128};
        for (int y = 0; y < 3; ++y) {
            std::vector<float> valueOne(cells, -1.0f);
            std::vector<float> valueMany(cells, -1.0f);
            std::vector<std::uint8_t> boundedOne(cells, 9);
            std::vector<std::uint8_t> boundedMany(cells, 9);
            for (const int x : x0) {
                one->Decide(y, x, valueOne.data(), boundedOne.data());
            }
            many->DecideMany(y, x0, 4, valueMany.data(), boundedMany.data());
            for (int x = 0; x < cells; ++x) {
                SCOPED_TRACE("at " + std::to_string(x) + "," + std::to_string(y));
                ASSERT_EQ(valueOne[static_cast<std::size_t>(x)], valueMany[static_cast<std::size_t>(x)]);
                ASSERT_EQ(boundedOne[static_cast<std::size_t>(x)], boundedMany[static_cast<std::size_t>(x)]);
                if (boundedMany[static_cast<std::size_t>(x)] == 0) {
                    ASSERT_EQ(valueMany[static_cast<std::size_t>(x)], scorer.ScoreFloat(x, y));
                }
            }
        }
    }
}

// Where a block's cells fall on one side of the threshold by both bounds, it holds their upper bound, a
// bound unless the two meet, bit for bit as Bounds gives them, and the others what the exact sums give; thresholds at bounds and just past them, where
// a compare of the low end before its rounding to a float could tell otherwise, and where the high ends of
// only a word's last cells or two reach the threshold.
TEST(CrossMeanBlocks, HoldTheBoundsTheySettle)
{
    if (tremova::ActiveVectorLevel() != tremova::VectorLevel::Avx512) {
        GTEST_SKIP() << "the blocks take AVX-512";
    }
    const int tw = 32;
    const int th = 16;
    const int cells = 128;
    // Brighter to the right: the windows' bounds rise along the row, so a threshold leaves few cells open.
    TestImage image = RandomImage(cells + tw - 1, th, 5, 0, 24);
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < cells + tw - 1; ++x) {
            image.At(x, y) = static_cast<std::uint8_t>(image.At(x, y) + x);
        }
    }
    const TestImage templ = RandomImage(tw, th, 3);
    const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, 4);
    std::int64_t templSum = 0;
    std::int64_t templSquares = 0;
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < tw; ++x) {
            templSum += templ.At(x, y);
            templSquares += static_cast<std::int64_t>(templ.At(x, y)) * templ.At(x, y);
        }
    }
    BoxSums boxes(image.Rec(), tw, th);
    const std::uint32_t* sums = nullptr;
    const std::uint32_t* squares = nullptr;
    boxes.Row(0, &sums, &squares);
    std::vector<float> lo(cells), hi(cells);
    CrossMeanBlocks::Bounds(sums, squares, cells, tw * th, templSum, templSquares, lo.data(), hi.data());
    const float inf = std::numeric_limits<float>::infinity();
    for (const float candidate : {lo[3], std::nextafter(lo[3], inf), hi[3], std::nextafter(hi[3], inf), lo[40],
                                  std::nextafter(lo[70], inf), hi[64], lo[127], std::nextafter(lo[127], inf),
                                  hi[90], hi[0] * 0.5f, hi[62], hi[126]}) {
        SCOPED_TRACE("threshold " + std::to_string(candidate));
        const auto blocks = CrossMeanBlocks::For(image.Rec(), templ.Rec(), scorer, 4, candidate, 4096);
        ASSERT_TRUE(blocks);
        std::vector<float> value(cells, -1.0f);
        std::vector<std::uint8_t> bounded(cells, 9);
        blocks->Decide(0, 0, value.data(), bounded.data());
        int settled = 0;
        for (int x = 0; x < cells; ++x) {
            const std::size_t i = static_cast<std::size_t>(x);
            SCOPED_TRACE("at " + std::to_string(x));
            if ((lo[i] >= candidate) != (hi[i] >= candidate)) {
                // Left open: the exact sums' bounds where they settle it, else the score.
                const MatchScorer::Position cell{x, 0};
                float low = 0.0f;
                float high = 0.0f;
                scorer.BoundMany(&cell, 1, &low, &high);
                const bool apart = low != high && (low >= candidate) != (high >= candidate);
                ASSERT_EQ(Bits(value[i]), Bits(apart ? scorer.ScoreFloat(x, 0) : high));
                ASSERT_EQ(bounded[i], !apart && low != high ? 1 : 0);
                continue;
            }
            ++settled;
            ASSERT_EQ(Bits(value[i]), Bits(hi[i]));
            ASSERT_EQ(bounded[i], lo[i] != hi[i] ? 1 : 0);
        }
        EXPECT_GT(settled, cells / 2);
    }
}

}  // namespace
