// The walk of pixel products by binades gives the plain walk's float bit for bit: sums past 2^24 up to 2^32,
// terms that fall halfway between two steps, runs off the piece width, gaps between runs. Its bounds against a
// threshold hold that float and fall on one side.
#include "CrossAllowance.h"
#include "ProductWalk.h"
#include "ScoreTerms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using tremova::ProductWalk;
using tremova::TemplateRun;

namespace {

struct WalkCase {
    std::string what;
    std::vector<std::uint8_t> templ;   // the pixels that take part, in walk order
    std::vector<unsigned char> image;  // the window's pixels, runs at their offsets
    std::vector<TemplateRun> runs;
};

float PlainWalk(const WalkCase& c)
{
    float sum = 0.0f;
    for (const TemplateRun& run : c.runs) {
        for (int k = 0; k < run.length; ++k) {
            sum += static_cast<float>(static_cast<std::uint32_t>(c.templ[run.templateStart + k]) *
                                      c.image[static_cast<std::size_t>(run.imageOffset + k)]);
        }
    }
    return sum;
}

// Rows of `length` pixels `gap` apart in the image; value(k) gives the k-th template and image bytes.
template <typename Value>
WalkCase Rows(const std::string& what, int rows, int length, int gap, Value value)
{
    WalkCase c{what, {}, std::vector<unsigned char>(static_cast<std::size_t>(rows) * (length + gap)), {}};
    for (int r = 0; r < rows; ++r) {
        c.runs.push_back({static_cast<std::ptrdiff_t>(r) * (length + gap), r * length, length});
        for (int k = 0; k < length; ++k) {
            const auto [t, i] = value(r * length + k);
            c.templ.push_back(t);
            c.image[static_cast<std::size_t>(r) * (length + gap) + k] = i;
        }
    }
    return c;
}

std::vector<WalkCase> Cases()
{
    std::mt19937 random(7);
    const auto any = [&](int) { return std::pair<std::uint8_t, unsigned char>(random() & 255, random() & 255); };
    const auto bright = [&](int) { return std::pair<std::uint8_t, unsigned char>(200 + random() % 56, 200 + random() % 56); };
    // Odd products only: with a step of 2 every term is a tie.
    const auto odd = [&](int) { return std::pair<std::uint8_t, unsigned char>(1 + 2 * (random() % 128), 1 + 2 * (random() % 128)); };
    // Products a multiple of 8 plus 4 or plus 12: halfway for steps of 8, and of 16 after many terms.
    const auto halves = [&](int k) { return std::pair<std::uint8_t, unsigned char>(k % 2 ? 4 : 12, 1 + 2 * (random() % 120)); };
    const auto full = [](int) { return std::pair<std::uint8_t, unsigned char>(255, 255); };
    const auto dark = [&](int) { return std::pair<std::uint8_t, unsigned char>(random() % 8, random() % 8); };
    std::vector<WalkCase> cases;
    cases.push_back(Rows("random 128 x 128", 128, 128, 5, any));
    cases.push_back(Rows("bright 128 x 128", 128, 128, 0, bright));
    cases.push_back(Rows("all 255, 256 x 256: sums up to 2^32", 256, 256, 3, full));
    cases.push_back(Rows("odd products, every term a tie", 100, 100, 1, odd));
    cases.push_back(Rows("halfway at larger steps", 160, 97, 2, halves));
    cases.push_back(Rows("runs off the piece width", 131, 37, 9, bright));
    // Runs of three whole pieces and a short one: the top pieces' bounds are checked a few pieces at a time,
    // across the runs' ends.
    cases.push_back(Rows("runs of three pieces and eight terms", 70, 200, 3, bright));
    // Runs a byte short of two whole pieces, bright bytes between them: a piece that took one byte past its run
    // would add it.
    WalkCase short63 = Rows("runs a byte short of two whole pieces", 60, 127, 4, bright);
    for (std::size_t r = 0; r < short63.runs.size(); ++r) {
        for (int g = 0; g < 4; ++g) {
            short63.image[r * 131 + 127 + g] = 250;
        }
    }
    cases.push_back(short63);
    cases.push_back(Rows("one run of 65536", 1, 65536, 0, any));
    cases.push_back(Rows("dark: stays below 2^24", 64, 64, 0, dark));
    cases.push_back(Rows("a single pixel", 1, 1, 0, full));
    cases.push_back(Rows("more short runs than a thousand pieces", 1500, 3, 1, bright));
    // Runs of varied lengths, as a mask leaves them.
    WalkCase masked = Rows("masked runs", 90, 120, 8, bright);
    for (std::size_t r = 0; r < masked.runs.size(); ++r) {
        masked.runs[r].length = static_cast<int>(1 + (r * 53) % 120);
    }
    cases.push_back(masked);
    // Walks whose roundings all go one way, just past 2^24 where a step is 2: after 259 terms of 65025, terms of
    // 1 are ties the sum keeps (it loses every one), terms of 3 round up by one each.
    const auto lead = [](int k, std::uint8_t tail, unsigned char tailImage) {
        return k < 259 ? std::pair<std::uint8_t, unsigned char>(255, 255)
                       : std::pair<std::uint8_t, unsigned char>(tail, tailImage);
    };
    cases.push_back(Rows("ties all lost", 128, 128, 0, [&](int k) { return lead(k, 1, 1); }));
    cases.push_back(Rows("every term rounding up", 128, 128, 0, [&](int k) { return lead(k, 1, 3); }));
    return cases;
}

std::int64_t ExactSum(const WalkCase& c)
{
    std::int64_t sum = 0;
    for (const TemplateRun& run : c.runs) {
        for (int k = 0; k < run.length; ++k) {
            sum += static_cast<std::int64_t>(c.templ[run.templateStart + k]) * c.image[static_cast<std::size_t>(run.imageOffset + k)];
        }
    }
    return sum;
}

std::uint32_t Bits(float f)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(ProductWalkTest, GivesThePlainWalksFloat)
{
    if (!ProductWalk::Usable()) {
        GTEST_SKIP() << "the processor lacks the piece sums' instructions";
    }
    for (const WalkCase& c : Cases()) {
        const float expected = PlainWalk(c);
        const float got = ProductWalk::Sum(c.templ.data(), c.image.data(), c.runs.data(), static_cast<int>(c.runs.size()));
        EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof got)) << c.what << ": " << expected << " vs " << got;
    }
}

// Thresholds at the float and its neighbours, spread between it and the exact sum and past both, and far off:
// the bounds hold the float, lie on one side, and are the float itself where they meet.
TEST(ProductWalkTest, BoundsHoldTheFloatOnOneSideOfAnyThreshold)
{
    if (!ProductWalk::Bounds()) {
        GTEST_SKIP() << "the processor lacks the piece sums' instructions";
    }
    for (const WalkCase& c : Cases()) {
        const float walk = PlainWalk(c);
        const double exact = static_cast<double>(ExactSum(c));
        std::vector<std::int8_t> shifted;
        for (std::uint8_t t : c.templ) {
            shifted.push_back(static_cast<std::int8_t>(static_cast<int>(t) - 128));
        }
        int count = 0;
        for (const TemplateRun& run : c.runs) {
            count += run.length;
        }
        const double walkUp = tremova::CrossAllowance(count, tremova::Gamma(count - 1.0), 0.0f).walkUp;
        // Infinite thresholds too: every bound lies on one side of them.
        std::vector<float> thresholds = {walk, 0.0f, walk * 0.5f, walk * 2.0f + 1.0f, INFINITY, -INFINITY};
        float below = walk;
        float above = walk;
        for (int step = 0; step < 3; ++step) {
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1e30f);
            thresholds.push_back(below);
            thresholds.push_back(above);
        }
        for (double f : {-0.5, 0.0, 0.25, 0.5, 0.75, 1.0, 1.5, 3.0}) {
            thresholds.push_back(static_cast<float>(exact + (static_cast<double>(walk) - exact) * f));
        }
        // Across the roundings' allowance, some N 2^-25 of the sum: bounds from the last pieces settle the far
        // ones, the walk the near ones.
        for (double f : {1.0 / 256, 1.0 / 64, 1.0 / 16, 1.0 / 4, 1.0}) {
            const double band = exact * static_cast<double>(count) * 0x1p-25 * f;
            thresholds.push_back(static_cast<float>(exact - band));
            thresholds.push_back(static_cast<float>(exact + band));
        }
        for (float threshold : thresholds) {
            float lo = 0.0f;
            float hi = 0.0f;
            ProductWalk::Bound(c.templ.data(), shifted.data(), c.image.data(), c.runs.data(),
                               static_cast<int>(c.runs.size()), threshold, walkUp, &lo, &hi);
            SCOPED_TRACE(c.what + ", threshold " + std::to_string(threshold));
            EXPECT_LE(lo, walk);
            EXPECT_GE(hi, walk);
            EXPECT_TRUE(lo >= threshold || hi < threshold) << lo << " .. " << hi;
            if (lo == hi) {
                EXPECT_EQ(Bits(lo), Bits(walk));
            }
        }
    }
}

}  // namespace
