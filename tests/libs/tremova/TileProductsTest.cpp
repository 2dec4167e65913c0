// Every block of window products, through the byte tiles where the processor has them and pixel by pixel,
// against a plain 64-bit sum: template widths on each side of the row groupings and slices, matrices that
// are not whole blocks, one-cell matrices, products just below 2^32, zero-holding template pixels, and
// images with padded rows whose last byte is the last before an inaccessible page; blocks one by one,
// columns of them made in one pass, lists of a row's blocks and of any blocks, and blocks made again in the
// memory of dropped ones.
#include "GuardedImage.h"
#include "TileProducts.h"
#include "VectorLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using tremova_test::GuardedImage;

namespace {

enum class Fill { Random, AllMax, SparseTemplate };

struct Case {
    int w;
    int h;
    int width;
    int height;
    int widthStep;
    Fill fill;
};

std::string Name(const Case& c)
{
    return std::to_string(c.w) + "x" + std::to_string(c.h) + " on " + std::to_string(c.width) + "x" +
           std::to_string(c.height) + " step " + std::to_string(c.widthStep) + " fill " +
           std::to_string(static_cast<int>(c.fill));
}

TEST(TileProducts, EveryBlockHoldsTheExactProducts)
{
    // Widths across the groupings of 4 (<= 16) and 2 (<= 32) rows and the 64-byte slices; tall images give
    // columns of more than six blocks, whose C tiles pass to the blocks below where the template's height
    // lets them (up to 81 rows: 81 and 82 sit either side).
    const Case cases[] = {
        {1, 1, 37, 21, 37, Fill::Random},          {1, 1, 20, 18, 32, Fill::AllMax},
        {5, 3, 40, 19, 48, Fill::Random},          {16, 16, 16, 16, 16, Fill::Random},
        {16, 16, 51, 40, 64, Fill::SparseTemplate}, {17, 9, 60, 45, 61, Fill::Random},
        {32, 32, 32, 32, 40, Fill::AllMax},        {32, 32, 85, 70, 96, Fill::SparseTemplate},
        {33, 31, 90, 77, 90, Fill::Random},        {64, 64, 64, 64, 64, Fill::Random},
        {64, 64, 100, 90, 128, Fill::AllMax},      {65, 40, 113, 70, 120, Fill::SparseTemplate},
        {128, 128, 150, 161, 160, Fill::Random},   {150, 5, 181, 37, 190, Fill::SparseTemplate},
        {200, 3, 230, 40, 233, Fill::Random},      {5, 3, 30, 100, 30, Fill::Random},
        {32, 32, 50, 130, 64, Fill::Random},       {64, 64, 80, 150, 80, Fill::SparseTemplate},
        {128, 128, 140, 220, 141, Fill::Random},
        {255, 257, 280, 275, 300, Fill::SparseTemplate}, {256, 256, 275, 270, 275, Fill::AllMax},
        {64, 81, 70, 300, 70, Fill::Random},        {40, 82, 60, 260, 64, Fill::SparseTemplate},
        {24, 20, 41, 400, 41, Fill::AllMax},
        // Up to 49 x 64 every block takes a template row a multiply, its image rows cut at the image's width
        // and last row: an image narrower than a row's 64 bytes, whose last byte is the last before the
        // inaccessible page, among them. From 17 to 33 wide two template rows a multiply and the rest of four
        // in one more: odd heights, whose last pair holds one row, heights whose last four rows pass the
        // last pair, the tallest and the widest.
        {20, 40, 150, 120, 152, Fill::Random},      {49, 64, 140, 150, 140, Fill::SparseTemplate},
        {40, 30, 47, 90, 47, Fill::Random},         {17, 3, 40, 60, 40, Fill::SparseTemplate},
        {32, 64, 75, 110, 75, Fill::AllMax},        {33, 61, 70, 100, 70, Fill::Random},
        {50, 30, 130, 80, 130, Fill::Random},       {32, 65, 120, 110, 125, Fill::AllMax},
        // 50 to 64 wide, the rest of four template rows past the first 64 image bytes in one multiply more:
        // odd heights, a last group of fewer than four rows, the last columns' loads cut at the image's
        // width, and tall columns of up to four blocks a pass.
        {57, 21, 90, 140, 90, Fill::Random},        {64, 47, 79, 260, 80, Fill::AllMax},
        {51, 64, 120, 200, 121, Fill::SparseTemplate}, {60, 13, 100, 120, 100, Fill::Random},
        {64, 40, 200, 120, 203, Fill::Random},      {60, 81, 130, 200, 130, Fill::AllMax},
    };
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c));
        GuardedImage image(c.width, c.height, c.widthStep);
        ASSERT_TRUE(image.Valid());
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                *image.At(x, y) = c.fill == Fill::AllMax ? 255 : static_cast<unsigned char>(byte(rng));
            }
        }
        const int templStride = c.w + 3;
        std::vector<std::uint8_t> templ(static_cast<std::size_t>(templStride) * c.h, 77);
        for (int r = 0; r < c.h; ++r) {
            for (int x = 0; x < c.w; ++x) {
                std::uint8_t& t = templ[static_cast<std::size_t>(r) * templStride + x];
                t = c.fill == Fill::AllMax ? 255 : static_cast<std::uint8_t>(byte(rng));
                if (c.fill == Fill::SparseTemplate && (byte(rng) < 100 || (r + x) % 7 == 0)) {
                    t = 0;
                }
            }
        }
        const ZkImageData data = image.Data();
        const int cellsX = c.width - c.w + 1;
        const int cellsY = c.height - c.h + 1;
        std::vector<std::int64_t> expected(static_cast<std::size_t>(cellsX) * cellsY);
        for (int y = 0; y < cellsY; ++y) {
            for (int x = 0; x < cellsX; ++x) {
                std::int64_t sum = 0;
                for (int r = 0; r < c.h; ++r) {
                    for (int col = 0; col < c.w; ++col) {
                        sum += std::int64_t{templ[static_cast<std::size_t>(r) * templStride + col]} *
                               *image.At(x + col, y + r);
                    }
                }
                expected[static_cast<std::size_t>(y) * cellsX + x] = sum;
            }
        }
        if (c.fill == Fill::AllMax) {
            ASSERT_EQ(expected[0], std::int64_t{c.w} * c.h * 255 * 255);
        }
        // Blocks made one by one, or first a column's runs at a time, or first a row's lists at a time, or
        // first lists of any blocks.
        enum class First { None, Columns, Rows, Lists };
        const struct {
            bool portable;
            First first;
            bool held;
        } modes[] = {{false, First::None, true},    {false, First::Columns, true}, {false, First::Rows, true},
                     {false, First::None, false},   {false, First::Columns, false}, {false, First::Rows, false},
                     {true, First::None, false},    {true, First::Columns, false}, {true, First::Rows, false},
                     {false, First::Lists, true},   {false, First::Lists, false},  {true, First::Lists, false}};
        for (const auto& mode : modes) {
            const bool portable = mode.portable;
            const bool columns = mode.first == First::Columns;
            const bool held = mode.held;
            SCOPED_TRACE(portable ? "portable" : (tremova::TileProducts::Fast() ? "tiles" : "portable (no tiles)"));
            SCOPED_TRACE(columns                        ? "columns first"
                         : mode.first == First::Rows  ? "rows first"
                         : mode.first == First::Lists ? "lists first"
                                                      : "one by one");
            SCOPED_TRACE(held ? "configuration held" : "configuration per block");
            tremova::TileProducts products(data, templ.data(), templStride, c.w, c.h);
            if (portable) {
                products.UsePortable();
            }
            if (held) {
                products.Hold();
            }
            ASSERT_EQ(products.CellsX(), cellsX);
            ASSERT_EQ(products.CellsY(), cellsY);
            constexpr int kB = tremova::TileProducts::kBlock;
            const int blocksX = (cellsX + kB - 1) / kB;
            const int blocksY = (cellsY + kB - 1) / kB;
            std::vector<std::pair<int, int>> order;
            for (int by = 0; by < blocksY; ++by) {
                for (int bx = 0; bx < blocksX; ++bx) {
                    order.emplace_back(bx, by);
                }
            }
            std::shuffle(order.begin(), order.end(), rng);
            if (columns) {
                // Whole columns, and runs of any length from any row overlapping blocks already made.
                for (int bx = 0; bx < blocksX; bx += 2) {
                    products.Blocks(bx, 0, blocksY);
                }
                for (int pass = 0; pass < 2; ++pass) {
                    for (int bx = 1; bx < blocksX; bx += 2) {
                        const int by0 = std::uniform_int_distribution<int>(0, blocksY - 1)(rng);
                        const int count = std::uniform_int_distribution<int>(1, blocksY - by0)(rng);
                        products.Blocks(bx, by0, count);
                    }
                }
            }
            if (mode.first == First::Lists) {
                // A list in block rows' order, as foretold blocks come, then one in any order: lone blocks of a
                // block row next to each other, runs down a column, and blocks made before among them.
                for (int pass = 0; pass < 2; ++pass) {
                    std::vector<std::pair<int, int>> list;
                    for (int by = 0; by < blocksY; ++by) {
                        for (int bx = 0; bx < blocksX; ++bx) {
                            if (byte(rng) < 120) {
                                list.emplace_back(bx, by);
                            }
                        }
                    }
                    if (pass == 1) {
                        std::shuffle(list.begin(), list.end(), rng);
                    }
                    products.BlocksInColumns(list);
                }
            }
            if (mode.first == First::Rows) {
                // Lists of a row's blocks in any order, some twice, some made before, of any length.
                for (int by = 0; by < blocksY; ++by) {
                    std::vector<std::int32_t> row;
                    for (int bx = 0; bx < blocksX; ++bx) {
                        if (byte(rng) < 170) {
                            row.push_back(bx);
                        }
                    }
                    std::shuffle(row.begin(), row.end(), rng);
                    if (!row.empty()) {
                        row.push_back(row.front());
                    }
                    for (std::size_t at = 0; at < row.size();) {
                        const int n = std::min(std::uniform_int_distribution<int>(1, 5)(rng), static_cast<int>(row.size() - at));
                        products.BlocksInRow(by, row.data() + at, n);
                        at += static_cast<std::size_t>(n);
                    }
                }
            }
            // Each block twice: once made, once kept; or, in one mode, the upper half's blocks dropped between the
            // passes and made again in their memory, the others kept.
            const bool drops = !portable && mode.first == First::None && !held;
            for (int pass = 0; pass < 2; ++pass) {
                if (drops && pass == 1) {
                    products.DropRowsAbove(blocksY / 2);
                    for (int by = 0; by < blocksY; ++by) {
                        for (int bx = 0; bx < blocksX; ++bx) {
                            ASSERT_EQ(products.BlockRow(by)[bx] == nullptr, by < blocksY / 2) << "block " << bx << ", " << by;
                        }
                    }
                }
                for (const auto& [bx, by] : order) {
                    const std::uint32_t* block = products.Block(bx, by);
                    if (held && (bx + by) % 5 == 0) {
                        // Released and held again between blocks, as a search's calls do.
                        products.Release();
                        products.Hold();
                    }
                    for (int dy = 0; dy < kB; ++dy) {
                        for (int dx = 0; dx < kB; ++dx) {
                            const int x = bx * kB + dx;
                            const int y = by * kB + dy;
                            const std::int64_t want =
                                x < cellsX && y < cellsY ? expected[static_cast<std::size_t>(y) * cellsX + x] : 0;
                            ASSERT_EQ(std::int64_t{block[dy * kB + dx]}, want)
                                << "window " << x << ", " << y << " pass " << pass;
                        }
                    }
                }
            }
            EXPECT_EQ(products.BlocksMade(), blocksX * (blocksY + (drops ? blocksY / 2 : 0)));
        }
    }
}

TEST(TileProducts, TilesFollowTheVectorCap)
{
    const tremova::VectorLevel cap = tremova::VectorLevelCap();
    const bool fast = tremova::TileProducts::Fast();
    if (fast) {
        EXPECT_EQ(tremova::ActiveVectorLevel(), tremova::VectorLevel::Avx512);
    }
    tremova::SetVectorLevelCap(tremova::VectorLevel::Avx2);
    EXPECT_FALSE(tremova::TileProducts::Fast());
    tremova::SetVectorLevelCap(cap);
    EXPECT_EQ(tremova::TileProducts::Fast(), fast);
}

}  // namespace
