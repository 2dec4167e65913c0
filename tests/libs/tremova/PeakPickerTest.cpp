// Result picking from filled score matrices, and the region labeller it relies on.
#include "LargeBuffer.h"
#include "PeakPicker.h"
#include "RegionLabeller.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>
#include <random>
#include <string>
#include <vector>

using tremova::PickPeaks;
using tremova::RegionLabeller;
using tremova::ScoreMatrix;

namespace {

constexpr int kLower = 3;    // squared differences: lower is better
constexpr int kHigher = -5;  // correlation: higher is better

TEST(RegionLabeller, EightConnectedRegionsInRasterOrder)
{
    // Regions in the order of their first cell: a U whose arms meet only at the bottom, a single cell,
    // a diagonal pair, another single cell.
    const char* rows[] = {
        "#.#..#",
        "#.#...",
        "###.#.",
        ".....#",
        "#.....",
    };
    std::vector<std::uint8_t> grid;
    for (const char* row : rows) {
        for (int x = 0; x < 6; ++x) {
            grid.push_back(row[x] == '#');
        }
    }
    const RegionLabeller labeller(grid, 6, 5);
    ASSERT_EQ(labeller.Count(), 4);
    ASSERT_EQ(labeller.Size(0), 7u);
    EXPECT_EQ(labeller.Pixels(0)[0].x, 0);
    EXPECT_EQ(labeller.Pixels(0)[1].x, 2);  // raster order across the arms
    EXPECT_EQ(labeller.Pixels(0)[6].y, 2);
    ASSERT_EQ(labeller.Size(1), 1u);
    EXPECT_EQ(labeller.Pixels(1)[0].x, 5);
    ASSERT_EQ(labeller.Size(2), 2u);
    EXPECT_EQ(labeller.Pixels(2)[0].x, 4);
    EXPECT_EQ(labeller.Pixels(2)[1].y, 3);
    ASSERT_EQ(labeller.Size(3), 1u);
    EXPECT_EQ(labeller.Pixels(3)[0].y, 4);
}

TEST(PeakPicker, BestCellTiesGoToTheFirstInRowMajorOrder)
{
    ScoreMatrix<float> higher(6, 4, -1.0f);
    higher.Store(1, 2, 0.9f);
    higher.Store(4, 1, 0.9f);
    higher.Store(0, 3, 0.5f);
    MatchResult r{};
    ASSERT_EQ(PickPeaks(higher, kHigher, 0.9f, &r, 1), 1);  // the best value equal to the threshold counts
    EXPECT_EQ(r.x, 4);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(PickPeaks(higher, kHigher, 0.95f, &r, 1), 0);

    ScoreMatrix<std::uint32_t> lower(6, 4, 1000);
    lower.Store(5, 0, 7);
    lower.Store(2, 0, 7);
    lower.Store(3, 3, 9);
    ASSERT_EQ(PickPeaks(lower, 1, 7u, &r, 1), 1);
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.score, 7.0);
}

// Rows whose ceiling falls short of the floor are left unread; a ceiling equal to the floor is not, so
// the first of two rows holding the best value keeps it. Rows 0 and 2 hold the best, 0.9; row 1 holds
// 0.95 behind a ceiling that wrongly falls short, which shows the row was skipped.
TEST(PeakPicker, CeilingsSkipOnlyTheRowsThatCannotHoldTheBest)
{
    ScoreMatrix<float> m(5, 3, -1.0f);
    m.Store(3, 0, 0.9f);
    m.Store(1, 1, 0.95f);
    m.Store(0, 2, 0.9f);
    m.Store(4, 2, 0.2f);
    tremova::RowCeilings<float> ceilings{{0.9f, 0.5f, 0.9f}, 0.9f};
    MatchResult r{};
    ASSERT_EQ(PickPeaks(m, kHigher, 0.5f, &r, 1, &ceilings), 1);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.score, static_cast<double>(0.9f));
    ASSERT_EQ(PickPeaks(m, kHigher, 0.5f, &r, 1), 1);  // without them every row is read
    EXPECT_EQ(r.y, 1);
    ceilings.ceiling[0] = 0.8f;  // row 0 left out: the tie goes to row 2
    ASSERT_EQ(PickPeaks(m, kHigher, 0.5f, &r, 1, &ceilings), 1);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 2);

    // Lower is better: row 0's 5 lies behind a ceiling of 8, above the floor of 7.
    ScoreMatrix<std::uint32_t> lower(4, 2, 1000);
    lower.Store(2, 0, 5);
    lower.Store(1, 1, 7);
    const tremova::RowCeilings<std::uint32_t> counts{{8u, 7u}, 7u};
    ASSERT_EQ(PickPeaks(lower, 1, 10u, &r, 1, &counts), 1);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 1);
}

// The row-by-row pick against a plain scan over random matrices: widths around the vector width, few
// distinct values so ties are common, zeros of both signs, and cells never scored whose starting value
// beats every score (as the worst score of -5, 1.2e-38, beats negative correlations).
TEST(PeakPicker, BestCellEqualsThePlainScan)
{
    std::mt19937 rng(5);
    for (int k = 0; k < 120; ++k) {
        const int width = 1 + static_cast<int>(rng() % 37);
        const int height = 1 + static_cast<int>(rng() % 5);
        const int method = k % 3 == 0 ? kLower : (k % 3 == 1 ? kHigher : 2);
        const bool lower = method != kHigher;
        SCOPED_TRACE("case " + std::to_string(k) + " " + std::to_string(width) + "x" + std::to_string(height));
        const auto check = [&](auto& m, auto value, auto accept) {
            using T = decltype(value(0));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (rng() % 4 != 0) {
                        m.Store(x, y, value(static_cast<int>(rng() % 6)));
                    }
                }
            }
            bool found = false;
            int bx = 0, by = 0;
            T best{};
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (m.Scored(x, y) && (!found || (lower ? m.At(x, y) < best : m.At(x, y) > best))) {
                        found = true;
                        best = m.At(x, y);
                        bx = x;
                        by = y;
                    }
                }
            }
            MatchResult r{};
            const bool passes = found && (lower ? best <= accept : best >= accept);
            ASSERT_EQ(PickPeaks(m, method, accept, &r, 1), passes ? 1 : 0);
            if (passes) {
                EXPECT_EQ(r.x, bx);
                EXPECT_EQ(r.y, by);
                EXPECT_EQ(std::signbit(r.score), std::signbit(static_cast<double>(best)));
                EXPECT_EQ(r.score, static_cast<double>(best));
            }
        };
        if (method == 2) {
            ScoreMatrix<std::uint32_t> m(width, height, 0);  // unscored cells hold 0, better than any score
            check(m, [](int v) { return static_cast<std::uint32_t>(3 + v); }, 5u);
        } else {
            ScoreMatrix<float> m(width, height, lower ? -100.0f : 100.0f);
            const float values[] = {-0.0f, 0.0f, 0.5f, -0.5f, 2.0f, 2.0f};
            check(m, [&](int v) { return values[v]; }, 0.25f);
        }
    }
}

// Matrices as large as a camera image take their cells from huge-page buffers; below 2 MiB from the heap.
// Either way every cell starts at the worst score and keeps what is stored, and growing keeps the contents.
TEST(ScoreMatrixBuffers, SmallAndCameraSizedMatricesHoldTheirCells)
{
    for (const auto& size : {std::pair<int, int>{7, 5}, std::pair<int, int>{700, 700}, std::pair<int, int>{2529, 1881}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        ScoreMatrix<float> m(size.first, size.second, -1.0f);
        const int w = size.first, h = size.second;
        EXPECT_EQ(m.At(w - 1, h - 1), -1.0f);
        EXPECT_FALSE(m.Scored(w - 1, h - 1));
        m.Store(0, 0, 0.25f);
        m.Store(w - 1, h - 1, 0.75f);
        m.Store(w / 2, h / 2, 0.5f);
        EXPECT_EQ(m.At(0, 0), 0.25f);
        EXPECT_EQ(m.At(w - 1, h - 1), 0.75f);
        EXPECT_EQ(m.At(w / 2, h / 2), 0.5f);
        EXPECT_EQ(m.At(w - 2, h - 1), -1.0f);
        EXPECT_EQ(m.ScoredCount(), 3);
        if (static_cast<std::size_t>(w) * h * sizeof(float) >= (2u << 20)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m.Row(0)) % (2u << 20), 0u);
        }
    }
    std::vector<std::int32_t, tremova::LargeBufferAllocator<std::int32_t>> grown(1000, 7);
    grown.resize(1 << 20, 9);  // from the heap to a huge-page buffer
    grown.resize(3 << 20, 11);
    EXPECT_EQ(grown[999], 7);
    EXPECT_EQ(grown[1000], 9);
    EXPECT_EQ(grown[(1 << 20) - 1], 9);
    EXPECT_EQ(grown[(3 << 20) - 1], 11);
}

// A matrix's rows get their worst scores only once something reads or stores them, in buffers a search
// before may have left full: whatever touches a row first, its other cells read as the worst score,
// unscored, and the rows nothing touched do too.
TEST(ScoreMatrixBuffers, RowsReadOrStoredFirstHoldOnlyWhatWasStored)
{
    const int w = 2529, h = 1881;
    {
        ScoreMatrix<float> used(w, h, 3.0f);  // leaves its blocks, full of scores and marks, to the next matrix
        std::vector<float> row(static_cast<std::size_t>(w), 7.0f);
        for (int y = 0; y < h; ++y) {
            used.StoreRow(y, row.data(), w);
            used.StoreBound(y % w, y, 9.0f);
        }
    }
    ScoreMatrix<float> m(w, h, -1.0f);
    struct Written {
        int x;
        float value;
        bool bound;
    };
    const float values[64] = {0.5f, 0.25f};
    const std::uint8_t bounded[64] = {0, 1};
    const struct {
        int x, y;
    } pair[2] = {{5, 6}, {w - 1, 6}};
    const float pairValues[2] = {1.5f, 2.5f};
    const std::uint8_t pairBounded[2] = {1, 0};
    std::vector<float> half(static_cast<std::size_t>(w / 2), 4.0f);
    // Words 1 and 2 of four, values and flags from the row's start; word 0's cell and word 3 lie outside them.
    const std::uint64_t words[4] = {1, 0x5, 1ull << 63, 1};
    std::vector<float> rowValues(256, 8.0f);
    std::vector<std::uint8_t> rowBounded(256, 0);
    rowValues[66] = 0.375f;
    rowBounded[66] = 3;
    const struct {
        const char* first;
        int y;
        std::vector<Written> written;
    } cases[] = {
        {"At", 1, {}},
        {"Row", 2, {}},
        {"ScoredRow", 3, {}},
        {"Store", 4, {{w / 3, 0.75f, false}}},
        {"StoreBound", 5, {{0, 0.125f, true}}},
        {"StoreMany", 6, {{5, 1.5f, true}, {w - 1, 2.5f, false}}},
        {"StoreCells", 7, {{64, 0.5f, false}, {65, 0.25f, true}}},
        {"StoreRow of half the row", 8, {}},
        {"StoreCells of words", 11, {{64, 8.0f, false}, {66, 0.375f, true}, {191, 8.0f, false}}},
        {"ScoreOnce", 9, {{w - 2, 0.625f, false}}},
    };
    for (const auto& c : cases) {
        const std::string first = c.first;
        if (first == "At") {
            EXPECT_EQ(m.At(w / 2, c.y), -1.0f);
        } else if (first == "Row") {
            EXPECT_EQ(m.Row(c.y)[w / 2], -1.0f);
        } else if (first == "ScoredRow") {
            EXPECT_EQ(m.ScoredRow(c.y)[w / 2], 0);
        } else if (first == "Store") {
            m.Store(c.written[0].x, c.y, c.written[0].value);
        } else if (first == "StoreBound") {
            m.StoreBound(c.written[0].x, c.y, c.written[0].value);
        } else if (first == "StoreMany") {
            m.StoreMany(pair, 2, pairValues, pairBounded);
        } else if (first == "StoreCells") {
            m.StoreCells(c.y, 64, 3, values, bounded);
        } else if (first == "StoreCells of words") {
            m.StoreCells(c.y, words, 1, 3, rowValues.data(), rowBounded.data());
        } else if (first == "StoreRow of half the row") {
            m.StoreRow(c.y, half.data(), w / 2);
        } else {
            m.ScoreOnce(c.written[0].x, c.y, [](int, int) { return 0.625f; });
        }
    }
    std::int64_t scored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<float> want(static_cast<std::size_t>(w), -1.0f);
        std::vector<std::uint8_t> marks(static_cast<std::size_t>(w), 0);
        for (const Written& cell : c.written) {
            want[static_cast<std::size_t>(cell.x)] = cell.value;
            marks[static_cast<std::size_t>(cell.x)] = cell.bound ? ScoreMatrix<float>::kBounds : ScoreMatrix<float>::kExact;
        }
        if (std::string(c.first) == "StoreRow of half the row") {
            std::fill(want.begin(), want.begin() + w / 2, 4.0f);
            std::fill(marks.begin(), marks.begin() + w / 2, ScoreMatrix<float>::kExact);
        }
        int off = 0;
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(x);
            off += m.At(x, c.y) != want[i] || m.Row(c.y)[x] != want[i] || m.ScoredRow(c.y)[x] != marks[i] ||
                   m.Scored(x, c.y) != (marks[i] != 0) || m.HoldsBound(x, c.y) != (marks[i] == ScoreMatrix<float>::kBounds);
            scored += marks[i] != 0;
        }
        EXPECT_EQ(off, 0);
    }
    for (int y : {0, 10, h / 2, h - 1}) {  // rows nothing touched
        EXPECT_FALSE(m.RowScored(y));
        EXPECT_EQ(m.At(w - 1, y), -1.0f);
        EXPECT_FALSE(m.Scored(w - 1, y));
        EXPECT_FALSE(m.HoldsBound(0, y));
    }
    EXPECT_EQ(m.ScoredCount(), scored);
}

TEST(PeakPicker, OnePeakPerRegionBestFirst)
{
    ScoreMatrix<float> m(10, 6, FLT_MAX);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            m.Store(x, y, 100.0f);
        }
    }
    // Region A: three cells, best 20 at (2,1). Region B: all cells equal to the threshold.
    m.Store(1, 1, 40.0f), m.Store(2, 1, 20.0f), m.Store(3, 2, 20.0f);
    m.Store(7, 3, 50.0f), m.Store(8, 3, 50.0f), m.Store(7, 4, 50.0f);
    MatchResult r[3] = {};
    ASSERT_EQ(PickPeaks(m, kLower, 50.0f, r, 3), 2);
    EXPECT_EQ(r[0].x, 2);
    EXPECT_EQ(r[0].y, 1);
    EXPECT_EQ(r[0].score, 20.0);
    EXPECT_EQ(r[1].x, 7);  // the first cell of its region
    EXPECT_EQ(r[1].y, 3);
    EXPECT_EQ(r[1].score, 50.0);
    EXPECT_EQ(PickPeaks(m, kLower, 10.0f, r, 3), 0);
}

TEST(PeakPicker, CapacityKeepsTheBestRegions)
{
    ScoreMatrix<float> m(16, 2, -1.0f);
    const float peaks[8] = {0.1f, 0.7f, 0.3f, 0.9f, 0.5f, 0.8f, 0.2f, 0.6f};
    for (int j = 0; j < 8; ++j) {
        m.Store(2 * j, 0, peaks[j]);
        m.Store(2 * j, 1, peaks[j] - 0.05f);
    }
    MatchResult r[5] = {};
    ASSERT_EQ(PickPeaks(m, kHigher, 0.0f, r, 5), 5);
    const float expected[5] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(r[k].score, static_cast<double>(expected[k]));
        EXPECT_EQ(r[k].y, 0);
    }
}

TEST(PeakPicker, TheBest512RegionsTakePartWhereverTheLabellerMeetsThem)
{
    ScoreMatrix<std::uint32_t> m(60, 40, 5000);
    for (int y = 0; y < 40; y += 2) {
        for (int x = 0; x < 60; x += 2) {
            m.Store(x, y, 100);  // 600 isolated cells, one region each, in raster order
        }
    }
    m.Store(58, 38, 0);  // the best region is the last one labelled
    m.Store(0, 38, 7);   // region 570: second best
    std::vector<MatchResult> r(600);
    ASSERT_EQ(PickPeaks(m, 2, 100u, r.data(), 600), 512);
    EXPECT_EQ(r[0].x, 58);
    EXPECT_EQ(r[0].y, 38);
    EXPECT_EQ(r[1].x, 0);
    EXPECT_EQ(r[1].y, 38);
    // Ties at the last place: the earliest of the equal regions, 0 .. 509, fill the other 510 places.
    for (int k = 2; k < 512; ++k) {
        const int region = static_cast<int>(r[k].y) / 2 * 30 + static_cast<int>(r[k].x) / 2;
        EXPECT_LT(region, 510) << "result " << k;
        EXPECT_EQ(r[k].score, 100.0);
    }
    MatchResult two[2] = {};
    ASSERT_EQ(PickPeaks(m, 2, 100u, two, 2), 2);
    EXPECT_EQ(two[0].score, 0.0);
    EXPECT_EQ(two[1].score, 7.0);
}

TEST(PeakPicker, UnscoredCellsNeverCount)
{
    ScoreMatrix<float> m(8, 8, FLT_MIN);  // covariance's worst score passes any threshold at or below 0
    MatchResult r[2] = {{-7, -7, -7}, {-7, -7, -7}};
    EXPECT_EQ(PickPeaks(m, 5, -1.0f, r, 1), 0);
    EXPECT_EQ(PickPeaks(m, 5, -1.0f, r, 2), 0);
    m.Store(6, 5, -3.0f);
    m.Store(1, 1, -0.5f);
    ASSERT_EQ(PickPeaks(m, 5, -1.0f, r, 2), 1);
    EXPECT_EQ(r[0].x, 1);
    EXPECT_EQ(r[1].x, -7);
}

}  // namespace
