// Methods 3 and 4 with their exact products from byte-tile blocks: the same bounds as the dot products give,
// and searches whose results and scored cells do not change.
#include "BoxSums.h"
#include "KeptProducts.h"
#include "MatchScorer.h"
#include "MatrixSearch.h"
#include "SearchTileProducts.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace tremova_test;
using tremova::SearchTileProducts;

namespace {

// Sets how searches take tile products and how many cells they wait for them, back to the processor's and
// the scorer's choice when the test ends.
class TileUse {
public:
    explicit TileUse(SearchTileProducts::Use use, std::int64_t wait = -1)
    {
        SearchTileProducts::SetUse(use);
        tremova::MatchScorer::SetTileWait(wait);
    }
    ~TileUse()
    {
        SearchTileProducts::SetUse(SearchTileProducts::Use::Auto);
        tremova::MatchScorer::SetTileWait(-1);
    }
};

// Smooth with a little noise, like a photograph: the grid's floods spread over many blocks.
TestImage PhotoLike(int width, int height, unsigned seed, int noise = 24)
{
    TestImage image = RandomImage(width, height, seed, 0, noise);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.At(x, y) = static_cast<std::uint8_t>(image.At(x, y) + 110 + 95 * std::sin(x / 23.0) * std::cos(y / 31.0));
        }
    }
    return image;
}

struct BoundCase {
    const char* what;
    TestImage image;
    int x0, y0, w, h;  // the template: cropped there, or random where x0 < 0
};

TEST(TileProductBounds, SameBitsAsTheDotProductsAtEveryLevel)
{
    std::vector<BoundCase> cases;
    cases.push_back({"random 16x16", RandomImage(90, 70, 1), 20, 11, 16, 16});
    cases.push_back({"random 37x23", RandomImage(120, 61, 2), -1, 0, 37, 23});
    cases.push_back({"photo 64x64", PhotoLike(150, 130, 3), 40, 30, 64, 64});
    cases.push_back({"random 128x128, sums past 2^24", RandomImage(170, 160, 4), -1, 0, 128, 128});
    cases.push_back({"white 100x128", Filled(140, 150, 255), -1, 0, 100, 128});
    cases.push_back({"black 128x16", Filled(150, 60, 0), -1, 0, 128, 16});
    const TileUse on(SearchTileProducts::Use::On);
    for (tremova::VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (const BoundCase& c : cases) {
            const TestImage templ = c.x0 >= 0 ? Crop(c.image, c.x0, c.y0, c.w, c.h) : RandomImage(c.w, c.h, 77 + c.w);
            for (int method : {3, 4}) {
                SCOPED_TRACE(Name(level) + " " + c.what + " method " + std::to_string(method));
                const tremova::MatchScorer scorer(c.image.Rec(), templ.Rec(), nullptr, method,
                                                  tremova::MatchScorer::Windows::Many);
                if (!scorer.HasBounds()) {
                    continue;
                }
                std::unique_ptr<SearchTileProducts> tiles = scorer.MakeTileProducts();
                ASSERT_NE(tiles, nullptr);
                tremova::BoxSums boxes(c.image.Rec(), c.w, c.h, method != 4);
                tremova::KeptProducts kept;
                const int cols = c.image.Width() - c.w + 1;
                const int rows = c.image.Height() - c.h + 1;
                // Scattered cells first (no block pays), then a dense patch reaching the matrix's last row and
                // column (its blocks pay), then the scattered ones again, some now in made blocks.
                std::vector<tremova::CellPosition> scattered;
                std::vector<tremova::CellPosition> dense;
                for (int y = 0; y < rows; y += 5) {
                    for (int x = y % 3; x < cols; x += 7) {
                        scattered.push_back({x, y});
                    }
                    scattered.push_back({cols - 1, y});
                }
                for (int y = std::max(0, rows - 20); y < rows; ++y) {
                    for (int x = std::max(0, cols - 21); x < cols; ++x) {
                        dense.push_back({x, y});
                    }
                }
                for (const auto* cells : {&scattered, &dense, &scattered}) {
                    const int n = static_cast<int>(cells->size());
                    std::vector<float> lo(n), hi(n), refLo(n), refHi(n);
                    scorer.BoundMany(cells->data(), n, lo.data(), hi.data(), &boxes, &kept, tiles.get());
                    scorer.BoundMany(cells->data(), n, refLo.data(), refHi.data());
                    for (int k = 0; k < n; ++k) {
                        ASSERT_EQ(Bits(lo[k]), Bits(refLo[k])) << (*cells)[k].x << "," << (*cells)[k].y;
                        ASSERT_EQ(Bits(hi[k]), Bits(refHi[k])) << (*cells)[k].x << "," << (*cells)[k].y;
                    }
                }
            }
        }
    }
}

// A block that pays brings up to three blocks under it, made before any of their windows is asked for: a
// strip of cells asked a row at a time down the matrix reads them, with the bounds the dot products give,
// however many come along.
TEST(TileProductBounds, BlocksMadeBelowGiveTheDotProductsBounds)
{
    const TestImage image = PhotoLike(130, 170, 5);
    constexpr int kW = 40;
    constexpr int kH = 24;
    const TestImage templ = Crop(image, 30, 50, kW, kH);
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            packed[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] = templ.At(x, y);
        }
    }
    const int rows = image.Height() - kH + 1;
    const TileUse on(SearchTileProducts::Use::On);
    for (tremova::VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (int method : {3, 4}) {
            const tremova::MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method, tremova::MatchScorer::Windows::Many);
            if (!scorer.HasBounds()) {
                continue;
            }
            tremova::BoxSums boxes(image.Rec(), kW, kH, method != 4);
            for (int below : {0, 1, 2, 3}) {
                SCOPED_TRACE(Name(level) + " method " + std::to_string(method) + ", " + std::to_string(below) + " below");
                SearchTileProducts tiles(image.Rec(), packed.data(), kW, kH, 2, below);
                tremova::KeptProducts kept;
                for (int y = 0; y < rows; ++y) {
                    std::vector<tremova::CellPosition> cells;
                    for (int x = 12; x < 40; ++x) {  // across a block's edge
                        cells.push_back({x, y});
                    }
                    const int n = static_cast<int>(cells.size());
                    std::vector<float> lo(n), hi(n), refLo(n), refHi(n);
                    scorer.BoundMany(cells.data(), n, lo.data(), hi.data(), &boxes, &kept, &tiles);
                    scorer.BoundMany(cells.data(), n, refLo.data(), refHi.data());
                    for (int k = 0; k < n; ++k) {
                        ASSERT_EQ(Bits(lo[k]), Bits(refLo[k])) << cells[k].x << "," << y;
                        ASSERT_EQ(Bits(hi[k]), Bits(refHi[k])) << cells[k].x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(TileProductBounds, FloodsGiveTheSameResultsWithTilesAndWithout)
{
    const TestImage image = PhotoLike(420, 360, 9, 8);
    for (tremova::VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (int side : {32, 64, 128}) {
            const TestImage templ = Crop(image, 193, 97, side, side);
            for (int method : {3, 4}) {
                SCOPED_TRACE(Name(level) + " t" + std::to_string(side) + " method " + std::to_string(method));
                const tremova::MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
                const float best = scorer.ScoreFloat(193, 97);
                const float threshold = method == 3 ? best + 80.0f * side * side : 0.995f * best;
                // Without tiles, with them from the first cell, and made once the search has asked for 40 cells.
                struct Setting {
                    SearchTileProducts::Use use;
                    std::int64_t wait;
                };
                const Setting settings[] = {{SearchTileProducts::Use::Off, -1}, {SearchTileProducts::Use::On, -1},
                                            {SearchTileProducts::Use::On, 40}};
                constexpr int kSettings = 3;
                MatchResult results[kSettings][8] = {};
                std::int64_t scored[kSettings] = {};
                int found[kSettings] = {};
                for (int u = 0; u < kSettings; ++u) {
                    const TileUse use(settings[u].use, settings[u].wait);
                    found[u] = tremova::MatchMatrixFloat(image.Rec(), templ.Rec(), nullptr, method, 0, 0.25f, threshold,
                                                         threshold, results[u], 8, &scored[u]);
                }
                ASSERT_GE(found[0], 1);
                for (int u = 1; u < kSettings; ++u) {
                    SCOPED_TRACE(u);
                    EXPECT_EQ(found[u], found[0]);
                    EXPECT_EQ(scored[u], scored[0]);
                    EXPECT_EQ(std::memcmp(results[0], results[u], sizeof results[0]), 0);
                }
            }
        }
    }
}

}  // namespace
