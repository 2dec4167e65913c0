// The run-by-run bounds of 5 and -5 hold the scorer's single-precision score at every vector level, over
// masks, constant and flat windows, sums past 2^24 and walks whose roundings all go one way; on a random
// scene they are much closer than the whole-window bounds.
#include "ExactSumBounds.h"
#include "MatchScorer.h"
#include "RunWalkBounds.h"
#include "TestImages.h"
#include "VectorLevel.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::MatchScorer;
using tremova::RunWalkBounds;
using tremova::VectorLevel;

namespace {

std::vector<Case> WalkCases()
{
    std::vector<Case> cases;
    const auto add = [&](const char* what, TestImage image, TestImage templ, bool masked = false) {
        AddCase(cases, what, std::move(image), std::move(templ), masked ? 41 : 0);
    };
    for (int side : {32, 128}) {
        TestImage image = RandomImage(side + 40, side + 6, static_cast<unsigned>(side) + 3);
        add("random crop", image, Crop(image, 7, 3, side, side));
    }
    // A smooth scene: neighbouring windows correlate strongly, so the partial sums run large.
    TestImage smooth = Pattern(170, 140, [](int x, int y) { return 128 + (x * 3 + y * 2) % 97 - (x * y) % 31; });
    add("smooth 128", smooth, Crop(smooth, 20, 5, 128, 128));
    TestImage bumpy = RandomImage(120, 40, 5, 60, 200);
    add("odd 37 x 23, masked", bumpy, Crop(bumpy, 11, 5, 37, 23), true);
    add("one row of 70", bumpy, Crop(bumpy, 3, 9, 70, 1));
    add("bright 128", RandomImage(160, 134, 8, 230, 255), RandomImage(128, 128, 9, 230, 255));
    TestImage steps = Pattern(120, 40, [](int x, int) { return x < 50 ? 0 : (x < 80 ? 100 : 101); });
    add("constant and flat windows", steps, RandomImage(32, 32, 10));
    add("constant template", RandomImage(100, 40, 12), Filled(33, 31, 77));
    // Seventeen 255s then 0s: every product of the 0s' deviations rounds up to the sum's step.
    const auto first17 = [](int x, int y) { return y == 0 && x < 17 ? 255 : 0; };
    add("rounding at every addition", Pattern(140, 130, first17), Pattern(128, 128, first17));
    return cases;
}

// The run sums are exact integers at every level, so every level's bounds are the portable level's.
TEST(RunWalkBounds, HoldTheScoreAtEveryLevel)
{
    const std::vector<Case> cases = WalkCases();
    std::vector<std::vector<float>> portable;  // lo then hi, case by case and method by method
    for (VectorLevel level : Levels()) {
        LevelCap cap(level);
        std::size_t next = 0;
        for (const Case& c : cases) {
            ZkImage mask = c.mask ? c.mask->Get() : nullptr;
            const std::vector<MatchScorer::Position> positions = EveryCorner<MatchScorer::Position>(c.image, c.templ);
            const int n = static_cast<int>(positions.size());
            for (int method : {5, -5}) {
                SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method));
                const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, method);
                const RunWalkBounds bounds(c.image.Rec(), scorer, method);
                ASSERT_TRUE(bounds.Usable());
                std::vector<float> lo(positions.size()), hi(positions.size());
                bounds.Bound(positions.data(), n, lo.data(), hi.data());
                EXPECT_EQ(OutsideBounds(scorer, positions, lo, hi), 0) << "of " << n << " positions";
                if (level == VectorLevel::Portable) {
                    portable.push_back(lo);
                    portable.push_back(hi);
                } else {
                    EXPECT_EQ(lo, portable[next]);
                    EXPECT_EQ(hi, portable[next + 1]);
                }
                next += 2;
            }
        }
    }
}

// The walk that stops once decided: the score itself, or bounds on one side of the threshold that hold it,
// for thresholds at, just beside and away from each window's score.
TEST(RunWalkBounds, WalkGivesTheScoreOrDecides)
{
    const std::vector<Case> cases = WalkCases();
    for (VectorLevel level : Levels()) {
        LevelCap cap(level);
        for (const Case& c : cases) {
            ZkImage mask = c.mask ? c.mask->Get() : nullptr;
            const std::vector<MatchScorer::Position> positions = EveryCorner<MatchScorer::Position>(c.image, c.templ);
            for (int method : {5, -5}) {
                SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method));
                const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), mask, method);
                const RunWalkBounds bounds(c.image.Rec(), scorer, method);
                int wrong = 0;
                int stopped = 0;
                for (std::size_t i = 0; i < positions.size(); i += 3) {
                    const float score = scorer.ScoreFloat(positions[i].x, positions[i].y);
                    const float step = std::max(std::fabs(score), 1.0f) * 1e-4f;
                    for (float threshold : {score, std::nextafter(score, 1e30f), std::nextafter(score, -1e30f),
                                            score + step, score - step, score + 64 * step, score - 64 * step}) {
                        float lo = 0.0f, hi = 0.0f;
                        bounds.Walk(&positions[i], 1, threshold, &lo, &hi);
                        const bool exact = lo == score && hi == score;
                        const bool decides = lo <= score && score <= hi && (lo >= threshold || hi < threshold);
                        wrong += !(exact || decides);
                        stopped += !exact;
                    }
                }
                EXPECT_EQ(wrong, 0);
                if (c.templ.Width() >= 32 && c.templ.Height() >= 32) {
                    EXPECT_GT(stopped, 0);  // far thresholds are decided before the walk's end
                }
            }
        }
    }
}

TEST(RunWalkBounds, CloserThanTheWholeWindowBounds)
{
    TestImage image = RandomImage(200, 140, 77);
    TestImage templ = Crop(image, 30, 6, 128, 128);
    // Away from the crop, where the partial sums stay small (at the crop they grow to the whole sum).
    const std::vector<MatchScorer::Position> positions = {{0, 0}, {50, 9}, {72, 12}, {11, 2}};
    for (int method : {5, -5}) {
        SCOPED_TRACE(method);
        const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
        const RunWalkBounds runs(image.Rec(), scorer, method);
        tremova::ExactSumBounds whole(image.Rec(), scorer, method);
        for (const MatchScorer::Position& p : positions) {
            float runLo = 0.0f, runHi = 0.0f, wholeLo = 0.0f, wholeHi = 0.0f;
            runs.Bound(&p, 1, &runLo, &runHi);
            whole.Bound(&p, 1, &wholeLo, &wholeHi);
            EXPECT_LT(runHi - runLo, 0.5f * (wholeHi - wholeLo)) << p.x << ", " << p.y;
        }
    }
}

}  // namespace
