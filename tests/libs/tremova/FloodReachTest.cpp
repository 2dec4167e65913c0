// Whether the flood reaches a cell with some cells unsure: against a plain raster visit of random matrices.
#include "FloodReach.h"

#include "ScoreMatrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using tremova::CellPosition;
using tremova::FloodReach;
using tremova::ScoreMatrix;

namespace {

constexpr float kCandidate = 10.0f;

// The flood's visit in raster order: a cell passing when visited, scored by then as a grid cell or by a passing
// cell visited before it, scores its neighbours. passes[i]: whether cell i passes once scored.
std::vector<std::uint8_t> PlainScored(int width, int height, int stepX, int stepY, const std::vector<std::uint8_t>& passes)
{
    std::vector<std::uint8_t> scored(passes.size(), 0);
    const auto at = [&](int x, int y) -> std::uint8_t& { return scored[static_cast<std::size_t>(y * width + x)]; };
    for (int y = 0; y < height; y += stepY) {
        for (int x = 0; x < width; x += stepX) {
            at(x, y) = 1;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!at(x, y) || !passes[static_cast<std::size_t>(y * width + x)]) {
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height) {
                        at(x + dx, y + dy) = 1;
                    }
                }
            }
        }
    }
    return scored;
}

// Random matrices as a flood may leave them: cells holding scores or bounds, some of the passing ones unsure
// (their bounds straddle the threshold) with scores of their own on either side, and cells holding nothing,
// which fail where a flood ran and are unsure where none did.
void ExpectTheCellsOfAPlainVisitWithEveryScore(bool unscoredUnsure)
{
    SCOPED_TRACE(unscoredUnsure ? "unscored cells unsure" : "unscored cells fail");
    std::mt19937 rng(11);
    struct Case {
        int width, height, stepX, stepY, passPercent;
    };
    for (const Case c : {Case{13, 11, 3, 2, 70}, Case{17, 9, 4, 4, 80}, Case{9, 9, 1, 1, 40}, Case{20, 14, 5, 3, 90},
                         Case{1, 12, 1, 4, 85}, Case{12, 1, 4, 1, 85}}) {
        for (int trial = 0; trial < 40; ++trial) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " trial " + std::to_string(trial));
            ScoreMatrix<float> matrix(c.width, c.height, 0.0f);
            const std::size_t cells = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
            std::vector<std::uint8_t> passes(cells, 0), surePasses(cells, 0), unsureCell(cells, 0);
            std::vector<float> scores(cells, 0.0f);
            std::vector<CellPosition> unsure;
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * c.width + x);
                    scores[i] = static_cast<int>(rng() % 100) < c.passPercent ? 12.0f : 8.0f;
                    if (rng() % 10 == 0) {
                        // Never scored: where a flood ran, one with more passing cells would have scored it.
                        passes[i] = unscoredUnsure && scores[i] >= kCandidate;
                        unsureCell[i] = unscoredUnsure;
                        continue;
                    }
                    passes[i] = scores[i] >= kCandidate;
                    if (rng() % 4 == 0) {
                        unsureCell[i] = 1;
                        unsure.push_back({x, y});
                        matrix.StoreBound(x, y, 15.0f);  // passes for now, whatever the score
                    } else if (rng() % 2 == 0) {
                        matrix.StoreBound(x, y, passes[i] ? 14.0f : 9.0f);
                    } else {
                        matrix.Store(x, y, scores[i]);
                    }
                    surePasses[i] = passes[i] && !unsureCell[i];
                }
            }
            const std::vector<std::uint8_t> reached = PlainScored(c.width, c.height, c.stepX, c.stepY, passes);
            const std::vector<std::uint8_t> surely = PlainScored(c.width, c.height, c.stepX, c.stepY, surePasses);
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * c.width + x);
                    std::vector<std::uint8_t> asked(cells, 0);
                    int settled = 0;
                    std::vector<float> values;
                    FloodReach reach(matrix, kCandidate, false, c.stepX, c.stepY, unsure,
                                     [&](const std::vector<CellPosition>& some) -> const std::vector<float>& {
                                         values.clear();
                                         for (const CellPosition& p : some) {
                                             const std::size_t k = static_cast<std::size_t>(p.y * c.width + p.x);
                                             EXPECT_TRUE(unsureCell[k] && !asked[k]) << p.x << ", " << p.y;
                                             asked[k] = 1;
                                             values.push_back(scores[k]);
                                         }
                                         settled += static_cast<int>(some.size());
                                         return values;
                                     },
                                     unscoredUnsure);
                    EXPECT_EQ(reach.Reached(x, y), reached[i] != 0) << x << ", " << y;
                    if (surely[i]) {
                        EXPECT_EQ(settled, 0) << x << ", " << y;
                    }
                }
            }
        }
    }
}

}  // namespace

// The cells it reaches are those a plain visit with every score reaches; the unsure cells are settled only where
// the sure ones do not reach.
TEST(FloodReach, ReachesTheCellsAPlainVisitWithEveryScoreReaches)
{
    ExpectTheCellsOfAPlainVisitWithEveryScore(false);
    ExpectTheCellsOfAPlainVisitWithEveryScore(true);
}

// Lower-is-better thresholds pass at or below the candidate; cells scored since the flood tell their own side.
TEST(FloodReach, ReadsTheDirectionAndCellsScoredSinceTheFlood)
{
    // Grid cell (0, 0); (1, 1) passes only below the threshold, (2, 2) is the cell asked for.
    ScoreMatrix<float> matrix(4, 4, 100.0f);
    matrix.Store(0, 0, 5.0f);
    matrix.Store(1, 1, 5.0f);
    matrix.Store(2, 2, 5.0f);
    const auto never = [](const std::vector<CellPosition>&) -> const std::vector<float>& {
        ADD_FAILURE() << "nothing is unsure";
        static const std::vector<float> none;
        return none;
    };
    EXPECT_TRUE(FloodReach(matrix, kCandidate, true, 3, 3, {}, never).Reached(2, 2));
    EXPECT_FALSE(FloodReach(matrix, kCandidate, false, 3, 3, {}, never).Reached(2, 2));
    // (1, 1) was unsure, but holds its score now: it is not settled again.
    EXPECT_TRUE(FloodReach(matrix, kCandidate, true, 3, 3, {{1, 1}}, never).Reached(2, 2));
    // A passing cell visited before the grid cell below it scores nothing at its visit.
    ScoreMatrix<float> below(4, 4, 100.0f);
    below.Store(0, 3, 5.0f);
    below.Store(1, 2, 5.0f);
    EXPECT_FALSE(FloodReach(below, kCandidate, true, 3, 3, {}, never).Reached(2, 1));
    EXPECT_TRUE(FloodReach(below, kCandidate, true, 3, 3, {}, never).Reached(1, 2));
}
