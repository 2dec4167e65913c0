// The image-sized blocks a thread keeps from one search for the next: a search over blocks holding another
// search's leftovers gives the results it gives over fresh ones.
#include "LargeBuffer.h"
#include "MatchScorer.h"
#include "MatrixSearch.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace tremova_test;

namespace {

constexpr std::size_t kBlock = std::size_t{2} << 20;

// Overwrites every block the thread keeps (of up to 64 MiB) with the byte `pattern`; returns how many there
// were.
int PoisonKeptBlocks(int pattern)
{
    std::vector<std::pair<void*, std::size_t>> taken;
    for (std::size_t bytes = kBlock; bytes <= 32 * kBlock; bytes += kBlock) {
        while (void* block = tremova::TakeKeptLargeBlock(bytes)) {
            std::memset(block, pattern, bytes);
            taken.push_back({block, bytes});
        }
    }
    for (const auto& block : taken) {
        EXPECT_TRUE(tremova::KeepLargeBlock(block.first, block.second));
    }
    return static_cast<int>(taken.size());
}

TEST(KeptBlocks, SearchesOverAnotherSearchsLeftoversGiveTheSameResults)
{
    // A matrix of some 530 thousand cells, whose values take a kept block; smooth, so the coarse grid's
    // floods reach the plant.
    TestImage image = RandomImage(800, 780, 31, 0, 20);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            image.At(x, y) = static_cast<std::uint8_t>(image.At(x, y) + 110 + 90 * std::sin(x / 37.0) * std::cos(y / 29.0));
        }
    }
    const TestImage templ = Crop(image, 517, 401, 64, 64);
    // 4 and -4: the moment planes, the exact sums and the matrix; 5 and -5 also the tiles' product chunks.
    const struct {
        int method;
        float share;  // of the plant's score: a threshold the coarse grid's floods pass
    } cases[] = {{4, 0.9999f}, {-4, 0.98f}, {5, 0.9999f}, {-5, 0.9f}};
    for (const auto& c : cases) {
        const int method = c.method;
        SCOPED_TRACE(method);
        const tremova::MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
        const float threshold = c.share * scorer.ScoreFloat(517, 401);
        MatchResult fresh[4] = {};
        const int found = tremova::MatchMatrixFloat(image.Rec(), templ.Rec(), nullptr, method, 0, 0.25f, threshold,
                                                    threshold, fresh, 4, nullptr);
        ASSERT_GE(found, 1);
        // Large leftovers, and small ones: stale sums or products of either kind would loosen or tighten bounds.
        for (int pattern : {0xA5, 0x01}) {
            SCOPED_TRACE(pattern);
            EXPECT_GE(PoisonKeptBlocks(pattern), 1);
            MatchResult reused[4] = {};
            ASSERT_EQ(tremova::MatchMatrixFloat(image.Rec(), templ.Rec(), nullptr, method, 0, 0.25f, threshold,
                                                threshold, reused, 4, nullptr),
                      found);
            EXPECT_EQ(std::memcmp(fresh, reused, sizeof fresh), 0);
        }
    }
}

}  // namespace
