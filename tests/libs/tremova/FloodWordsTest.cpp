// The flood's wide steps against the plain rules they stand for: a word's marks and passing cells, and a
// tier's threshold test, for every count up to a word and both score directions.
#include "FloodWords.h"
#include "VectorLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

bool Passes(float value, float candidate, bool lower) { return lower ? value <= candidate : value >= candidate; }

class FloodWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tremova::DetectedVectorLevel() < tremova::VectorLevel::Avx512) {
            GTEST_SKIP() << "no AVX-512 on this processor";
        }
    }
};

TEST_F(FloodWords, PackMarksAndPassingCells)
{
    const float candidate = 0.5f;
    // Values at, beside and far from the candidate, and a NaN, which passes neither way.
    const float kinds[] = {0.5f, std::nextafter(0.5f, 0.0f), std::nextafter(0.5f, 1.0f), -1.0f, 3.0f,
                           std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(5);
    std::vector<std::uint8_t> marks(64);
    std::vector<float> values(64);
    for (int n = 1; n <= 64; ++n) {
        for (int k = 0; k < 64; ++k) {
            marks[k] = static_cast<std::uint8_t>(rng() % 3);  // none, a score, a bound
            values[k] = kinds[rng() % 6];
        }
        std::uint64_t marked = 0;
        std::uint64_t lowerPass = 0;
        std::uint64_t higherPass = 0;
        for (int k = 0; k < n; ++k) {
            marked |= static_cast<std::uint64_t>(marks[k] != 0) << k;
            lowerPass |= static_cast<std::uint64_t>(Passes(values[k], candidate, true)) << k;
            higherPass |= static_cast<std::uint64_t>(Passes(values[k], candidate, false)) << k;
        }
        SCOPED_TRACE(n);
        EXPECT_EQ(tremova::MarkedWordWide(marks.data(), n), marked);
        EXPECT_EQ(tremova::PassWordWide(values.data(), n, candidate, true), lowerPass);
        EXPECT_EQ(tremova::PassWordWide(values.data(), n, candidate, false), higherPass);
    }
}

TEST_F(FloodWords, SettleAsThePlainThresholdTest)
{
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
    std::mt19937 rng(9);
    for (bool lower : {false, true}) {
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
            const int kept =
                tremova::SettleWide(lo.data(), hi.data(), n, c, lower, value.data(), bounded.data(), open.data());
            std::vector<int> wantOpen;
            SCOPED_TRACE(std::to_string(n) + (lower ? " lower" : " higher"));
            for (int k = 0; k < n; ++k) {
                const float best = lower ? lo[k] : hi[k];
                const float other = lower ? hi[k] : lo[k];
                const bool exact = lo[k] == hi[k];
                const bool side = Passes(best, c, lower) == Passes(other, c, lower);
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
