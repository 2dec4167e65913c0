// Sums of windows a step apart on a row (a coarse grid's) are each window's exact sums, and the exact-sum
// bounds of such rows are each window's own, bit for bit, at every vector level.
#include "DotSums.h"
#include "ExactSumBounds.h"
#include "GuardedImage.h"
#include "MatchScorer.h"
#include "StridedWindowSums.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::MatchScorer;

namespace {

struct Shape {
    const char* what;
    int width, height, w, h, lo, hi;
    bool binary;  // pixels and template of 0 and 255 only (lo and hi unused)
};

// Template widths on and off the pair's 32 bytes, one row to tall; bright pixels carry the rows' running
// totals of the squares past 2^32; 0 and 255 give the largest products either way.
const Shape kShapes[] = {
    {"t32", 640, 40, 32, 32, 0, 255, false},
    {"t28 x 33", 333, 40, 28, 33, 0, 255, false},
    {"t20 x 1", 200, 3, 20, 1, 0, 255, false},
    {"t4 x 9", 150, 12, 4, 9, 0, 255, false},
    {"bright t32 x 300", 2600, 302, 32, 300, 230, 255, false},
    {"0 and 255 t32", 300, 34, 32, 32, 0, 255, true},
};

TEST(StridedWindowSums, EachWindowsExactSums)
{
    if (!tremova::DotSumsAvailable()) {
        GTEST_SKIP() << "no dot products";
    }
    std::mt19937 rng(5);
    for (const Shape& shape : kShapes) {
        // The last row ends on an inaccessible page: a load past the last row of corners' windows faults.
        GuardedImage image(shape.width, shape.height);
        ASSERT_TRUE(image.Valid());
        if (shape.binary) {
            std::bernoulli_distribution bit(0.5);
            for (int p = 0; p < shape.width * shape.height; ++p) {
                image.Pixels()[p] = bit(rng) ? 255 : 0;
            }
        } else {
            image.FillUniform(rng, shape.lo, shape.hi);
        }
        std::vector<std::uint8_t> templ(static_cast<std::size_t>(shape.w * shape.h));
        std::uniform_int_distribution<int> pixel(shape.lo, shape.hi);
        for (std::uint8_t& t : templ) {
            t = static_cast<std::uint8_t>(shape.binary ? 255 * (pixel(rng) & 1) : pixel(rng));
        }
        tremova::StridedWindowSums strided(templ.data(), shape.w, shape.h);
        ASSERT_TRUE(strided.Usable());
        const int mw = shape.width - shape.w + 1;
        const int y = shape.height - shape.h;  // the last row of corners: its windows end on the page
        for (int step : {8, 16, 32}) {
            // From the row's start and from odd corners, up to the row's end and short of it.
            for (int x0 : {0, 3, 13}) {
                const int most = (mw - 1 - x0) / step + 1;
                for (int count : {most, most - 1, 9}) {
                    if (count < 1 || count > most) {
                        continue;
                    }
                    SCOPED_TRACE(std::string(shape.what) + " step " + std::to_string(step) + " from " +
                                 std::to_string(x0) + " count " + std::to_string(count));
                    std::vector<std::int64_t> p(static_cast<std::size_t>(count)), s(p.size()), q(p.size());
                    strided.Sums(image.At(x0, y), shape.width, step, count, shape.width - x0, p.data(), s.data(),
                                 q.data());
                    int off = 0;
                    for (int k = 0; k < count; ++k) {
                        std::int64_t plainP = 0, plainS = 0, plainQ = 0;
                        for (int r = 0; r < shape.h; ++r) {
                            for (int c = 0; c < shape.w; ++c) {
                                const std::int64_t i = *image.At(x0 + k * step + c, y + r);
                                plainP += i * templ[static_cast<std::size_t>(r * shape.w + c)];
                                plainS += i;
                                plainQ += i * i;
                            }
                        }
                        off += p[k] != plainP || s[k] != plainS || q[k] != plainQ;
                    }
                    EXPECT_EQ(off, 0) << "of " << count << " windows";
                }
            }
        }
    }
}

// Rows of corners a step apart from several phases, full and cut short, beside rows of other steps, in
// images whose template rows take half the first-level cache or more (where the bounds take the strided sums): the
// bounds of the whole list are those of each corner alone, bit for bit, and hold the score.
TEST(StridedWindowSums, GridRowsBoundAsEachCornerAlone)
{
    const int steps[] = {8, 16, 32, 12, 8, 1};
    const Shape shapes[] = {{"t32", 1600, 52, 32, 32, 0, 255, false}, {"t28 x 33", 1500, 53, 28, 33, 0, 255, false},
                            kShapes[4], {"t32 on 768", 768, 52, 32, 32, 0, 255, false}};
    for (const Shape& shape : shapes) {
        const int height = std::min(shape.height, shape.h + 20);
        const TestImage image = RandomImage(shape.width, height, 7u + static_cast<unsigned>(shape.w), shape.lo, shape.hi);
        const TestImage templ = Crop(image, 5, std::min(3, height - shape.h), shape.w, shape.h);
        const int mw = shape.width - shape.w + 1;
        const int mh = height - shape.h + 1;
        std::vector<MatchScorer::Position> positions;
        for (int y = 0; y < mh; ++y) {
            const int step = steps[y % 6];
            const int end = y % 4 == 3 ? mw / 2 : mw;
            for (int x = (y * 5) % 11; x < end; x += step) {
                positions.push_back({x, y});
            }
        }
        const int n = static_cast<int>(positions.size());
        for (tremova::VectorLevel level : Levels()) {
            LevelCap cap(level);
            for (int method : {-4, 5, -5}) {
                SCOPED_TRACE(Name(level) + " " + shape.what + " method " + std::to_string(method));
                const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
                tremova::ExactSumBounds bounds(image.Rec(), scorer, method);
                ASSERT_TRUE(bounds.Usable());
                std::vector<float> aloneLo(positions.size()), aloneHi(positions.size());
                for (int i = 0; i < n; ++i) {
                    bounds.Bound(&positions[i], 1, &aloneLo[i], &aloneHi[i], nullptr);
                }
                std::vector<float> lo(positions.size()), hi(positions.size());
                bounds.Bound(positions.data(), n, lo.data(), hi.data(), nullptr);
                std::size_t off = DifferingBits(lo, aloneLo) + DifferingBits(hi, aloneHi);
                for (int i = 0; i < n; ++i) {
                    const float score = scorer.ScoreFloat(positions[i].x, positions[i].y);
                    off += !(lo[i] <= score && score <= hi[i]);
                }
                EXPECT_EQ(off, 0u) << "of " << n << " positions";
            }
        }
    }
}

}  // namespace
