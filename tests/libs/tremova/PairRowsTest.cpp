// The bfloat16 pair kernels of -4 against the pixel walk, lane by lane and bit for bit.
#include "MatchScorer.h"
#include "PairRows.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::MatchScorer;
using tremova::PairRows;
using tremova::VectorLevel;

namespace {

// The walk of one window: each product exact, each addition rounded, in run order.
void Walk(const MatchScorer& scorer, const unsigned char* window, float* products, float* squares)
{
    float p = 0.0f;
    float q = 0.0f;
    for (const tremova::TemplateRun& run : scorer.Runs()) {
        for (int k = 0; k < run.length; ++k) {
            const float i = window[run.imageOffset + k];
            const float t = scorer.Pixels()[static_cast<std::size_t>(run.templateStart + k)];
            const float product = t * i;
            const float square = i * i;
            p = p + product;
            q = q + square;
        }
    }
    *products = p;
    *squares = q;
}

// Every pass width from one vector to eight, windows at random rows, the last vector against the row's
// right end: sums that stay below 2^24 and ones past it early (bright or constant images, whose squares
// tie at every step past it), masks whose runs end on a lone pixel, one-pixel-wide templates, zero
// windows, row widths off the vector width.
TEST(PairRows, EachLaneSumsItsWindowAsTheWalkDoes)
{
    if (!PairRows::Usable(VectorLevel::Avx512)) {
        GTEST_SKIP() << "no bfloat16 dot products";
    }
    const struct {
        const char* what;
        int width, height, w, h, lo, hi, templLo;
        unsigned maskSeed;
    } cases[] = {
        {"small sums", 61, 9, 6, 4, 0, 255, 0, 0},
        {"past 2^24", 203, 40, 45, 31, 0, 255, 0, 0},
        {"bright past 2^24 early", 150, 30, 47, 17, 220, 255, 200, 0},
        {"masked, odd runs", 180, 26, 33, 19, 100, 255, 0, 5},
        {"masked bright", 97, 24, 21, 21, 230, 255, 230, 9},
        {"constant 255", 140, 70, 64, 64, 255, 255, 255, 0},
        {"zero image", 40, 6, 5, 5, 0, 0, 0, 0},
        {"one pixel wide", 33, 12, 1, 7, 0, 255, 0, 0},
    };
    std::mt19937 rng(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TestImage image = RandomImage(c.width, c.height, 11 + c.w, c.lo, c.hi);
        const TestImage templ = RandomImage(c.w, c.h, 23 + c.h, c.templLo, 255);
        const TestImage mask = RandomImage(c.w, c.h, c.maskSeed, 0, 3);
        const MatchScorer scorer(image.Rec(), templ.Rec(), c.maskSeed ? mask.Get() : nullptr, -4);
        PairRows rows(image.Rec().imageData, image.Rec().widthStep, c.width, c.height, scorer.Runs(), scorer.Pixels());
        const int lastX = c.width - c.w + 1 - tremova::kAvx512Lanes;
        const int lastY = c.height - c.h;
        ASSERT_GE(lastX, 0);
        int off = 0;
        for (int vectors = 1; vectors <= tremova::kMaxCrossRowVectors; ++vectors) {
            const unsigned char* windows[tremova::kMaxCrossRowVectors];
            for (int v = 0; v < vectors; ++v) {
                const int x = v == vectors - 1 ? lastX : std::uniform_int_distribution<int>(0, lastX)(rng);
                const int y = std::uniform_int_distribution<int>(0, lastY)(rng);
                windows[v] = image.Rec().imageData + static_cast<std::ptrdiff_t>(y) * image.Rec().widthStep + x;
            }
            float products[tremova::kMaxCrossRowVectors * tremova::kAvx512Lanes];
            float squares[tremova::kMaxCrossRowVectors * tremova::kAvx512Lanes];
            rows.Sums(windows, vectors, products, squares);
            for (int v = 0; v < vectors; ++v) {
                for (int k = 0; k < tremova::kAvx512Lanes; ++k) {
                    float p = 0.0f;
                    float q = 0.0f;
                    Walk(scorer, windows[v] + k, &p, &q);
                    const int lane = tremova::kAvx512Lanes * v + k;
                    off += Bits(products[lane]) != Bits(p);
                    off += Bits(squares[lane]) != Bits(q);
                }
            }
        }
        EXPECT_EQ(off, 0);
    }
}

// Through the scorer, which takes the pairs from 128 x 128-pixel templates on where they pay: stretches of neighbours
// that fill one vector to eight, at the right end of a row, and lone cells that walk in gathered lanes
// (a full group and a partial one), with and without a mask, every level.
TEST(PairRows, ScorerPassesGiveEachWindowsOwnScore)
{
    const TestImage image = RandomImage(300, 150, 31, 60, 255);
    const TestImage templ = RandomImage(128, 128, 37, 0, 255);
    const TestImage mask = RandomImage(128, 128, 41, 0, 3);
    std::vector<MatchScorer::Position> positions;
    const int cells = 300 - 128 + 1;
    for (const auto& stretch : {std::make_pair(0, 16), std::make_pair(5, 40), std::make_pair(30, 128),
                                std::make_pair(cells - 21, 21)}) {
        for (int k = 0; k < stretch.second; ++k) {
            positions.push_back({stretch.first + k, (stretch.first * 7 + stretch.second) % 23});
        }
    }
    for (int k = 0; k < 19; ++k) {
        positions.push_back({(37 * k) % cells, (11 * k) % 23});
    }
    for (VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (const ZkImage m : {static_cast<ZkImage>(nullptr), mask.Get()}) {
            SCOPED_TRACE(Name(level) + (m ? " masked" : ""));
            const MatchScorer scorer(image.Rec(), templ.Rec(), m, -4);
            std::vector<float> many(positions.size());
            scorer.ScoreMany(positions.data(), static_cast<int>(positions.size()), many.data());
            int off = 0;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                off += Bits(many[i]) != Bits(scorer.ScoreFloat(positions[i].x, positions[i].y));
            }
            EXPECT_EQ(off, 0);
        }
    }
}

}  // namespace
