// The block-moment planes built lazily, in the orders the searches ask for rows, against planes built afresh.
#include "BlockMomentBounds.h"
#include "MatchScorer.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::MatchScorer;
using tremova::VectorLevel;

namespace {

using Group = std::vector<MatchScorer::Position>;

// Runs of neighbours on a row, rows in the given order, each run somewhere along the row.
std::vector<Group> RunsOnRows(const std::vector<int>& rows, int mw, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Group> groups;
    for (int y : rows) {
        const int length = 1 + static_cast<int>(rng() % 40u);
        const int x0 = static_cast<int>(rng() % static_cast<unsigned>(mw));
        Group g;
        for (int x = x0; x < x0 + length && x < mw; ++x) {
            g.push_back({x, y});
        }
        groups.push_back(g);
    }
    return groups;
}

// Cells and short runs whose blocks reach just into the next plane tile (tiles of 256 positions), on
// rows going down.
std::vector<Group> AtTileEdges(int mw, int templWidth)
{
    std::vector<Group> groups;
    for (int y : {3, 9, 40}) {
        for (int edge = 256; edge < mw + templWidth; edge += 256) {
            for (int x0 = edge - templWidth; x0 <= edge; ++x0) {
                for (int length : {1, 3}) {
                    Group g;
                    for (int x = std::max(0, x0 - length + 1); x <= x0 && x < mw; ++x) {
                        g.push_back({x, y});
                    }
                    if (!g.empty()) {
                        groups.push_back(g);
                    }
                }
            }
        }
    }
    return groups;
}

// One object kept over every group of cells must bound each group to the same bits as an object made
// for that group alone, whose planes are summed afresh: the column sums it slides down from rows built
// for earlier groups must be those of the rows asked for. The orders: a flood moving down a row at a
// time (each cell row asking for plane rows a block height apart), steps down of a few rows and of more
// than half a block, a grid's rows, rows going back up, rows at random, and groups whose blocks end where a
// tile of the planes starts.
TEST(BlockMoments, PlanesBuiltInAnyOrderGiveTheBoundsOfFreshOnes)
{
    const TestImage image = RandomImage(560, 170, 31);  // rows of three plane tiles
    const TestImage templ = RandomImage(64, 56, 32);
    const int mw = image.Width() - templ.Width() + 1;
    const int mh = image.Height() - templ.Height() + 1;
    std::vector<int> down, steps, grid, up, random;
    for (int y = 10; y < 60; ++y) {
        down.push_back(y);
        down.push_back(y);  // a second run on the same row
    }
    for (int y = 0; y < mh; y += 1 + y % 11) {
        steps.push_back(y);
    }
    for (int y = 0; y < mh; y += 14) {
        grid.push_back(y);
    }
    for (int y = mh - 1; y >= 0; y -= 3) {
        up.push_back(y);
    }
    std::mt19937 rng(5);
    for (int k = 0; k < 60; ++k) {
        random.push_back(static_cast<int>(rng() % static_cast<unsigned>(mh)));
    }
    const struct {
        const char* what;
        const std::vector<int>* rows;  // null: groups at the tiles' edges
    } orders[] = {{"down a row at a time", &down}, {"steps down", &steps}, {"a grid's rows", &grid},
                  {"up", &up}, {"random rows", &random}, {"at tile edges", nullptr}};
    for (VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (int side : {16, 7}) {  // one block shape, and four with shorter last blocks
            for (const auto& order : orders) {
                SCOPED_TRACE(Name(level) + " blocks of " + std::to_string(side) + ", " + order.what);
                tremova::BlockMomentBounds kept(image.Rec(), templ.Rec(), nullptr, 4, side);
                ASSERT_TRUE(kept.Usable());
                int off = 0;
                const std::vector<Group> groups = order.rows ? RunsOnRows(*order.rows, mw, static_cast<unsigned>(side))
                                                             : AtTileEdges(mw, templ.Width());
                for (const Group& g : groups) {
                    const int n = static_cast<int>(g.size());
                    std::vector<float> lo(g.size()), hi(g.size()), freshLo(g.size()), freshHi(g.size());
                    kept.Bound(g.data(), n, lo.data(), hi.data());
                    tremova::BlockMomentBounds fresh(image.Rec(), templ.Rec(), nullptr, 4, side);
                    fresh.Bound(g.data(), n, freshLo.data(), freshHi.data());
                    for (int k = 0; k < n; ++k) {
                        off += Bits(lo[k]) != Bits(freshLo[k]) || Bits(hi[k]) != Bits(freshHi[k]);
                    }
                }
                EXPECT_EQ(off, 0);
            }
        }
    }
}

// Cells bounded in one call, which groups neighbours of a row, get the bits each gets alone: the lists
// change rows, step back along a row, leave gaps just inside and just past a group's, run on past a
// group's width, and are cut short at every length up to 24.
TEST(BlockMoments, CellsGroupedInOneCallGetTheirOwnBounds)
{
    const TestImage image = RandomImage(560, 170, 41);
    const TestImage templ = RandomImage(48, 40, 42);
    const int mw = image.Width() - templ.Width() + 1;
    Group runs;  // a run of 300 cells, on past a group's 256
    for (int x = 100; x < 400; ++x) {
        runs.push_back({x, 20});
    }
    Group gaps;  // steps of 16 join a group, steps of 17 and back along the row do not
    for (int x : {0, 16, 32, 49, 50, 51, 40, 56, 72, 73}) {
        gaps.push_back({x, 7});
    }
    Group rows;  // the row changes while x goes on to the right, or back, or stays
    const struct {
        int y, x0, cells;
    } pieces[] = {{5, 30, 5}, {6, 44, 7}, {5, 62, 4}, {9, 66, 9}, {9, 10, 3}, {10, 12, 1}, {3, 12, 11}};
    for (const auto& piece : pieces) {
        for (int k = 0; k < piece.cells; ++k) {
            rows.push_back({piece.x0 + 2 * k, piece.y});
        }
    }
    const struct {
        const char* what;
        const Group* cells;
    } lists[] = {{"a long run", &runs}, {"gaps", &gaps}, {"rows", &rows}};
    for (VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (const auto& list : lists) {
            for (int n = 1; n <= static_cast<int>(list.cells->size()); n += n < 24 ? 1 : 37) {
                SCOPED_TRACE(Name(level) + ", " + list.what + ", " + std::to_string(n) + " cells");
                tremova::BlockMomentBounds bounds(image.Rec(), templ.Rec(), nullptr, 4, 16);
                ASSERT_TRUE(bounds.Usable());
                std::vector<float> lo(static_cast<std::size_t>(n)), hi(static_cast<std::size_t>(n));
                bounds.Bound(list.cells->data(), n, lo.data(), hi.data());
                int off = 0;
                for (int k = 0; k < n; ++k) {
                    ASSERT_LT((*list.cells)[static_cast<std::size_t>(k)].x, mw);
                    float aloneLo = 0.0f;
                    float aloneHi = 0.0f;
                    bounds.Bound(list.cells->data() + k, 1, &aloneLo, &aloneHi);
                    off += Bits(lo[static_cast<std::size_t>(k)]) != Bits(aloneLo) ||
                           Bits(hi[static_cast<std::size_t>(k)]) != Bits(aloneHi);
                }
                EXPECT_EQ(off, 0);
            }
        }
    }
}

}  // namespace
