// The wide settling of a bound tier against the plain rule: bounds on, beside and across the candidate,
// exact ones, both directions, counts off the vector width; nothing written past the cells.
#include "BoundSides.h"
#include "VectorLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(BoundSidesTest, SettlesAsThePlainRule)
{
    if (tremova::DetectedVectorLevel() < tremova::VectorLevel::Avx512) {
        GTEST_SKIP() << "no AVX-512 on this processor";
    }
    const float c = 1000.0f;
    const float justAbove = std::nextafter(c, 2000.0f);
    const float justBelow = std::nextafter(c, 0.0f);
    const std::vector<std::pair<float, float>> kinds = {
        {c, c},          {c, justAbove},  {justBelow, c}, {justBelow, justAbove}, {c + 1, c + 5},
        {c - 5, c - 1},  {3.0f, 3.0f},    {c - 9, c + 9}, {justAbove, c + 2},     {c - 2, justBelow},
        {0.0f, 0.0f},    {0.0f, c},       {c, 4e9f},
    };
    for (bool lower : {false, true}) {
        for (int n : {1, 7, 15, 16, 17, 31, 33, 64, 100}) {
            SCOPED_TRACE(std::string(lower ? "lower" : "higher") + " is better, " + std::to_string(n) + " cells");
            std::vector<float> low;
            std::vector<float> high;
            for (int k = 0; k < n; ++k) {
                const auto& kind = kinds[static_cast<std::size_t>((k * 7 + n) % static_cast<int>(kinds.size()))];
                low.push_back(kind.first);
                high.push_back(kind.second);
            }
            const auto passes = [&](float v) { return lower ? v <= c : v >= c; };
            std::vector<float> wantValue;
            std::vector<std::uint8_t> wantBounded;
            std::vector<int> wantOpen;
            for (int k = 0; k < n; ++k) {
                const float best = lower ? low[k] : high[k];
                const float other = lower ? high[k] : low[k];
                const bool exact = low[k] == high[k];
                const bool side = passes(best) == passes(other);
                wantValue.push_back(best);
                wantBounded.push_back(static_cast<std::uint8_t>(!exact && side));
                if (!exact && !side) {
                    wantOpen.push_back(k);
                }
            }
            // One guard cell past the end of each output.
            std::vector<float> value(static_cast<std::size_t>(n) + 1, -7.0f);
            std::vector<std::uint8_t> bounded(static_cast<std::size_t>(n) + 1, 9);
            std::vector<int> open(static_cast<std::size_t>(n) + 1, -3);
            const std::size_t kept = tremova::SettleSidesAvx512(low.data(), high.data(), static_cast<std::size_t>(n), c,
                                                                lower, value.data(), bounded.data(), open.data());
            ASSERT_EQ(kept, wantOpen.size());
            for (int k = 0; k < n; ++k) {
                EXPECT_EQ(0, std::memcmp(&value[k], &wantValue[k], sizeof(float))) << "cell " << k;
                EXPECT_EQ(bounded[k], wantBounded[k]) << "cell " << k;
            }
            for (std::size_t j = 0; j < kept; ++j) {
                EXPECT_EQ(open[j], wantOpen[j]);
            }
            EXPECT_EQ(value[static_cast<std::size_t>(n)], -7.0f);
            EXPECT_EQ(bounded[static_cast<std::size_t>(n)], 9);
            EXPECT_EQ(open[kept], -3);
        }
    }
}

}  // namespace
