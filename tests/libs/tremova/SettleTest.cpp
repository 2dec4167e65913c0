// The settling of a search's bounds: the rows' best scores and bounds at every vector level, and the
// best match settled from hand-made bounds against the matrix holding every score.
#include "CellEvaluator.h"
#include "MatchMethods.h"
#include "MatchScorer.h"
#include "PeakPicker.h"
#include "RowBests.h"
#include "RowSumBounds.h"
#include "ScoreMatrix.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::ScoreMatrix;

namespace {

template <typename T> void ExpectRowBestsOfEveryWidth(bool lower, bool wide)
{
    std::mt19937 rng(7);
    const T none = tremova::RowBests<T>::None(lower);
    for (int width : {1, 3, 4, 5, 15, 16, 17, 33, 61, 64, 65, 130, 203}) {
        // Mostly one mark, rarely the other, sometimes none of a kind; or a few marks among long stretches of
        // unscored cells.
        for (int mix : {0, 1, 2, 3}) {
            std::vector<T> row(static_cast<std::size_t>(width));
            std::vector<std::uint8_t> marks(row.size());
            T exact = none, bound = none;
            for (std::size_t x = 0; x < row.size(); ++x) {
                row[x] = static_cast<T>(rng() % 1000) - static_cast<T>(std::is_floating_point<T>::value ? 500 : 0);
                if constexpr (!std::is_floating_point<T>::value) {
                    row[x] += rng() % 4 == 0 ? 0x80000000u : 0u;  // counts past the signed range
                }
                const unsigned pick = rng() % 10;
                marks[x] = static_cast<std::uint8_t>(mix == 0 ? pick % 3 : (mix == 1 ? (pick == 0 ? 1 : 2) : (pick < 3 ? 0 : 1)));
                if (mix == 3) {
                    marks[x] = static_cast<std::uint8_t>(rng() % 40 == 0 ? 1 + pick % 2 : 0);
                }
                T& best = marks[x] == ScoreMatrix<T>::kExact ? exact : bound;
                if (marks[x] != 0 && (lower ? row[x] < best : row[x] > best)) {
                    best = row[x];
                }
            }
            SCOPED_TRACE("width " + std::to_string(width) + " mix " + std::to_string(mix));
            T gotExact = 0, gotBound = 0;
            tremova::MarkedRowBests(row.data(), marks.data(), width, lower, wide, &gotExact, &gotBound);
            EXPECT_EQ(gotExact, exact);
            EXPECT_EQ(gotBound, bound);
        }
    }
}

TEST(Settle, RowBestsMatchThePlainScanAtEveryLevel)
{
    for (bool lower : {false, true}) {
        SCOPED_TRACE(lower ? "lower is better" : "higher is better");
        ExpectRowBestsOfEveryWidth<float>(lower, false);
        ExpectRowBestsOfEveryWidth<std::uint32_t>(lower, false);
        if (tremova::DetectedVectorLevel() == tremova::VectorLevel::Avx512) {
            ExpectRowBestsOfEveryWidth<float>(lower, true);
            ExpectRowBestsOfEveryWidth<std::uint32_t>(lower, true);
        }
    }
}

// The wide scan that lets settling pass over bounds that cannot matter: every count up to a word, both
// directions, values at and beside the floor, and scores and unscored cells holding passing values.
TEST(Settle, BoundsPassingAFloorMatchThePlainRule)
{
    if (tremova::DetectedVectorLevel() < tremova::VectorLevel::Avx512) {
        GTEST_SKIP() << "no AVX-512 on this processor";
    }
    const float floor = 7.25f;
    const float kinds[] = {floor, std::nextafter(floor, 0.0f), std::nextafter(floor, 100.0f), -3.0f, 90.0f};
    std::mt19937 rng(9);
    std::vector<std::uint8_t> marks(64);
    std::vector<float> values(64);
    for (int n = 1; n <= 64; ++n) {
        for (int k = 0; k < 64; ++k) {
            marks[k] = static_cast<std::uint8_t>(rng() % 3);  // none, a score, a bound
            values[k] = kinds[rng() % 5];
        }
        for (bool lower : {false, true}) {
            std::uint64_t passing = 0;
            for (int k = 0; k < n; ++k) {
                const bool passes = lower ? values[k] <= floor : values[k] >= floor;
                passing |= static_cast<std::uint64_t>(marks[k] == ScoreMatrix<float>::kBounds && passes) << k;
            }
            SCOPED_TRACE(std::to_string(n) + (lower ? " lower" : " higher"));
            EXPECT_EQ(tremova::BoundsPassingWide(values.data(), marks.data(), n, floor, lower), passing);
        }
    }
}

// Bounds stepped coarsely, so that many cells and rows share one bound, and a third of them far off, so
// that the first cells tie and miss the best, over more rows than the first cells: settling must find
// what the matrix of every score gives.
template <typename T> void ExpectSettledBestOfEveryScore(int method, unsigned seed)
{
    const TestImage image = RandomImage(40, 150, seed, 30, 220);
    const TestImage templ = Crop(image, 11, 97, 9, 7);
    const tremova::MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
    const tremova::Direction direction(method);
    const bool lower = tremova::LowerIsBetter(method);
    const int mw = image.Width() - templ.Width() + 1;
    const int mh = image.Height() - templ.Height() + 1;
    const T worst = std::is_floating_point<T>::value ? static_cast<T>(tremova::WorstScore(method, templ.Width(), templ.Height()))
                                                     : static_cast<T>(tremova::WorstScoreInt(method, templ.Width(), templ.Height()));
    const double step = std::is_floating_point<T>::value ? 0.05 : 200.0;
    T loose = lower ? T(0) : worst;
    for (int y = 0; y < mh; ++y) {
        for (int x = 0; x < mw && !lower; ++x) {
            loose = std::max(loose, static_cast<T>(scorer.Score<T>(x, y) + static_cast<T>(1)));
        }
    }
    for (int held : {0, 1, 20}) {  // in a hundred cells: held scores; the rest bounds, a fifth unscored
        for (tremova::VectorLevel level : Levels()) {
            const LevelCap cap(level);
            SCOPED_TRACE("method " + std::to_string(method) + " held " + std::to_string(held) + " " + Name(level));
            ScoreMatrix<T> every(mw, mh, worst), settled(mw, mh, worst);
            std::mt19937 rng(seed + 1);
            for (int y = 0; y < mh; ++y) {
                for (int x = 0; x < mw; ++x) {
                    const unsigned pick = rng() % 100;
                    if (pick >= 80) {
                        continue;
                    }
                    const T score = scorer.Score<T>(x, y);
                    every.Store(x, y, score);
                    if (static_cast<int>(pick) < held) {
                        settled.Store(x, y, score);
                        continue;
                    }
                    if (pick % 3 == 0) {
                        settled.StoreBound(x, y, loose);  // far off: the first cells are mostly these
                        continue;
                    }
                    const double s = static_cast<double>(score) / step;
                    const double best = (lower ? std::floor(s) - rng() % 2 : std::ceil(s) + rng() % 2) * step;
                    settled.StoreBound(x, y, lower ? std::min(static_cast<T>(std::max(best, 0.0)), score)
                                                   : std::max(static_cast<T>(best), score));
                }
            }
            tremova::RowSumBounds rowSums(image.Rec(), templ.Rec(), nullptr, method, templ.Width());
            tremova::RowSumBounds blockSums(image.Rec(), templ.Rec(), nullptr, method, 8);
            tremova::CellEvaluator<T> cells(settled, scorer, rowSums, blockSums, method, worst);
            cells.Settle(worst, 1);
            MatchResult ours{}, plain{};
            const int n = tremova::PickPeaks(settled, method, worst, &ours, 1);
            const int m = tremova::PickPeaks(every, method, worst, &plain, 1);
            ASSERT_EQ(n, m);
            EXPECT_EQ(ours.x, plain.x);
            EXPECT_EQ(ours.y, plain.y);
            EXPECT_EQ(ours.score, plain.score);
        }
    }
}

TEST(Settle, BestMatchFromSteppedBoundsIsTheBestOfEveryScore)
{
    ExpectSettledBestOfEveryScore<float>(5, 3);
    ExpectSettledBestOfEveryScore<float>(-5, 4);
    ExpectSettledBestOfEveryScore<float>(4, 5);
    ExpectSettledBestOfEveryScore<float>(3, 7);
    ExpectSettledBestOfEveryScore<std::uint32_t>(2, 6);
}

}  // namespace
