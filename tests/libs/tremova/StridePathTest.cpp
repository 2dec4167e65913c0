// Windows a stride apart, as a coarse grid places them: the regrouped rows hold the image's pixels, and
// the strided scores equal the one-window scorer's, bit for bit, at every vector level.
#include "MatchScorer.h"
#include "StrideRows.h"
#include "TestImages.h"
#include "VectorTestSupport.h"
#include "VectorLevel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::MatchScorer;
using tremova::StrideRows;
using tremova::VectorLevel;

namespace {

// Widths below, at and past the sixteen columns a transposed piece takes, strides below and past the
// sixteen residues of a piece.
TEST(StrideRows, HoldEveryPixelAtItsOffsetAndZerosPastTheRow)
{
    const struct {
        int width, stride;
    } cases[] = {{7, 3}, {64, 3}, {67, 3}, {300, 16}, {333, 16}, {400, 20}, {900, 33}, {50, 50}, {40, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " stride " + std::to_string(c.stride));
        const TestImage image = RandomImage(c.width, 5, static_cast<unsigned>(c.width + c.stride));
        StrideRows rows(image.Rec(), c.stride);
        const unsigned char* regrouped = rows.Rows(1, 3);
        int off = 0;
        for (int y = 1; y < 4; ++y) {
            const unsigned char* row = regrouped + y * rows.RowStep();
            for (int x = 0; x < c.width; ++x) {
                off += row[rows.Offset(x)] != image.At(x, y);
            }
            for (int r = 0; r < c.stride; ++r) {  // the spare lanes after each residue's last column
                const int last = (c.width - 1 - r) / c.stride;
                const int first = r < c.width ? last + 1 : 0;
                for (int k = first; k < first + StrideRows::kSpareLanes; ++k) {
                    off += row[rows.Offset(r) + k] != 0;
                }
            }
        }
        EXPECT_EQ(off, 0);
    }
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    cases.push_back({"small", RandomImage(97, 30, 1), RandomImage(9, 7, 2), nullptr});
    cases.push_back({"masked", RandomImage(120, 26, 3), RandomImage(13, 6, 4),
                     std::make_unique<TestImage>(RandomImage(13, 6, 5, 0, 2))});
    cases.push_back({"full mask", RandomImage(90, 20, 6), RandomImage(11, 5, 7), std::make_unique<TestImage>(Filled(11, 5, 1))});
    // Full-range noise over 41 x 41: the sums pass 2^24, where single-precision additions round.
    cases.push_back({"sums past 2^24", RandomImage(260, 48, 8), RandomImage(41, 41, 9), nullptr});
    cases.push_back({"constant image", Filled(150, 12, 200), RandomImage(17, 4, 10), nullptr});
    cases.push_back({"constant template", RandomImage(150, 12, 11), Filled(17, 4, 90), nullptr});
    cases.push_back({"wide template", RandomImage(210, 10, 12, 100, 255), RandomImage(70, 3, 13, 100, 255), nullptr});
    // Dark pixels keep the integer sums below 2^24, where the exact shortcuts of the other paths apply.
    cases.push_back({"dark", RandomImage(120, 20, 14, 0, 40), RandomImage(15, 6, 15, 0, 40), nullptr});
    cases.push_back({"large template", RandomImage(230, 72, 16, 0, 60), RandomImage(66, 64, 17, 0, 60), nullptr});
    return cases;
}

// Grid rows of every residue, with gaps, cut short and reaching the last cell, a lone cell of a row,
// and neighbours in between, all in one list.
std::vector<MatchScorer::Position> Positions(int mw, int mh, int stride, unsigned seed)
{
    std::vector<MatchScorer::Position> positions;
    std::mt19937 rng(seed);
    for (int residue : {0, 1, stride - 1}) {
        const int y = static_cast<int>(rng() % static_cast<unsigned>(mh));
        for (int x = residue; x < mw; x += stride) {
            positions.push_back({x, y});
        }
    }
    for (int x = 0; x < mw; x += stride * (1 + static_cast<int>(rng() % 3))) {  // gaps of whole strides
        positions.push_back({x, mh - 1});
    }
    positions.push_back({mw - 1, mh / 2});
    for (int x = 2; x + 2 < mw && x < 40; ++x) {  // neighbours: not a stride apart
        positions.push_back({x, mh / 3});
    }
    for (int x = mw - 1 - stride * 3; x < mw; x += stride) {  // the last few cells of a row
        if (x >= 0) {
            positions.push_back({x, 0});
        }
    }
    return positions;
}

TEST(StridePath, ScoresEveryWindowAsTheOneWindowScorerDoes)
{
    const std::vector<Case> cases = Cases();
    for (VectorLevel level : Levels()) {
        const LevelCap cap(level);
        for (const Case& c : cases) {
            const int mw = c.image.Width() - c.templ.Width() + 1;
            const int mh = c.image.Height() - c.templ.Height() + 1;
            for (int stride : {3, 5, 8, 17}) {
                StrideRows rows(c.image.Rec(), stride);
                const std::vector<MatchScorer::Position> positions =
                    Positions(mw, mh, stride, static_cast<unsigned>(mw * 7 + stride));
                for (int method : {3, 4, -4, 5, -5}) {
                    SCOPED_TRACE(Name(level) + " " + c.what + " stride " +
                                 std::to_string(stride) + " method " + std::to_string(method));
                    const MatchScorer scorer(c.image.Rec(), c.templ.Rec(), c.mask ? c.mask->Get() : nullptr, method,
                                             MatchScorer::Windows::Many);
                    std::vector<float> strided(positions.size());
                    scorer.ScoreStrided(rows, positions.data(), static_cast<int>(positions.size()), strided.data());
                    int off = 0;
                    for (std::size_t i = 0; i < positions.size(); ++i) {
                        off += Bits(strided[i]) != Bits(scorer.ScoreFloat(positions[i].x, positions[i].y));
                    }
                    EXPECT_EQ(off, 0) << "of " << positions.size() << " positions";
                }
            }
        }
    }
}

}  // namespace
