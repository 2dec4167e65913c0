// The flood's wide steps against the plain rules they stand for: a word's marks and passing cells, for
// every count up to a word and both score directions, and the open cells of a range of words.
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

TEST_F(FloodWords, PassingCountsCompareUnsigned)
{
    // At, beside and far from the candidate, and past the signed range.
    const std::uint32_t candidate = 0x80000000u;
    const std::uint32_t kinds[] = {candidate, candidate - 1, candidate + 1, 0, 5, 0xFFFFFFFFu};
    std::mt19937 rng(9);
    std::vector<std::uint32_t> values(64);
    for (int n = 1; n <= 64; ++n) {
        std::uint64_t lowerPass = 0;
        std::uint64_t higherPass = 0;
        for (int k = 0; k < 64; ++k) {
            values[k] = kinds[rng() % 6];
            if (k < n) {
                lowerPass |= static_cast<std::uint64_t>(values[k] <= candidate) << k;
                higherPass |= static_cast<std::uint64_t>(values[k] >= candidate) << k;
            }
        }
        SCOPED_TRACE(n);
        EXPECT_EQ(tremova::PassWordWide(values.data(), n, candidate, true), lowerPass);
        EXPECT_EQ(tremova::PassWordWide(values.data(), n, candidate, false), higherPass);
    }
}

TEST_F(FloodWords, PositionsOfAWordsBits)
{
    // No bit, one, the ends, whole and empty bytes, every bit, and random words; list ends that leave the
    // slack at every distance from a vector's edge.
    std::vector<std::uint64_t> words = {0, 1, 1ull << 63, 0xFF00FF00FF00FF00ull, ~0ull, 0x8000000000000001ull};
    std::mt19937_64 rng(3);
    for (int k = 0; k < 40; ++k) {
        words.push_back(rng() & rng());
    }
    for (std::size_t k = 0; k < words.size(); ++k) {
        const int start = static_cast<int>(k % 9);
        std::vector<tremova::CellPosition> got(static_cast<std::size_t>(start) + 64 + tremova::kPositionSlack, {-1, -1});
        tremova::CellPosition* end = tremova::AppendPositionsWide(words[k], 128, 1000 + static_cast<int>(k), got.data() + start);
        std::vector<tremova::CellPosition> expected;
        for (int b = 0; b < 64; ++b) {
            if ((words[k] >> b) & 1) {
                expected.push_back({128 + b, 1000 + static_cast<int>(k)});
            }
        }
        SCOPED_TRACE(k);
        ASSERT_EQ(end - (got.data() + start), static_cast<std::ptrdiff_t>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(got[static_cast<std::size_t>(start) + i].x, expected[i].x);
            EXPECT_EQ(got[static_cast<std::size_t>(start) + i].y, expected[i].y);
        }
        for (int i = 0; i < start; ++i) {
            EXPECT_EQ(got[static_cast<std::size_t>(i)].x, -1);  // nothing written before the list's end
        }
    }
}

TEST_F(FloodWords, CountOpenCellsOfARange)
{
    // Ranges within a word, across words, whole words and ending at the last bit.
    const struct {
        int x0, x1;
    } ranges[] = {{0, 0}, {0, 1}, {5, 64}, {63, 65}, {0, 128}, {17, 145}, {64, 192}, {100, 256}, {255, 256}};
    std::mt19937_64 rng(11);
    std::vector<std::uint64_t> cells(4);
    std::vector<std::uint64_t> scored(4);
    std::vector<std::uint64_t> known(4);
    for (int trial = 0; trial < 50; ++trial) {
        for (std::size_t w = 0; w < 4; ++w) {
            cells[w] = trial == 0 ? ~0ull : rng();
            scored[w] = trial == 0 ? 0 : rng() & rng();
            known[w] = trial == 0 ? 0 : rng() & rng();
        }
        for (const auto& range : ranges) {
            int open = 0;
            for (int x = range.x0; x < range.x1; ++x) {
                const std::size_t w = static_cast<std::size_t>(x / 64);
                const std::uint64_t bit = 1ull << (x % 64);
                open += (cells[w] & bit) != 0 && (scored[w] & bit) == 0 && (known[w] & bit) == 0;
            }
            SCOPED_TRACE(std::to_string(range.x0) + ".." + std::to_string(range.x1));
            EXPECT_EQ(tremova::OpenCellsWide(cells.data(), scored.data(), known.data(), range.x0, range.x1), open);
        }
    }
}

}  // namespace
