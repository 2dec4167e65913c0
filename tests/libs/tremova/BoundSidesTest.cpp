// The wide settling of a bound tier against the plain rule: bounds on, beside and across the candidate,
// exact ones, signed zeros and infinities, both directions, counts off the vector width; nothing written
// past the cells.
#include "BoundSides.h"
#include "VectorLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The plain rule that both tests check against: a value passes when it is at or better than the
// candidate, meaning at or below it when lower is better and at or above it otherwise.
bool Passes(float value, float candidate, bool lower) { return lower ? value <= candidate : value >= candidate; }

// Checks SettleSidesAvx512 against the plain rule for each cell: the value it writes, its bounded
// flag, and the list of cells left open.
TEST(BoundSidesTest, SettlesAsThePlainRule)
{
    // The routine under test uses AVX-512 instructions, so the test is skipped on processors that
    // lack them.
    if (tremova::DetectedVectorLevel() < tremova::VectorLevel::Avx512) {
        GTEST_SKIP() << "no AVX-512 on this processor";
    }
    const float c = 1000.0f;
    // One float step above and below the candidate tells a bound that touches the candidate apart
    // from one that just passes it.
    const float justAbove = std::nextafter(c, 2000.0f);
    const float justBelow = std::nextafter(c, 0.0f);
    // Pairs of (low, high) bounds. For example, {justBelow, justAbove} straddles the candidate,
    // {c, c} is exact, and {0, c} has its high end on the candidate.
    const std::vector<std::pair<float, float>> kinds = {
        {c, c},          {c, justAbove},  {justBelow, c}, {justBelow, justAbove}, {c + 1, c + 5},
        {c - 5, c - 1},  {3.0f, 3.0f},    {c - 9, c + 9}, {justAbove, c + 2},     {c - 2, justBelow},
        {0.0f, 0.0f},    {0.0f, c},       {c, 4e9f},
    };
    for (bool lower : {false, true}) {
        // A 512-bit register holds 16 floats, so these counts fall on, just below and just past
        // whole registers, and cover several registers as well.
        for (int n : {1, 7, 15, 16, 17, 31, 33, 64, 100}) {
            SCOPED_TRACE(std::string(lower ? "lower" : "higher") + " is better, " + std::to_string(n) + " cells");
            std::vector<float> low;
            std::vector<float> high;
            for (int k = 0; k < n; ++k) {
                // Stepping by 7 mixes the 13 kinds differently for each count. For n = 1 and k = 0
                // the index is 1, which gives {c, justAbove}.
                const auto& kind = kinds[static_cast<std::size_t>((k * 7 + n) % static_cast<int>(kinds.size()))];
                low.push_back(kind.first);
                high.push_back(kind.second);
            }
            const auto passes = [&](float v) { return lower ? v <= c : v >= c; };
            std::vector<float> wantValue;
            std::vector<std::uint8_t> wantBounded;
            std::vector<int> wantOpen;
            for (int k = 0; k < n; ++k) {
                // The value written is the bound on the better side: the low bound when lower is
                // better.
                const float best = lower ? low[k] : high[k];
                const float other = lower ? high[k] : low[k];
                const bool exact = low[k] == high[k];
                // The cell is settled when both bounds fall on the same side of the candidate,
                // whether both pass or both fail.
                const bool side = passes(best) == passes(other);
                wantValue.push_back(best);
                // An exact cell is neither bounded nor open, because its bound is the score
                // itself.
                wantBounded.push_back(static_cast<std::uint8_t>(!exact && side));
                // Open cells are expected in ascending index order: cells that are not exact and
                // whose bounds straddle the candidate.
                if (!exact && !side) {
                    wantOpen.push_back(k);
                }
            }
            // One guard cell past the end of each output.
            std::vector<float> value(static_cast<std::size_t>(n) + 1, -7.0f);
            // Guard values the routine does not write: the flags are 0 or 1, and open indices are
            // never negative.
            std::vector<std::uint8_t> bounded(static_cast<std::size_t>(n) + 1, 9);
            std::vector<int> open(static_cast<std::size_t>(n) + 1, -3);
            // The return value is the number of indices written to open.
            const std::size_t kept = tremova::SettleSidesAvx512(low.data(), high.data(), static_cast<std::size_t>(n), c,
                                                                lower, value.data(), bounded.data(), open.data());
            ASSERT_EQ(kept, wantOpen.size());
            for (int k = 0; k < n; ++k) {
                // Comparing with memcmp checks every bit, so a value with the wrong sign of zero
                // fails here.
                EXPECT_EQ(0, std::memcmp(&value[k], &wantValue[k], sizeof(float))) << "cell " << k;
                EXPECT_EQ(bounded[k], wantBounded[k]) << "cell " << k;
            }
            for (std::size_t j = 0; j < kept; ++j) {
                EXPECT_EQ(open[j], wantOpen[j]);
            }
            EXPECT_EQ(value[static_cast<std::size_t>(n)], -7.0f);
            EXPECT_EQ(bounded[static_cast<std::size_t>(n)], 9);
            // Only the first kept entries of open may be written.
            EXPECT_EQ(open[kept], -3);
        }
    }
}

TEST(BoundSidesTest, SettlesSignedZerosAndInfinitiesAsThePlainRule)
{
    if (tremova::DetectedVectorLevel() < tremova::VectorLevel::Avx512) {
        GTEST_SKIP() << "no AVX-512 on this processor";
    }
    const float c = 0.25f;
    const float below = std::nextafter(c, -1.0f);
    const float above = std::nextafter(c, 1.0f);
    const float inf = std::numeric_limits<float>::infinity();
    struct Bounds {
        float lo;
        float hi;
    };
    // Proved at, below and above the candidate; both bounds on one side, one touching it; straddling by
    // a step; unbounded.
    const Bounds cases[] = {{c, c},         {below, below}, {above, above}, {-1.0f, below}, {above, 2.0f},
                            {-1.0f, c},     {c, 2.0f},      {below, c},     {c, above},     {below, above},
                            {-inf, inf},    {-0.0f, 0.0f},  {-2.0f, -1.0f}, {1.0f, 3.0f},   {-inf, below}};
    const int kinds = static_cast<int>(sizeof cases / sizeof cases[0]);
    // A fixed seed makes each run pick the same cases.
    std::mt19937 rng(9);
    for (bool lower : {false, true}) {
        // The count starts at zero, so empty input must return zero and leave every guard
        // untouched.
        for (int n = 0; n <= 40; ++n) {
            std::vector<float> lo(static_cast<std::size_t>(n)), hi(lo.size());
            for (int k = 0; k < n; ++k) {
                const Bounds& b = cases[(k + static_cast<int>(rng() % 3)) % kinds];
                lo[k] = b.lo;
                hi[k] = b.hi;
            }
            std::vector<float> value(lo.size() + 1, -7.0f);
            std::vector<std::uint8_t> bounded(lo.size() + 1, 9);
            std::vector<int> open(lo.size() + 1, -1);
            const int kept = static_cast<int>(tremova::SettleSidesAvx512(lo.data(), hi.data(), static_cast<std::size_t>(n), c, lower,
                                                                          value.data(), bounded.data(), open.data()));
            std::vector<int> wantOpen;
            SCOPED_TRACE(std::to_string(n) + (lower ? " lower" : " higher"));
            for (int k = 0; k < n; ++k) {
                const float best = lower ? lo[k] : hi[k];
                const float other = lower ? hi[k] : lo[k];
                const bool exact = lo[k] == hi[k];
                // {-0.0f, 0.0f} counts as exact because -0.0f == 0.0f. {-inf, inf} passes on one
                // end and fails on the other, so it is open in both directions.
                const bool side = Passes(best, c, lower) == Passes(other, c, lower);
                // EXPECT_EQ compares floats with ==, so here a zero of either sign matches.
                EXPECT_EQ(value[k], best) << k;
                EXPECT_EQ(bounded[k], !exact && side ? 1 : 0) << k;
                if (!exact && !side) {
                    wantOpen.push_back(k);
                }
            }
            // Nothing past the cells is written.
            EXPECT_EQ(value[static_cast<std::size_t>(n)], -7.0f);
            EXPECT_EQ(bounded[static_cast<std::size_t>(n)], 9);
            ASSERT_EQ(kept, static_cast<int>(wantOpen.size()));
            EXPECT_EQ(std::vector<int>(open.begin(), open.begin() + kept), wantOpen);
        }
    }
}

}  // namespace
