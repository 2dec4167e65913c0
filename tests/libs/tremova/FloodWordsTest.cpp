// The flood's wide steps against the plain rules they stand for: a word's marks and passing cells, for
// every count up to a word and both score directions, a row's words of them, the open cells of a range of
// words, and a row's evaluations put back in their cells, in its line or in the matrix (at every level).
#include "FloodWords.h"
#include "GuardedImage.h"
#include "ScoreMatrix.h"
#include "VectorLevel.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The plain rule the wide steps stand for: with lower set, a value passes at or below the
// candidate, otherwise at or above it. Both comparisons are false for NaN, so a NaN passes neither
// way.
template <typename T> bool Passes(T value, T candidate, bool lower) { return lower ? value <= candidate : value >= candidate; }

// A row's words of cells for the tests of whole rows: none in a word, one, the ends, whole words, and random
// ones, over rows whose last word is whole, holds one cell or a few.
struct RowCells {
    // Number of cells in the row; the words hold only bits below it.
    int width;
    // One bit per cell: bit k of word w is cell 64 * w + k, and a set bit is a cell the test hands
    // to the routine.
    std::vector<std::uint64_t> cells;
};

// Builds six rows for each of ten widths. Word w of a row takes kind (shape + w) % 6, so
// neighbouring words differ and each shape starts the cycle at another kind. Every word is masked
// to the cells inside the row.
std::vector<RowCells> RowsOfCells()
{
    std::vector<RowCells> rows;
    std::mt19937_64 rng(17);
    // 64 * 64 gives 64 whole words. 64 * 66 + 5 gives 67 words, the last holding 5 cells.
    for (int width : {1, 5, 63, 64, 65, 128, 130, 200, 64 * 64, 64 * 66 + 5}) {  // the last: words past 64
        // Ceiling division: 65 cells need 2 words and 64 need 1.
        const int words = (width + 63) / 64;
        // Mask of the bits of word w that lie inside the row. If 64 or more cells remain from the
        // word's start, the mask is the whole word; otherwise it is the low (width - 64 * w) bits.
        // For width 5 and w = 0 that is (1 << 5) - 1 = 0x1F. The branch also keeps the shift below
        // 64.
        const auto inside = [&](int w) { return width - 64 * w >= 64 ? ~0ull : (1ull << (width - 64 * w)) - 1; };
        for (int shape = 0; shape < 6; ++shape) {
            RowCells row{width, std::vector<std::uint64_t>(static_cast<std::size_t>(words))};
            for (int w = 0; w < words; ++w) {
                // The kinds are: empty; one bit that moves with the word's index; both ends; full;
                // sparse random (an AND of two draws sets about a quarter of the bits); and dense
                // random.
                const std::uint64_t kinds[] = {0, 1ull << (w % 64), 0x8000000000000001ull, ~0ull, rng() & rng(), rng()};
                row.cells[static_cast<std::size_t>(w)] = kinds[(shape + w) % 6] & inside(w);
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// count values of T ending where the accessible memory ends, so that a read past them faults.
template <typename T> class GuardedValues {
public:
    // Asks for count * sizeof(T) bytes in one row. The size is at least sizeof(T), so a count of
    // zero still gets a non-empty block.
    explicit GuardedValues(std::size_t count)
        : m_count(count), m_image(static_cast<int>(std::max<std::size_t>(count, 1) * sizeof(T)), 1)
    {
    }
    bool Valid() const { return m_image.Valid(); }
    T* Data() const
    {
        // Places the values flush against the end of the row's bytes, so the last value ends on
        // the last byte. For 3 floats the row is 12 bytes wide and Data is Pixels() + 0. For a
        // count of 0 Data is the end itself, so any read faults.
        return reinterpret_cast<T*>(m_image.Pixels() + static_cast<std::size_t>(m_image.Width()) - m_count * sizeof(T));
    }

private:
    // Number of values; Data uses it to offset back from the end of the row.
    std::size_t m_count;
    tremova_test::GuardedImage m_image;
};

// Fixture that skips every test of the wide steps when the detected vector level is below AVX-512.
class FloodWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tremova::DetectedVectorLevel() < tremova::VectorLevel::Avx512) {
            GTEST_SKIP() << "no AVX-512 on this processor";
        }
    }
};

// The expansions back to the cells deposit bits, as the library does only where the processor has BMI2.
class FloodExpands : public FloodWords {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in the base SetUp returns only from that function, so IsSkipped is checked
        // before asking about BMI2.
        FloodWords::SetUp();
        if (!IsSkipped() && !tremova::ProcessorHas(tremova::Extension::Bmi2)) {
            GTEST_SKIP() << "no BMI2 on this processor";
        }
    }
};

// For every count n from 1 to 64, all 64 marks and values are drawn at random, but the expected
// words take only the first n. Any bit at or above n must therefore be zero, and a routine reading
// past n would show it.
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
            // 0 stands for a cell with nothing stored; 1 and 2 are marked.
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
        std::uint64_t markedWord = 0;
        // MarkedWordsWide writes its word through the pointer rather than returning it.
        tremova::MarkedWordsWide(marks.data(), n, &markedWord);
        EXPECT_EQ(markedWord, marked);
        EXPECT_EQ(tremova::PassWordWide(values.data(), n, candidate, true), lowerPass);
        EXPECT_EQ(tremova::PassWordWide(values.data(), n, candidate, false), higherPass);
    }
}

// A signed comparison would take the candidate 0x80000000 as the most negative int. 5 >= candidate
// would then hold, and 0xFFFFFFFF (read as -1) would pass the lower direction. Unsigned, 5 fails
// the higher direction and 0xFFFFFFFF passes it.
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
        // Every value is drawn so each iteration consumes the same draws, but only the first n
        // enter the expected words.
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

// AppendPositionsWide must list one position per set bit in ascending x, return the new end, and
// write nothing before the list's start.
TEST_F(FloodWords, PositionsOfAWordsBits)
{
    // No bit, one, the ends, whole and empty bytes, every bit, and random words; list ends that leave the
    // slack at every distance from a vector's edge.
    std::vector<std::uint64_t> words = {0, 1, 1ull << 63, 0xFF00FF00FF00FF00ull, ~0ull, 0x8000000000000001ull};
    std::mt19937_64 rng(3);
    for (int k = 0; k < 40; ++k) {
        words.push_back(rng() & rng());
    }
    // The word alone, and as the third word of a row (whose words go through their own steps where the
    // processor has them).
    const auto alone = [](std::uint64_t word, int y, tremova::CellPosition* out) {
        return tremova::AppendPositionsWide(word, 128, y, out);
    };
    // Asks for word 2 of a three-word row, whose x also starts at 128. The earlier words are
    // non-zero, so reading them would add wrong positions.
    const auto inRow = [](std::uint64_t word, int y, tremova::CellPosition* out) {
        const std::uint64_t row[3] = {~0ull, 1, word};
        return tremova::AppendPositionsWide(row, 2, 3, y, out);
    };
    for (const auto& append : {std::function<tremova::CellPosition*(std::uint64_t, int, tremova::CellPosition*)>(alone),
                               std::function<tremova::CellPosition*(std::uint64_t, int, tremova::CellPosition*)>(inRow)}) {
        for (std::size_t k = 0; k < words.size(); ++k) {
            // Starts the list 0 to 8 positions into the buffer so the written end falls at varied
            // distances from a vector's edge.
            const int start = static_cast<int>(k % 9);
            // Room for all 64 positions a word can give plus kPositionSlack beyond them. The -1
            // entries reveal writes before the start.
            std::vector<tremova::CellPosition> got(static_cast<std::size_t>(start) + 64 + tremova::kPositionSlack, {-1, -1});
            tremova::CellPosition* end = append(words[k], 1000 + static_cast<int>(k), got.data() + start);
            std::vector<tremova::CellPosition> expected;
            for (int b = 0; b < 64; ++b) {
                if ((words[k] >> b) & 1) {
                    expected.push_back({128 + b, 1000 + static_cast<int>(k)});
                }
            }
            SCOPED_TRACE(k);
            // The returned end must be exactly the popcount of the word past the start.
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
}

// A cell is open when its bit is set in cells and clear in both scored and known, counted over
// [x0, x1). In trial 0 every cell is open, so the count is x1 - x0: 128 for 17..145 and 0 for the
// empty 0..0.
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
            // Trial 0 is the all-open case; later trials draw sparser scored and known words than
            // cells.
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

// Marks, floats and unsigned counts sit in guarded blocks, so a wide read past n cells faults. The
// only mask chooses which words' passing bits are kept.
TEST_F(FloodWords, RowsOfWordsAsTheirWords)
{
    // Marks and values of rows whose last word is whole or partial; words the row leaves out read nothing.
    std::mt19937 rng(21);
    for (int n : {1, 5, 63, 64, 65, 127, 128, 130, 200}) {
        const int words = (n + 63) / 64;
        GuardedValues<std::uint8_t> marks(static_cast<std::size_t>(n));
        GuardedValues<float> values(static_cast<std::size_t>(n));
        GuardedValues<std::uint32_t> counts(static_cast<std::size_t>(n));
        ASSERT_TRUE(marks.Valid() && values.Valid() && counts.Valid());
        const float kinds[] = {0.5f, std::nextafter(0.5f, 0.0f), std::nextafter(0.5f, 1.0f), -1.0f, 3.0f,
                               std::numeric_limits<float>::quiet_NaN()};
        for (int k = 0; k < n; ++k) {
            marks.Data()[k] = static_cast<std::uint8_t>(rng() % 3);
            values.Data()[k] = kinds[rng() % 6];
            // Values from 0x7FFFFFFE to 0x80000001 straddle the candidate 0x7FFFFFFF and the top
            // of the signed range.
            counts.Data()[k] = 0x7FFFFFFEu + rng() % 4;  // about the candidate, past the signed range
        }
        std::vector<std::uint64_t> only(static_cast<std::size_t>(words));
        for (int w = 0; w < words; ++w) {
            // Word w keeps every bit when w % 3 == 0 and none when w % 3 == 1. Otherwise it gets
            // 64 random bits built from two 32-bit draws.
            only[static_cast<std::size_t>(w)] = w % 3 == 1 ? 0 : (w % 3 == 0 ? ~0ull : (static_cast<std::uint64_t>(rng()) << 32) | rng());
        }
        // Pre-filling with 1 makes a word the routine leaves unwritten fail unless its expected
        // value is 1.
        std::vector<std::uint64_t> marked(static_cast<std::size_t>(words), 1);
        tremova::MarkedWordsWide(marks.Data(), n, marked.data());
        for (bool lower : {true, false}) {
            std::vector<std::uint64_t> passing(static_cast<std::size_t>(words), 1);
            std::vector<std::uint64_t> passingCounts(static_cast<std::size_t>(words), 1);
            tremova::PassWordsWide(values.Data(), n, only.data(), 0.5f, lower, passing.data());
            tremova::PassWordsWide(counts.Data(), n, only.data(), 0x7FFFFFFFu, lower, passingCounts.data());
            for (int w = 0; w < words; ++w) {
                const std::size_t i = static_cast<std::size_t>(w);
                std::uint64_t expectMarked = 0;
                std::uint64_t expectPassing = 0;
                std::uint64_t expectCounts = 0;
                for (int k = 0; k < 64 && 64 * w + k < n; ++k) {
                    const int x = 64 * w + k;
                    expectMarked |= static_cast<std::uint64_t>(marks.Data()[x] != 0) << k;
                    expectPassing |= static_cast<std::uint64_t>(Passes(values.Data()[x], 0.5f, lower)) << k;
                    expectCounts |= static_cast<std::uint64_t>(Passes(counts.Data()[x], 0x7FFFFFFFu, lower)) << k;
                }
                SCOPED_TRACE(std::to_string(n) + " cells, word " + std::to_string(w) + (lower ? " lower" : " higher"));
                EXPECT_EQ(marked[i], expectMarked);
                // The passing words hold only the cells the only mask keeps, whatever the others
                // pass.
                EXPECT_EQ(passing[i], expectPassing & only[i]);
                EXPECT_EQ(passingCounts[i], expectCounts & only[i]);
            }
        }
    }
}

// ExpandWordsWide of one value type against the plain rule: the j-th cell gets the j-th value and flag (as 1),
// the other lanes keep theirs.
template <typename T> void ExpectExpandedAsPlain(const RowCells& row, int lo, int hi, T candidate, const T* kinds, int kindCount)
{
    // Seeds from the width and the first word so different ranges of one row draw different
    // values.
    std::mt19937 rng(static_cast<unsigned>(row.width * 7 + lo));
    // count is how many packed values the range consumes: the popcount of words lo through hi - 1.
    std::size_t count = 0;
    for (int w = lo; w < hi; ++w) {
        count += static_cast<std::size_t>(__builtin_popcountll(row.cells[static_cast<std::size_t>(w)]));
    }
    GuardedValues<T> values(count);
    GuardedValues<std::uint8_t> bounded(count);
    ASSERT_TRUE(values.Valid() && bounded.Valid());
    for (std::size_t j = 0; j < count; ++j) {
        values.Data()[j] = kinds[rng() % static_cast<unsigned>(kindCount)];
        // Flags 0, 1 and 2; the expected lane flag is 1 for any non-zero one.
        bounded.Data()[j] = static_cast<std::uint8_t>(rng() % 3);  // a flag may be any non-zero byte
    }
    // Lanes the range leaves out must keep kinds[0] and flag 7. Passing words start at all ones,
    // so an unwritten word fails.
    const T untouched = kinds[0];
    std::vector<T> toValues(static_cast<std::size_t>(row.width), untouched);
    std::vector<std::uint8_t> toBounded(static_cast<std::size_t>(row.width), 7);
    std::vector<std::uint64_t> passing(row.cells.size(), ~0ull);
    for (bool lower : {true, false}) {
        // Both directions expand the same packed values into the same lanes. The second pass
        // overwrites the first with equal values, and only the passing words differ.
        const std::size_t got = tremova::ExpandWordsWide(row.cells.data(), lo, hi, values.Data(), bounded.Data(),
                                                         toValues.data(), toBounded.data(), candidate, lower,
                                                         passing.data());
        EXPECT_EQ(got, count);
        std::size_t j = 0;
        for (int w = lo; w < hi; ++w) {
            std::uint64_t expectPassing = 0;
            for (int k = 0; k < 64 && 64 * w + k < row.width; ++k) {
                const std::size_t x = static_cast<std::size_t>(64 * w + k);
                if ((row.cells[static_cast<std::size_t>(w)] >> k) & 1) {
                    // Compared byte for byte so a NaN matches itself.
                    EXPECT_EQ(std::memcmp(&toValues[x], &values.Data()[j], sizeof(T)), 0) << x;
                    EXPECT_EQ(toBounded[x], bounded.Data()[j] != 0 ? 1 : 0) << x;
                    expectPassing |= static_cast<std::uint64_t>(Passes(values.Data()[j], candidate, lower)) << k;
                    ++j;
                } else {
                    EXPECT_EQ(std::memcmp(&toValues[x], &untouched, sizeof(T)), 0) << x;
                    EXPECT_EQ(toBounded[x], 7) << x;
                }
            }
            EXPECT_EQ(passing[static_cast<std::size_t>(w)], expectPassing) << w;
        }
    }
}

// Ranges cover the whole row, from word 1, the last word alone, and the empty range
// words/2..words/2, which consumes nothing. For a one-word row, 1..1 is empty too.
TEST_F(FloodExpands, EvaluationsGoBackToTheirCells)
{
    const float floats[] = {-2.0f, 0.25f, std::nextafter(0.25f, 0.0f), std::nextafter(0.25f, 1.0f), 9.0f,
                            std::numeric_limits<float>::quiet_NaN()};
    const std::uint32_t counts[] = {3u, 0x80000000u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu, 0u};
    for (const RowCells& row : RowsOfCells()) {
        const int words = static_cast<int>(row.cells.size());
        for (const auto& range : {std::pair<int, int>{0, words}, {1, words}, {words - 1, words}, {words / 2, words / 2}}) {
            SCOPED_TRACE(std::to_string(row.width) + " cells, words " + std::to_string(range.first) + ".." +
                         std::to_string(range.second));
            ExpectExpandedAsPlain<float>(row, range.first, range.second, 0.25f, floats, 6);
            ExpectExpandedAsPlain<std::uint32_t>(row, range.first, range.second, 0x80000000u, counts, 6);
            // The same cells' positions, from the first of the range's words to the last.
            std::vector<tremova::CellPosition> got(64 * row.cells.size() + tremova::kPositionSlack, {-1, -1});
            const tremova::CellPosition* end =
                tremova::AppendPositionsWide(row.cells.data(), range.first, range.second, 33, got.data());
            std::vector<int> expected;
            for (int x = 64 * range.first; x < 64 * range.second; ++x) {
                if ((row.cells[static_cast<std::size_t>(x / 64)] >> (x % 64)) & 1) {
                    expected.push_back(x);
                }
            }
            ASSERT_EQ(end - got.data(), static_cast<std::ptrdiff_t>(expected.size()));
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(got[i].x, expected[i]);
                EXPECT_EQ(got[i].y, 33);
            }
        }
    }
}

// ExpandStoreWordsWide: the lanes and passing bits as ExpandWordsWide gives them, and the stored cells (a part of
// the cells: none, some, all) into the matrix row as StoreCells takes them from the lanes, the rest of the row kept.
TEST_F(FloodExpands, StoredCellsGoToTheRowAsTheyExpand)
{
    const float floats[] = {-2.0f, 0.25f, std::nextafter(0.25f, 0.0f), 9.0f, std::numeric_limits<float>::quiet_NaN()};
    // Marks StoreCells gives an exact score and a bound, and a sentinel for cells it must not
    // touch.
    constexpr std::uint8_t kExact = 1, kBound = 2, kKept = 9;
    std::mt19937_64 rng(29);
    for (const RowCells& row : RowsOfCells()) {
        const int words = static_cast<int>(row.cells.size());
        for (const auto& range : {std::pair<int, int>{0, words}, {1, words}, {words - 1, words}}) {
            for (int share = 0; share < 3; ++share) {
                SCOPED_TRACE(std::to_string(row.width) + " cells, words " + std::to_string(range.first) + ".." +
                             std::to_string(range.second) + ", share " + std::to_string(share));
                std::vector<std::uint64_t> stored(row.cells.size());
                std::size_t count = 0;
                for (std::size_t w = 0; w < row.cells.size(); ++w) {
                    // share 0 stores none of the cells, 1 a random subset of them, and 2 all of
                    // them.
                    stored[w] = share == 0 ? 0 : share == 1 ? row.cells[w] & rng() : row.cells[w];
                    count += static_cast<std::size_t>(__builtin_popcountll(row.cells[w]));
                }
                GuardedValues<float> values(count);
                GuardedValues<std::uint8_t> bounded(count);
                ASSERT_TRUE(values.Valid() && bounded.Valid());
                for (std::size_t j = 0; j < count; ++j) {
                    values.Data()[j] = floats[rng() % 5];
                    bounded.Data()[j] = static_cast<std::uint8_t>(rng() % 3);
                }
                for (bool lower : {true, false}) {
                    const std::size_t n = static_cast<std::size_t>(row.width);
                    // Both lane arrays start at 5.0 so untouched lanes compare equal. cellRow
                    // starts at -7.0 to show which matrix cells were written.
                    std::vector<float> lanes(n, 5.0f), expectLanes(n, 5.0f), cellRow(n, -7.0f);
                    std::vector<std::uint8_t> flags(n, 7), expectFlags(n, 7), marks(n, kKept);
                    std::vector<std::uint64_t> passing(row.cells.size(), ~0ull), expectPassing(row.cells.size(), ~0ull);
                    // Starting true for one direction and false for the other shows the routine
                    // assigns anyBound from the stored cells rather than OR-ing into it.
                    bool anyBound = !lower;
                    const std::size_t got = tremova::ExpandStoreWordsWide(
                        row.cells.data(), stored.data(), range.first, range.second, values.Data(), bounded.Data(),
                        lanes.data(), flags.data(), 0.25f, lower, passing.data(), cellRow.data(), marks.data(), kExact,
                        kBound, &anyBound);
                    // The reference run of ExpandWordsWide gives the lanes, flags and passing
                    // words the combined routine must match.
                    const std::size_t expectGot = tremova::ExpandWordsWide(
                        row.cells.data(), range.first, range.second, values.Data(), bounded.Data(), expectLanes.data(),
                        expectFlags.data(), 0.25f, lower, expectPassing.data());
                    EXPECT_EQ(got, expectGot);
                    EXPECT_EQ(std::memcmp(lanes.data(), expectLanes.data(), n * sizeof(float)), 0);
                    EXPECT_EQ(flags, expectFlags);
                    EXPECT_EQ(passing, expectPassing);
                    bool expectAny = false;
                    for (std::size_t x = 0; x < n; ++x) {
                        const bool inRange = static_cast<int>(x / 64) >= range.first && static_cast<int>(x / 64) < range.second;
                        if (inRange && ((stored[x / 64] >> (x % 64)) & 1)) {
                            EXPECT_EQ(std::memcmp(&cellRow[x], &expectLanes[x], sizeof(float)), 0) << x;
                            // A stored cell is marked as a bound when its expanded flag is set,
                            // and as exact otherwise.
                            EXPECT_EQ(marks[x], expectFlags[x] ? kBound : kExact) << x;
                            expectAny = expectAny || expectFlags[x] != 0;
                        } else {
                            EXPECT_EQ(cellRow[x], -7.0f) << x;
                            EXPECT_EQ(marks[x], kKept) << x;
                        }
                    }
                    EXPECT_EQ(anyBound, expectAny);
                }
            }
        }
    }
}

// A row's packed evaluations stored at once hold in every cell what storing them one by one gives, marks and
// the matrix's word on bounds included, and leave the other cells alone; at every level.
TEST(FloodStores, PackedEvaluationsAsStoredOneByOne)
{
    // Runs once per vector level, with the cap held for the whole iteration so StorePacked takes
    // that level's path.
    for (tremova::VectorLevel level : tremova_test::Levels()) {
        const tremova_test::LevelCap cap(level);
        for (const RowCells& row : RowsOfCells()) {
            const int words = static_cast<int>(row.cells.size());
            std::mt19937 rng(static_cast<unsigned>(row.width));
            // flags 0 draws no bounds, 1 draws 0 to 2 per cell (some bounds), and 2 draws 1 or 2
            // (every cell a bound).
            for (int flags = 0; flags < 3; ++flags) {  // no bound, some, every one
                // Matrices of three rows filled with -1; only row 1 is written and compared.
                tremova::ScoreMatrix<float> packed(row.width, 3, -1.0f);
                tremova::ScoreMatrix<float> plain(row.width, 3, -1.0f);
                std::vector<float> values;
                std::vector<std::uint8_t> bounded;
                for (int x = 0; x < row.width; ++x) {
                    if ((row.cells[static_cast<std::size_t>(x / 64)] >> (x % 64)) & 1) {
                        values.push_back(static_cast<float>(rng() % 1000) / 7.0f);
                        bounded.push_back(static_cast<std::uint8_t>(flags == 0 ? 0 : (flags == 2 ? 1 + rng() % 2 : rng() % 3)));
                        // The plain reference stores cell by cell, a bound for any non-zero flag.
                        if (bounded.back()) {
                            plain.StoreBound(x, 1, values.back());
                        } else {
                            plain.Store(x, 1, values.back());
                        }
                    }
                }
                GuardedValues<float> guardedValues(values.size());
                GuardedValues<std::uint8_t> guardedFlags(values.size());
                ASSERT_TRUE(guardedValues.Valid() && guardedFlags.Valid());
                std::copy(values.begin(), values.end(), guardedValues.Data());
                std::copy(bounded.begin(), bounded.end(), guardedFlags.Data());
                // Stores words 0 through words of row 1 at once and returns how many packed values
                // it consumed.
                const std::size_t stored = packed.StorePacked(1, row.cells.data(), 0, words, guardedValues.Data(),
                                                              guardedFlags.Data());
                SCOPED_TRACE(std::to_string(row.width) + " cells, flags " + std::to_string(flags) + " " +
                             tremova_test::Name(level));
                EXPECT_EQ(stored, values.size());
                // The matrix's word on bounds must agree with storing one by one.
                EXPECT_EQ(packed.AnyBounds(), plain.AnyBounds());
                for (int x = 0; x < row.width; ++x) {
                    EXPECT_EQ(packed.ScoredRow(1)[x], plain.ScoredRow(1)[x]) << x;
                    // Compares bit patterns so equal scores match exactly and the untouched -1
                    // cells are checked too.
                    EXPECT_EQ(tremova_test::Bits(packed.At(x, 1)), tremova_test::Bits(plain.At(x, 1))) << x;
                }
            }
        }
    }
}

}  // namespace
