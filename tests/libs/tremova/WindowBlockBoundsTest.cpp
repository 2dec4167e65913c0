// The block bounds of the cross-correlation scores against the scorer's own scores, at every vector level.
#include "WindowBlockBounds.h"

#include "MatchScorer.h"
#include "TestImages.h"
#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tremova_test;
using tremova::MatchScorer;
using tremova::WindowBlockBounds;

namespace {

// Every window's bound at least its score, row by row, whole rows and a part of a row.
void ExpectEveryScoreBounded(const TestImage& image, const TestImage& templ, int method, const std::string& what)
{
    const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
    const int mw = image.Width() - templ.Width() + 1;
    const int mh = image.Height() - templ.Height() + 1;
    for (tremova::VectorLevel level : Levels()) {
        const LevelCap cap(level);
        SCOPED_TRACE(what + " method " + std::to_string(method) + " " + Name(level));
        WindowBlockBounds bounds(image.Rec(), templ.Rec(), scorer, method);
        if (!bounds.Usable()) {
            // Only where the normalised scores are all alike: a constant template's -5, a black one's -4.
            EXPECT_TRUE(method < 0 && scorer.TemplateSquares() == 0.0f);
            continue;
        }
        std::vector<float> upper(static_cast<std::size_t>(mw));
        for (int y = 0; y < mh; ++y) {
            const int x0 = y % 3 == 2 ? mw / 3 : 0;  // some rows from a cell past their first
            const int n = mw - x0;
            const float top = bounds.Row(y, x0, n, upper.data());
            float most = -INFINITY;
            for (int k = 0; k < n; ++k) {
                const float score = scorer.Score<float>(x0 + k, y);
                ASSERT_GE(upper[static_cast<std::size_t>(k)], score) << "cell " << x0 + k << ", " << y;
                most = std::max(most, upper[static_cast<std::size_t>(k)]);
            }
            EXPECT_EQ(top, most) << "row " << y;
        }
    }
}

}  // namespace

// Blocks of even and odd sides, of one pixel row or column, past 256 pixels (whose spreads are taken in double
// lanes); flat, random and smooth images; bright ones whose sums pass 2^24; templates cut from the image and not.
TEST(WindowBlockBounds, BoundEveryScoreAtEveryLevel)
{
    struct Case {
        const char* what;
        int imageWidth, imageHeight, templWidth, templHeight;
    };
    for (const Case c : {Case{"one pixel", 23, 9, 1, 1}, Case{"one row", 40, 12, 9, 1}, Case{"one column", 19, 30, 1, 7},
                         Case{"odd", 45, 27, 7, 5}, Case{"256-pixel blocks", 70, 45, 32, 32},
                         Case{"wider blocks", 71, 44, 34, 32}, Case{"large", 90, 60, 44, 40},
                         Case{"64 x 64", 80, 70, 64, 64}}) {
        // The last image is flat at 253, whose walks of 4096 equal products end 4.6e-5 above their exact sum.
        for (int kind = 0; kind < 5; ++kind) {
            TestImage image = kind == 0 ? RandomImage(c.imageWidth, c.imageHeight, 3)
                              : kind == 1 ? SmoothScene(c.imageWidth, c.imageHeight, 5, 3, 0, 255)
                              : kind == 2 ? RandomImage(c.imageWidth, c.imageHeight, 7, 230, 255)
                              : kind == 3 ? RandomImage(c.imageWidth, c.imageHeight, 9, 90, 90)
                                          : RandomImage(c.imageWidth, c.imageHeight, 9, 253, 253);
            if (kind == 3) {
                image.At(c.imageWidth / 2, c.imageHeight / 2) = 91;  // one window but flat ones
            }
            const TestImage cut = Crop(image, std::min(c.imageWidth / 3, c.imageWidth - c.templWidth),
                                       std::min(c.imageHeight / 4, c.imageHeight - c.templHeight), c.templWidth, c.templHeight);
            const TestImage other = RandomImage(c.templWidth, c.templHeight, 11, kind == 2 ? 200 : 0, 255);
            for (int method : {4, 5, -4, -5}) {
                ExpectEveryScoreBounded(image, cut, method, std::string(c.what) + " cut, image " + std::to_string(kind));
                ExpectEveryScoreBounded(image, other, method, std::string(c.what) + " other, image " + std::to_string(kind));
            }
        }
    }
}

// Where the template matches, a smooth image's bounds lie close to the best score: what lets a search leave
// nearly every other cell unscored.
TEST(WindowBlockBounds, LieCloseToThePlantsScoreOnSmoothImages)
{
    const TestImage image = SmoothScene(120, 90, 13, 4, 0, 255);
    const TestImage templ = Crop(image, 50, 30, 32, 32);
    for (int method : {-4, -5}) {
        const MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, method);
        WindowBlockBounds bounds(image.Rec(), templ.Rec(), scorer, method);
        ASSERT_TRUE(bounds.Usable());
        std::vector<float> upper(1);
        for (int y = 0; y <= 30; ++y) {
            bounds.Row(y, 50, 1, upper.data());
        }
        EXPECT_LE(upper[0], scorer.Score<float>(50, 30) + 1e-3f) << "method " << method;
    }
}

TEST(WindowBlockBounds, TakeOnlyWholeTemplatesOfTheCrossCorrelationsUpTo64PixelsASide)
{
    const TestImage image = RandomImage(30, 20, 1);
    const TestImage templ = Crop(image, 3, 4, 8, 6);
    TestImage mask(8, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            mask.At(x, y) = static_cast<std::uint8_t>(x == 0 ? 0 : 255);
        }
    }
    const ZkImageData maskRec = mask.Rec();
    EXPECT_FALSE(WindowBlockBounds(image.Rec(), templ.Rec(), MatchScorer(image.Rec(), templ.Rec(), &maskRec, -4), -4).Usable());
    for (int method : {3, -3}) {
        EXPECT_FALSE(WindowBlockBounds(image.Rec(), templ.Rec(), MatchScorer(image.Rec(), templ.Rec(), nullptr, method), method).Usable());
    }
    // Past 64 pixels a side the quarters bound too loosely to pay.
    const TestImage wide = RandomImage(70, 20, 2);
    const TestImage wideTempl = Crop(wide, 1, 1, 65, 8);
    EXPECT_FALSE(WindowBlockBounds(wide.Rec(), wideTempl.Rec(), MatchScorer(wide.Rec(), wideTempl.Rec(), nullptr, -4), -4).Usable());
    const TestImage flat(8, 6);  // every -4 and -5 score is -1 or 0: nothing to bound
    EXPECT_FALSE(WindowBlockBounds(image.Rec(), flat.Rec(), MatchScorer(image.Rec(), flat.Rec(), nullptr, -4), -4).Usable());
    EXPECT_FALSE(WindowBlockBounds(image.Rec(), flat.Rec(), MatchScorer(image.Rec(), flat.Rec(), nullptr, -5), -5).Usable());
}
