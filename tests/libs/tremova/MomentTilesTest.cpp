// The moment tiles' bounds against each cell's score and block-moment bound, at every vector level.
#include "BlockMomentBounds.h"
#include "MatchScorer.h"
#include "MomentTiles.h"
#include "RowBests.h"
#include "ScoreMatrix.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::MatchScorer;
using tremova::MomentTiles;
using tremova::ScoreMatrix;

namespace {

constexpr int kSide = MomentTiles::kSide;

struct Scene {
    std::string what;
    TestImage image;
    TestImage templ;
};

// Matrices whose edges cut tiles; templates whose last blocks take the rest (72 x 40: four block shapes);
// sums below 2^24 (dark) and past it, and constant images, whose spreads are 0.
std::vector<Scene> Scenes()
{
    std::vector<Scene> scenes;
    const TestImage smooth = SmoothScene(171, 133, 5, 6, 20, 230);
    scenes.push_back({"smooth, 64 x 64", smooth, Crop(smooth, 40, 30, 64, 64)});
    scenes.push_back({"smooth, 72 x 40", smooth, Crop(smooth, 70, 50, 72, 40)});
    const TestImage dark = SmoothScene(150, 110, 9, 4, 0, 15);
    scenes.push_back({"dark, 64 x 48", dark, Crop(dark, 20, 30, 64, 48)});
    const TestImage flat = Filled(140, 100, 180);
    scenes.push_back({"constant image", flat, Crop(smooth, 10, 10, 64, 64)});
    return scenes;
}

// A settled tile puts each of its cells on the side of the threshold the cell's score lies on, and bounds the
// cell's score and its own block-moment bound from above; the tiles decide alike at every level and in any
// order, pooling the planes as they come.
TEST(MomentTiles, SettledTilesKeepTheirCellsSidesAndBoundThem)
{
    int passing = 0;
    int failing = 0;
    for (const Scene& s : Scenes()) {
        const int mw = s.image.Width() - s.templ.Width() + 1;
        const int mh = s.image.Height() - s.templ.Height() + 1;
        const MatchScorer scorer(s.image.Rec(), s.templ.Rec(), nullptr, 4);
        std::vector<float> scores(static_cast<std::size_t>(mw) * mh);
        for (int y = 0; y < mh; ++y) {
            for (int x = 0; x < mw; ++x) {
                scores[static_cast<std::size_t>(y) * mw + x] = scorer.ScoreFloat(x, y);
            }
        }
        std::vector<float> sorted = scores;
        std::sort(sorted.begin(), sorted.end());
        const int tw = (mw + kSide - 1) / kSide;
        const int th = (mh + kSide - 1) / kSide;
        std::vector<int> order(static_cast<std::size_t>(tw) * th);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        for (double share : {0.1, 0.5, 0.9}) {
            const float candidate = sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1))];
            std::vector<MomentTiles::Side> firstSides;
            std::vector<std::uint32_t> firstValues;
            for (tremova::VectorLevel level : Levels()) {
                const LevelCap cap(level);
                for (bool shuffled : {false, true}) {
                    SCOPED_TRACE(s.what + " share " + std::to_string(share) + " " + Name(level) +
                                 (shuffled ? " shuffled" : " raster"));
                    tremova::BlockMomentBounds moments(s.image.Rec(), s.templ.Rec(), nullptr, 4, 16);
                    tremova::BlockMomentBounds cellMoments(s.image.Rec(), s.templ.Rec(), nullptr, 4, 16);
                    ASSERT_TRUE(moments.Usable());
                    MomentTiles tiles(moments, mw, mh, candidate);
                    ASSERT_TRUE(tiles.Usable());
                    std::vector<MomentTiles::Side> sides(order.size());
                    std::vector<std::uint32_t> values(order.size());
                    for (std::size_t k = 0; k < order.size(); ++k) {
                        const int i = shuffled ? order[k] : static_cast<int>(k);
                        const int tx = i % tw;
                        const int ty = i / tw;
                        const MomentTiles::Side side = tiles.Decide(tx, ty);
                        sides[static_cast<std::size_t>(i)] = side;
                        if (side != MomentTiles::Side::Passes && side != MomentTiles::Side::Fails) {
                            continue;
                        }
                        const float value = tiles.Value(tx, ty);
                        values[static_cast<std::size_t>(i)] = Bits(value);
                        (side == MomentTiles::Side::Passes ? passing : failing) += 1;
                        std::vector<MatchScorer::Position> cells;
                        for (int y = ty * kSide; y < std::min(mh, (ty + 1) * kSide); ++y) {
                            for (int x = tx * kSide; x < std::min(mw, (tx + 1) * kSide); ++x) {
                                cells.push_back({x, y});
                            }
                        }
                        std::vector<float> lo(cells.size()), hi(cells.size());
                        cellMoments.Bound(cells.data(), static_cast<int>(cells.size()), lo.data(), hi.data());
                        for (std::size_t c = 0; c < cells.size(); ++c) {
                            const float score = scores[static_cast<std::size_t>(cells[c].y) * mw + cells[c].x];
                            ASSERT_EQ(score >= candidate, side == MomentTiles::Side::Passes)
                                << "cell " << cells[c].x << ", " << cells[c].y;
                            ASSERT_GE(value, hi[c]) << "cell " << cells[c].x << ", " << cells[c].y;
                            ASSERT_GE(value, score);
                        }
                    }
                    if (firstSides.empty()) {
                        firstSides = sides;
                        firstValues = values;
                    } else {
                        EXPECT_EQ(sides, firstSides);
                        EXPECT_EQ(values, firstValues);
                    }
                }
            }
        }
    }
    EXPECT_GT(passing, 0);  // the cases settle tiles both ways
    EXPECT_GT(failing, 0);
}

// Before settling, the bounded cells of settled tiles that could matter get the bound the cell-by-cell path
// gives them, bit for bit: for many results every tile whose bound passes the accept threshold, for one result
// every tile whose bound reaches the best score the matrix then holds (the call scores a few cells to raise it);
// cells the flood never reached stay unscored, cells holding scores keep them, and the rows' bests follow.
TEST(MomentTiles, TightenedCellsHoldTheirOwnBounds)
{
    const TestImage image = SmoothScene(171, 133, 11, 6, 20, 230);
    const TestImage templ = Crop(image, 50, 40, 64, 64);
    const int mw = image.Width() - templ.Width() + 1;
    const int mh = image.Height() - templ.Height() + 1;
    const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, 4);
    std::vector<float> sorted;
    for (int y = 0; y < mh; y += 2) {
        for (int x = 0; x < mw; x += 2) {
            sorted.push_back(scorer.ScoreFloat(x, y));
        }
    }
    std::sort(sorted.begin(), sorted.end());
    const float candidate = sorted[sorted.size() / 4];
    for (tremova::VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (bool one : {true, false}) {
            SCOPED_TRACE(Name(level) + (one ? " one result" : " many results"));
            tremova::BlockMomentBounds moments(image.Rec(), templ.Rec(), nullptr, 4, 16);
            tremova::BlockMomentBounds cellMoments(image.Rec(), templ.Rec(), nullptr, 4, 16);
            MomentTiles tiles(moments, mw, mh, candidate);
            ScoreMatrix<float> matrix(mw, mh, 0.0f);
            // A flood's matrix: every cell of a settled tile holds the tile's bound except a band the flood
            // missed and a few cells scored on a grid.
            std::vector<std::uint8_t> settled(static_cast<std::size_t>(mw) * mh, 0);
            for (int y = 0; y < mh; ++y) {
                for (int x = 0; x < mw; ++x) {
                    const MomentTiles::Side side = tiles.Decide(x / kSide, y / kSide);
                    if (x % 16 == 0 && y % 16 == 0) {
                        matrix.Store(x, y, scorer.ScoreFloat(x, y));
                    } else if ((side == MomentTiles::Side::Passes || side == MomentTiles::Side::Fails) && (y < 20 || y > 26)) {
                        matrix.StoreBound(x, y, tiles.Value(x / kSide, y / kSide));
                        settled[static_cast<std::size_t>(y) * mw + x] = 1;
                    }
                }
            }
            const float accept = sorted[sorted.size() * 3 / 4];
            tremova::RowBests<float> rows(matrix, false);  // taken as the flood leaves the rows
            if (one) {
                float held = 0.0f;
                for (int y = 0; y < mh; y += 16) {
                    for (int x = 0; x < mw; x += 16) {
                        held = std::max(held, matrix.At(x, y));
                    }
                }
                tiles.TightenForBest(matrix, scorer, held, &rows);
            } else {
                tiles.TightenPassing(matrix, accept, &rows);
            }
            // Every row that changed was taken again: the bests are those of the matrix now.
            const tremova::RowBests<float> fresh(matrix, false);
            for (int y = 0; y < mh; ++y) {
                EXPECT_EQ(Bits(rows.Exact(y)), Bits(fresh.Exact(y))) << "row " << y;
                EXPECT_EQ(Bits(rows.Bound(y)), Bits(fresh.Bound(y))) << "row " << y;
            }
            float best = 0.0f;
            for (int y = 0; y < mh; ++y) {
                for (int x = 0; x < mw; ++x) {
                    if (matrix.Scored(x, y) && !matrix.HoldsBound(x, y)) {
                        best = std::max(best, matrix.At(x, y));
                        EXPECT_EQ(Bits(matrix.At(x, y)), Bits(scorer.ScoreFloat(x, y))) << x << ", " << y;
                    }
                }
            }
            const float threshold = one ? best : accept;
            int tightened = 0;
            for (int y = 0; y < mh; ++y) {
                for (int x = 0; x < mw; ++x) {
                    const bool was = settled[static_cast<std::size_t>(y) * mw + x] != 0;
                    EXPECT_EQ(matrix.Scored(x, y), was || (x % 16 == 0 && y % 16 == 0)) << x << ", " << y;
                    if (!was || !matrix.HoldsBound(x, y)) {
                        continue;
                    }
                    const float tileValue = tiles.Value(x / kSide, y / kSide);
                    const MatchScorer::Position cell{x, y};
                    float lo = 0.0f, hi = 0.0f;
                    cellMoments.Bound(&cell, 1, &lo, &hi);
                    const bool own = Bits(matrix.At(x, y)) == Bits(hi);
                    if (tileValue < threshold) {
                        EXPECT_TRUE(own || Bits(matrix.At(x, y)) == Bits(tileValue)) << x << ", " << y;
                    } else {
                        EXPECT_TRUE(own) << x << ", " << y;
                    }
                    tightened += own;
                }
            }
            EXPECT_GT(tightened, 0);
        }
    }
}

}  // namespace
