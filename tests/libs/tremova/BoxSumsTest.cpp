// Window sums carried from row to row: the literal sums of every window, whatever order the rows come
// in, and the exact-sum bounds built on them the same as those that sum every window themselves.
#include "BoxSums.h"
#include "DotStretches.h"
#include "KeptProducts.h"
#include "MatchScorer.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::BoxSums;
using tremova::MatchScorer;

namespace {

// Rows down one at a time, back up, a jump past half the template's height and one within it, a row
// asked for twice, and the first and last rows.
std::vector<int> RowOrder(int mh)
{
    std::vector<int> rows;
    for (int y = 0; y < mh && y < 6; ++y) {
        rows.push_back(y);
    }
    for (int y : {4, 3, 5, mh - 1, mh / 2, mh / 2 + 2, mh / 2 + 2, 0, mh - 1, mh - 2}) {
        if (y >= 0 && y < mh) {
            rows.push_back(y);
        }
    }
    return rows;
}

// A coarse grid's walk down by `step` rows at a time, then jumps of `step` back up from the last row.
std::vector<int> GridOrder(int mh, int step)
{
    std::vector<int> rows;
    for (int y = 0; y < mh; y += step) {
        rows.push_back(y);
    }
    for (int y = mh - 1; y >= 0; y -= step) {
        rows.push_back(y);
    }
    return rows;
}

// Cells of the positions whose bounds through the box sums differ in any bit from those without them.
int BoundsOffWithBoxes(const MatchScorer& scorer, const TestImage& image, int w, int h,
                       const std::vector<MatchScorer::Position>& positions)
{
    const int n = static_cast<int>(positions.size());
    std::vector<float> lo(positions.size()), hi(positions.size());
    std::vector<float> boxLo(positions.size()), boxHi(positions.size());
    scorer.BoundMany(positions.data(), n, lo.data(), hi.data());
    BoxSums boxes(image.Rec(), w, h);
    scorer.BoundMany(positions.data(), n, boxLo.data(), boxHi.data(), &boxes);
    int off = 0;
    for (int i = 0; i < n; ++i) {
        off += Bits(lo[i]) != Bits(boxLo[i]) || Bits(hi[i]) != Bits(boxHi[i]);
    }
    return off;
}

TEST(BoxSums, EveryWindowsSumsInAnyRowOrder)
{
    const struct {
        int width, height, w, h, lo;
    } cases[] = {{40, 30, 7, 5, 0}, {33, 60, 33, 16, 0}, {50, 20, 1, 1, 0}, {300, 300, 256, 256, 250}};
    for (const auto& c : cases) {
        // The last case: 65536 bright pixels, whose sum of squares comes close to 2^32.
        const TestImage image = RandomImage(c.width, c.height, static_cast<unsigned>(c.w * 7 + c.h), c.lo, 255);
        const int mh = c.height - c.h + 1;
        // Steps of many rows at once: two, just under half the template's height, and past it.
        const std::vector<std::vector<int>> orders{RowOrder(mh), GridOrder(mh, 2),
                                                   GridOrder(mh, std::max(1, (c.h - 1) / 2)),
                                                   GridOrder(mh, c.h / 2 + 1)};
        for (const tremova::VectorLevel level : Levels()) {
            const LevelCap cap(level);
            for (std::size_t order = 0; order < orders.size(); ++order) {
                for (bool withSquares : {true, false}) {  // the pixels' sums are the same without the squares
                    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " windows " +
                                 std::to_string(c.w) + "x" + std::to_string(c.h) + ", " + Name(level) + ", order " +
                                 std::to_string(order) + (withSquares ? ", with squares" : ", pixels alone"));
                    BoxSums boxes(image.Rec(), c.w, c.h, withSquares);
                    int off = 0;
                    for (int y : orders[order]) {
                        const std::uint32_t* sums = nullptr;
                        const std::uint32_t* squares = nullptr;
                        boxes.Row(y, &sums, &squares);
                        ASSERT_EQ(squares != nullptr, withSquares);
                        for (int x = 0; x <= c.width - c.w; x += c.w > 100 ? 11 : 1) {
                            std::uint64_t sum = 0;
                            std::uint64_t square = 0;
                            for (int r = 0; r < c.h; ++r) {
                                for (int k = 0; k < c.w; ++k) {
                                    const std::uint64_t v = image.At(x + k, y + r);
                                    sum += v;
                                    square += v * v;
                                }
                            }
                            off += sums[x] != sum || (withSquares && squares[x] != square);
                        }
                    }
                    EXPECT_EQ(off, 0);
                }
            }
        }
    }
}

TEST(BoxSums, ExactSumBoundsAreThoseOfEveryWindowsOwnSums)
{
    const struct {
        int width, height, w, h;
    } cases[] = {{260, 60, 41, 41}, {400, 40, 128, 20}, {90, 30, 9, 7}, {70, 20, 50, 9}, {60, 20, 50, 9},
                 {200, 70, 32, 32}, {120, 40, 20, 13},
                 // whole 32-byte halves with a lone last row; a whole 64-byte piece and a part of one
                 {150, 40, 32, 9}, {300, 40, 96, 10}};
    for (const auto& c : cases) {
        // Method 4 has these bounds only where the processor has the 8-bit dot products.
        for (int method : {3, 4}) {
            SCOPED_TRACE(std::to_string(c.width) + " wide, " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                         " method " + std::to_string(method));
            const TestImage image = RandomImage(c.width, c.height, static_cast<unsigned>(c.w));
            const TestImage templ = RandomImage(c.w, c.h, static_cast<unsigned>(c.h));
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method, MatchScorer::Windows::Many);
            if (method == 4 && !scorer.HasBounds()) {
                continue;
            }
            ASSERT_TRUE(scorer.HasBounds());
            const int mw = c.width - c.w + 1;
            std::vector<MatchScorer::Position> positions;
            for (int y : RowOrder(c.height - c.h + 1)) {
                if (y % 4 == 3) {  // clusters of one to six cells, far enough apart to take a pass each
                    for (int x = 0, size = 1; x < mw; x += size + 20, size = size % 6 + 1) {
                        for (int k = 0; k < size && x + k < mw; ++k) {
                            positions.push_back({x + k, y});
                        }
                    }
                    continue;
                }
                for (int x = 0; x < mw; x += 1 + y % 3) {  // rows full enough to take the box sums
                    positions.push_back({x, y});
                }
            }
            const int n = static_cast<int>(positions.size());
            std::vector<float> lo(positions.size()), hi(positions.size());
            std::vector<float> boxLo(positions.size()), boxHi(positions.size());
            scorer.BoundMany(positions.data(), n, lo.data(), hi.data());
            for (bool shifts : {true, false}) {  // the stretches' windows by byte shifts, or a load each
                tremova::AllowStretchShifts(shifts);
                BoxSums boxes(image.Rec(), c.w, c.h);
                scorer.BoundMany(positions.data(), n, boxLo.data(), boxHi.data(), &boxes);
                int off = 0;
                for (int i = 0; i < n; ++i) {
                    off += Bits(lo[i]) != Bits(boxLo[i]) || Bits(hi[i]) != Bits(boxHi[i]);
                }
                EXPECT_EQ(off, 0) << "of " << n << " positions, byte shifts " << shifts;
            }
            tremova::AllowStretchShifts(true);
        }
    }
}

// Method 3's rows dense enough that a 64-window chunk from a cell holds 30 or more of the cells asked for
// take the chunk sums where the template is wider than 64; sparser rows, narrower templates and method 4
// take the stretch passes. Either way the bounds are those of each window's own sums.
TEST(BoxSums, DenseRowsGiveTheBoundsOfEveryWindowsOwnSums)
{
    const struct {
        const char* what;
        int width, w, h, imageLo, templHi;
    } cases[] = {{"128 wide, past 2^24", 300, 128, 12, 170, 60},
                 {"100 wide, padded groups", 260, 100, 9, 0, 255},
                 {"65 wide, the narrowest to take chunks", 200, 65, 20, 0, 255},
                 {"64 wide, bright", 190, 64, 10, 200, 40},
                 {"80 x 400, dark against bright", 220, 80, 400, 230, 20}};
    for (const auto& c : cases) {
        const TestImage image = RandomImage(c.width, c.h + 8, static_cast<unsigned>(c.w + 1), c.imageLo, 255);
        const TestImage templ = RandomImage(c.w, c.h, static_cast<unsigned>(c.h), 0, c.templHi);
        const int mw = c.width - c.w + 1;
        // Per row of corners: every cell; 30 cells in 64 and a gap; 29 in 64 (stretches); 31 within 32; the
        // row's last 30 and last 64 (chunks ending at the row's last byte); one cell in three.
        std::vector<MatchScorer::Position> positions;
        const auto add = [&](int y, int x0, int count, int step) {
            for (int k = 0, x = x0; k < count && x < mw; ++k, x += step) {
                positions.push_back({x, y});
            }
        };
        add(0, 0, mw, 1);
        for (int x = 0; x < mw; x += 100) {
            add(1, x, 30, 2);
            add(2, x, 29, 2);
            add(3, x, 31, 1);
        }
        add(4, mw - 30, 30, 1);
        add(5, mw - 64, 64, 1);
        add(6, 0, mw, 3);
        for (int method : {3, 4}) {
            SCOPED_TRACE(std::string(c.what) + ", method " + std::to_string(method));
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method, MatchScorer::Windows::Many);
            if (!scorer.HasBounds()) {
                continue;
            }
            EXPECT_EQ(BoundsOffWithBoxes(scorer, image, c.w, c.h, positions), 0)
                << "of " << positions.size() << " positions";
        }
    }
}

// Method 3's chunks keep the products of every window they take, from a little left of the cells; later calls,
// as a flood's come back for a run's neighbours, take the cells a kept chunk holds from it. Each call's bounds
// are those of each window's own sums: cells kept left and right of a run, on the rows and past the row's end,
// cells of a row with no chunk at a kept one's columns, and cells of a chunk pushed out of those kept.
TEST(BoxSums, KeptChunkProductsGiveTheBoundsOfEveryWindowsOwnSums)
{
    const struct {
        const char* what;
        int width, w, h, imageLo, imageHi, templHi;
    } cases[] = {{"128 wide, past 2^24", 300, 128, 12, 170, 255, 60},
                 {"100 wide, padded groups", 260, 100, 9, 0, 255, 255},
                 {"65 x 20", 203, 65, 20, 0, 255, 255},
                 {"96 wide, constant image", 240, 96, 10, 77, 77, 255}};
    for (const auto& c : cases) {
        const TestImage image = RandomImage(c.width, c.h + 13, static_cast<unsigned>(c.w + 3), c.imageLo, c.imageHi);
        const TestImage templ = RandomImage(c.w, c.h, static_cast<unsigned>(c.h + 5), 0, c.templHi);
        const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, 3, MatchScorer::Windows::Many);
        ASSERT_TRUE(scorer.HasBounds());
        const int mw = c.width - c.w + 1;
        using Calls = std::vector<std::vector<MatchScorer::Position>>;
        Calls calls(4);
        const auto add = [&](std::size_t call, int y, int x0, int count, int step = 1) {
            for (int k = 0, x = x0; k < count && x < mw; ++k, x += step) {
                calls[call].push_back({x, y});
            }
        };
        // Chunks: 40 cells with room on the left, 31 within 32 (a half chunk), the row's last 40; 20 cells in 64,
        // the fewest a kept chunk takes, and 19 (stretches).
        add(0, 2, 5, 40);
        add(0, 3, 0, 31);
        add(0, 4, mw - 40, 40);
        add(0, 12, 0, 20, 2);
        add(0, 12, 100, 19, 2);
        // The neighbours: no chunk on row 1; kept left and right on row 2, and past what it kept; the half chunk's
        // last window and the one after it; left of the last chunk; a new chunk on row 5.
        add(1, 1, 4, 1);
        add(1, 2, 3, 2);
        add(1, 2, 45, 5);
        add(1, 2, 70, 1);
        add(1, 3, 31, 2);
        add(1, 4, mw - 42, 2);
        add(1, 5, 5, 40);
        add(1, 12, 1, 2, 2);
        add(1, 12, 101, 2, 2);
        // More chunks than are kept, then row 2's neighbours again and the last chunk's.
        for (int y = 6; y < 12; ++y) {
            add(2, y, y, 35);
        }
        add(3, 2, 45, 3);
        add(3, 11, 9, 3);
        add(3, 11, 46, 4);
        SCOPED_TRACE(c.what);
        BoxSums boxes(image.Rec(), c.w, c.h);
        tremova::KeptProducts kept;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            const std::vector<MatchScorer::Position>& positions = calls[k];
            const int n = static_cast<int>(positions.size());
            std::vector<float> lo(positions.size()), hi(positions.size());
            std::vector<float> keptLo(positions.size()), keptHi(positions.size());
            scorer.BoundMany(positions.data(), n, lo.data(), hi.data());
            scorer.BoundMany(positions.data(), n, keptLo.data(), keptHi.data(), &boxes, &kept);
            int off = 0;
            for (int i = 0; i < n; ++i) {
                off += Bits(lo[i]) != Bits(keptLo[i]) || Bits(hi[i]) != Bits(keptHi[i]);
            }
            EXPECT_EQ(off, 0) << "call " << k << ", of " << n << " positions";
        }
    }
}

// Lone windows wait for one pass of windows anywhere; however many wait when the call ends (one to nine: alone,
// passes of two, four and eight lanes, eight and one), each gets the bounds of its own sums.
TEST(BoxSums, LoneWindowsGiveTheBoundsOfTheirOwnSumsHoweverManyWait)
{
    const struct {
        const char* what;
        int w, h, imageLo, templHi;
    } cases[] = {{"41 x 41", 41, 41, 0, 255},
                 {"128 x 20, past 2^24", 128, 20, 170, 255},
                 {"96 x 10", 96, 10, 0, 255},
                 {"127 x 9, a byte short of two whole pieces", 127, 9, 0, 255},
                 {"63 x 12, a byte short of one", 63, 12, 0, 255}};
    for (const auto& c : cases) {
        const int width = c.w + 330;
        const TestImage image = RandomImage(width, c.h + 3, static_cast<unsigned>(c.w + 7), c.imageLo, 255);
        const TestImage templ = RandomImage(c.w, c.h, static_cast<unsigned>(c.h + 1), 0, c.templHi);
        for (int method : {3, 4}) {
            const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method, MatchScorer::Windows::Many);
            if (!scorer.HasBounds()) {
                continue;
            }
            for (int lone = 1; lone <= 9; ++lone) {
                SCOPED_TRACE(std::string(c.what) + ", method " + std::to_string(method) + ", " + std::to_string(lone) +
                             " lone");
                // A full stretch first, so the row takes the box sums; then lone cells 20 or more apart, on two
                // rows.
                std::vector<MatchScorer::Position> positions;
                for (int y : {1, 3}) {
                    for (int x = 0; x < 40; ++x) {
                        positions.push_back({x, y});
                    }
                    for (int k = y == 1 ? 0 : lone / 2; k < (y == 1 ? lone / 2 : lone); ++k) {
                        positions.push_back({60 + 29 * k + k % 3, y});
                    }
                }
                EXPECT_EQ(BoundsOffWithBoxes(scorer, image, c.w, c.h, positions), 0)
                    << "of " << positions.size() << " positions";
            }
        }
    }
}

}  // namespace
