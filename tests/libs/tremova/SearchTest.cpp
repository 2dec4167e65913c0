// The searches through the C interface: planted templates, the score direction of each export, edge cases.
#include "TestImages.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace tremova_test;

namespace {

// With the 21 x 17 template the planted centre is (47 + 21 / 2, 33 + 17 / 2) = (57, 41). The
// top-left exports report (47, 33) and the centre exports report (57, 41).
constexpr int kPlantX = 47;  // top-left corner of the planted template
constexpr int kPlantY = 33;

// A bright textured blob planted on dark noise, with two-level copies cut at 150.
class PlantedScene : public ::testing::Test {
protected:
    // Members initialise in declaration order, so templ must stay above image, and image above
    // binImage, because each is built from the one before.
    TestImage templ = BlobTemplate(21, 17, 3);
    TestImage image = Scene(templ);
    TestImage binImage = Binarise(image, 150);
    TestImage binTempl = Binarise(templ, 150);

    static TestImage Scene(const TestImage& templ)
    {
        // A 120 x 90 scene, so the 21 x 17 template has 100 x 74 top-left positions.
        TestImage image = RandomImage(120, 90, 4, 10, 30);
        Plant(image, templ, kPlantX, kPlantY);
        return image;
    }
    // Methods 1 and -1 get the two-level copies. The bad-call cases show that they reject gray
    // images, while the difference methods reject two-level ones.
    ZkImage Image(int method) const { return method == 1 || method == -1 ? binImage.Get() : image.Get(); }
    ZkImage Templ(int method) const { return method == 1 || method == -1 ? binTempl.Get() : templ.Get(); }
    int CentreX() const { return kPlantX + templ.Width() / 2; }
    int CentreY() const { return kPlantY + templ.Height() / 2; }
    // Score at the planted position, the threshold scale of the raw higher-better methods.
    double Planted(int method) const
    {
        // zkMatchSingle takes a centre, not a corner, so this scores the exact plant at (57, 41).
        return zkMatchSingle(Image(method), CentreX(), CentreY(), Templ(method), nullptr, method);
    }
    // Thresholds: fractions of the worst score for lower-better methods, else of the planted score.
    double Threshold(int method) const
    {
        // Raw higher-better scores have no fixed top, so the threshold is half of what the exact
        // plant scores in this scene.
        if (method == 4 || method == 5) {
            return 0.5 * Planted(method);
        }
        // -4 and -5 take 0.5 as it stands; the six lower-better methods 1, 2, 3, -1, -2 and -3
        // take 0.3.
        return (method == -4 || method == -5) ? 0.5 : 0.3;
    }
};

// Each of the five methods in both signs; the helpers above pick the image kind and score scale
// from the sign and magnitude.
const int kMethods[] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5};

TEST_F(PlantedScene, EverySearchFindsThePlantedTemplateWithItsExportsScoreScale)
{
    for (int method : kMethods) {
        SCOPED_TRACE("method " + std::to_string(method));
        // same is a perfect match in zkMatchPattern's scale: the planted raw score for 4 and 5, 1
        // for -4 and -5, and 0 for every lower-better method.
        const bool raw = method == 4 || method == 5;
        const bool normalisedHigher = method == -4 || method == -5;
        const double same = raw ? Planted(method) : (normalisedHigher ? 1.0 : 0.0);

        // Two slots, yet the later call with a capacity of 2 must still return exactly one result,
        // so no second region passes in this scene.
        MatchResult r[2] = {};
        ASSERT_EQ(zkMatchPattern(Image(method), Templ(method), nullptr, method, 0, 0.25f, Threshold(method),
                                 Threshold(method), r, 1),
                  1);
        EXPECT_EQ(r[0].x, kPlantX);
        EXPECT_EQ(r[0].y, kPlantY);
        EXPECT_NEAR(r[0].score, same, 1e-5);  // lower-better scores stay raw or are divided: 0 is perfect

        // zkMatchPatternE1 reports the centre (57, 41) rather than the corner, and keeps
        // zkMatchPattern's scale except for -1, -2 and -3.
        ASSERT_EQ(zkMatchPatternE1(Image(method), nullptr, Templ(method), nullptr, method, 0, 0.25f,
                                   Threshold(method), 0.0, r, 2),
                  1);
        EXPECT_EQ(r[0].x, CentreX());
        EXPECT_EQ(r[0].y, CentreY());
        const bool flipped = method == -1 || method == -2 || method == -3;  // 1 - score / worst
        EXPECT_NEAR(r[0].score, flipped ? 1.0 : same, 1e-5);

        // This covers every lower-better method, signed or not, so 1, 2 and 3 come back as 1 here
        // although zkMatchPatternE1 left them raw.
        const bool lower = method == 1 || method == 2 || method == 3 || flipped;
        const double single = lower ? 1.0 : same;  // the single-match exports flip every lower-better score
        const auto windowThreshold = static_cast<float>(Threshold(method));
        // The search starts at (50, 45), 7 columns left of and 4 rows below the plant's centre, so
        // it has to move to reach (57, 41).
        int x = 50, y = 45;
        EXPECT_NEAR(zkMatchSingleE1(Image(method), nullptr, Templ(method), nullptr, method, &x, &y, 40, 30, 0.2f,
                                    windowThreshold),
                    single, 1e-5);
        EXPECT_EQ(x, CentreX());
        EXPECT_EQ(y, CentreY());
        // Sentinels outside the image show that zkMatchSingleE2 writes the position itself instead
        // of keeping its inputs.
        x = y = -1;
        // The bounds 30..85 and 25..60 contain the centre (57, 41).
        EXPECT_NEAR(zkMatchSingleE2(Image(method), nullptr, Templ(method), nullptr, method, 30, 25, 85, 60, 0.1f,
                                    windowThreshold, &x, &y),
                    single, 1e-5);
        EXPECT_EQ(x, CentreX());
        EXPECT_EQ(y, CentreY());
    }
}

TEST_F(PlantedScene, TemplateAsLargeAsTheImageIsScoredAtItsOnePosition)
{
    // Image and template are both 21 x 17, so there is one top-left position (0, 0), whose centre
    // is (10, 8).
    for (int method : {2, -5}) {
        for (int mode : {0, 1, 2}) {
            MatchResult r{};
            // Modes 0, 1 and 2 all reach that single position.
            ASSERT_EQ(zkMatchPattern(templ.Get(), templ.Get(), nullptr, method, mode, 0.5f, 0.5, 0.5, &r, 1), 1);
            EXPECT_EQ(r.x, 0);
            EXPECT_EQ(r.y, 0);
        }
        MatchResult r{};
        ASSERT_EQ(zkMatchPatternE1(templ.Get(), nullptr, templ.Get(), nullptr, method, 0, 0.5f, 0.5, 0.0, &r, 1), 1);
        EXPECT_EQ(r.x, 10);
        EXPECT_EQ(r.y, 8);
        int x = 0, y = 0;
        // The bounds -50..50 reach past the image on every side, yet only the one valid centre is
        // scored, and the exact match gives 1.
        EXPECT_NEAR(zkMatchSingleE2(templ.Get(), nullptr, templ.Get(), nullptr, method, -50, -50, 50, 50, 0.5f, 0.5f,
                                    &x, &y),
                    1.0, 1e-6);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 8);
    }
}

TEST_F(PlantedScene, RatioZeroStillFindsThePlant)
{
    for (int method : {2, -5}) {
        MatchResult r{};
        ASSERT_EQ(zkMatchPattern(image.Get(), templ.Get(), nullptr, method, 0, 0.0f, 0.3, 0.3, &r, 1), 1);
        EXPECT_EQ(r.x, kPlantX);
        EXPECT_EQ(r.y, kPlantY);
        ASSERT_EQ(zkMatchPatternE1(image.Get(), nullptr, templ.Get(), nullptr, method, 0, 0.0f, 0.3, 0.0, &r, 1), 1);
        EXPECT_EQ(r.x, CentreX());
        EXPECT_EQ(r.y, CentreY());
        int x = 60, y = 40;  // steps of 1: every centre of the window, no descent
        // (57, 41) lies 3 columns left of and 1 row below the start (60, 40).
        EXPECT_NEAR(zkMatchSingleE1(image.Get(), nullptr, templ.Get(), nullptr, method, &x, &y, 9, 7, 0.0f, 0.3f), 1.0,
                    1e-6);
        EXPECT_EQ(x, CentreX());
        EXPECT_EQ(y, CentreY());
    }
}

TEST_F(PlantedScene, SearchModesScanOneRowOrOneColumn)
{
    // The strip is exactly as tall as the template, so it has one row of positions, and the plant
    // lies in it at (47, 0).
    TestImage strip = Crop(image, 0, kPlantY, image.Width(), templ.Height());
    MatchResult r{};
    ASSERT_EQ(zkMatchPattern(strip.Get(), templ.Get(), nullptr, -5, 1, 0.25f, 0.5, 0.5, &r, 1), 1);
    EXPECT_EQ(r.x, kPlantX);
    EXPECT_EQ(r.y, 0);
    // Likewise the column has one column of positions, with the plant at (0, 33).
    TestImage column = Crop(image, kPlantX, 0, templ.Width(), image.Height());
    ASSERT_EQ(zkMatchPattern(column.Get(), templ.Get(), nullptr, -5, 2, 0.25f, 0.5, 0.5, &r, 1), 1);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, kPlantY);
    // Along row 0 of the full image the plant is out of reach; the best of row 0 is reported.
    ASSERT_EQ(zkMatchPattern(image.Get(), templ.Get(), nullptr, -5, 1, 0.25f, -1.0, -1.0, &r, 1), 1);
    EXPECT_EQ(r.y, 0);
}

TEST_F(PlantedScene, SearchMaskLimitsTheCentres)
{
    // The same blob with one pixel changed, planted at (10, 60). Its centre is (20, 68), and it
    // scores below the untouched plant.
    TestImage second = BlobTemplate(21, 17, 3);
    second.At(3, 3) = 200;  // a slightly worse copy
    Plant(image, second, 10, 60);
    // The mask marks columns 0..44 of rows 50..89. These hold (20, 68) but not the main centre
    // (57, 41), so only the weaker copy is eligible.
    TestImage mask(image.Width(), image.Height());
    for (int y = 50; y < 90; ++y) {
        for (int x = 0; x < 45; ++x) {
            mask.At(x, y) = 1;
        }
    }
    MatchResult r{};
    ASSERT_EQ(zkMatchPatternE1(image.Get(), mask.Get(), templ.Get(), nullptr, -5, 0, 0.25f, 0.5, 0.0, &r, 1), 1);
    EXPECT_EQ(r.x, 20);
    EXPECT_EQ(r.y, 68);
    // The start (57, 41) is itself outside the mask, and the 120 x 90 window covers the whole
    // scene, so the search must move to (20, 68).
    int x = 57, y = 41;
    EXPECT_GT(zkMatchSingleE1(image.Get(), mask.Get(), templ.Get(), nullptr, -5, &x, &y, 120, 90, 0.1f, 0.5f), 0.5);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 68);
}

// Cells that were never scored hold the worst score; they must not come back as matches, even when
// the threshold is below that worst score.
TEST_F(PlantedScene, UnscoredCellsNeverMatch)
{
    // No cell of this mask is set, so no centre is ever scored.
    const TestImage zeroMask(image.Width(), image.Height());
    // Sentinels: a search that finds nothing must leave the results untouched.
    MatchResult r{-7, -7, -7};
    // For -5 a threshold of -2.0, and for 3 a fraction of 2.0, both lie beyond the worst score.
    EXPECT_EQ(zkMatchPatternE1(image.Get(), zeroMask.Get(), templ.Get(), nullptr, -5, 0, 0.25f, -2.0, 0.0, &r, 1), 0);
    EXPECT_EQ(zkMatchPatternE1(image.Get(), zeroMask.Get(), templ.Get(), nullptr, 3, 0, 0.25f, 2.0, 0.0, &r, 1), 0);
    EXPECT_EQ(r.x, -7);
    int x = 57, y = 41;
    // The failed single search returns 0 and leaves the start position as it was.
    EXPECT_EQ(zkMatchSingleE1(image.Get(), zeroMask.Get(), templ.Get(), nullptr, 5, &x, &y, 40, 30, 0.2f, -1e9f), 0.0);
    EXPECT_EQ(x, 57);
    EXPECT_EQ(y, 41);
    // Mode 7 is none of 0, 1 and 2, so even thresholds of -1e30 and room for four results give
    // nothing.
    EXPECT_EQ(zkMatchPattern(image.Get(), templ.Get(), nullptr, 5, 7, 0.25f, -1e30, -1e30, &r, 4), 0);  // no mode
    EXPECT_EQ(r.x, -7);
}

// Two exact copies: the matrix search keeps the first in row order, the centre searches the first in
// column order.
TEST_F(PlantedScene, EqualBestScoresResolveByEachSearchsScanOrder)
{
    // A second exact copy goes at (10, 60), centre (20, 68). Row order meets (47, 33) first
    // because row 33 precedes row 60; column order meets (20, 68) first because column 20 precedes
    // 57.
    Plant(image, templ, 10, 60);
    for (int method : {2, -5}) {
        MatchResult r{};
        ASSERT_EQ(zkMatchPattern(image.Get(), templ.Get(), nullptr, method, 0, 0.0f, 0.3, 0.3, &r, 1), 1);
        EXPECT_EQ(r.x, kPlantX) << method;
        EXPECT_EQ(r.y, kPlantY);
        ASSERT_EQ(zkMatchPatternE1(image.Get(), nullptr, templ.Get(), nullptr, method, 0, 0.0f, 0.3, 0.0, &r, 1), 1);
        EXPECT_EQ(r.x, 20) << method;
        EXPECT_EQ(r.y, 68);
        int x = 0, y = 0;
        // The bounds 0..119 and 0..89 span the whole 120 x 90 scene.
        EXPECT_NEAR(zkMatchSingleE2(image.Get(), nullptr, templ.Get(), nullptr, method, 0, 0, 119, 89, 0.0f, 0.3f, &x, &y),
                    1.0, 1e-6);
        EXPECT_EQ(x, 20) << method;
        EXPECT_EQ(y, 68);
    }
}

TEST_F(PlantedScene, OnePeakPerRegionBestFirst)
{
    // The same blob with every other pixel of its middle row set to 20, planted at (80, 5). It is
    // weaker than the main plant but is still a peak of its own.
    TestImage second = BlobTemplate(21, 17, 3);
    for (int x = 0; x < 21; x += 2) {
        second.At(x, 8) = 20;
    }
    Plant(image, second, 80, 5);
    MatchResult r[3] = {};
    // Three slots but two results: one peak per region, ordered by score. Both returned scores
    // must clear the second threshold, 0.8.
    ASSERT_EQ(zkMatchPattern(image.Get(), templ.Get(), nullptr, -5, 0, 0.25f, 0.5, 0.8, r, 3), 2);
    EXPECT_EQ(r[0].x, kPlantX);
    EXPECT_EQ(r[0].y, kPlantY);
    EXPECT_EQ(r[1].x, 80);
    EXPECT_EQ(r[1].y, 5);
    EXPECT_GT(r[0].score, r[1].score);
    EXPECT_GT(r[1].score, 0.8);
}

// 625 noisy copies of the template, each its own region above the threshold, and the exact copy
// last of all in the scan: more regions than the picker keeps, and the best one must still be among them.
TEST(MatchInterface, ThePerfectMatchLabelledLastAmongManyRegionsIsReturned)
{
    // A 6 x 6 template in a 250 x 250 scene.
    const TestImage templ = RandomImage(6, 6, 31, 40, 215);
    TestImage image = RandomImage(250, 250, 32);
    std::mt19937 rng(33);
    std::uniform_int_distribution<int> noise(-25, 25);
    // This builds a 25 x 25 grid of copies, 10 pixels apart from (2, 2). Every copy but the last
    // gets noise of up to 25 either way on each pixel; the last, at (242, 242), stays exact.
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 25; ++col) {
            TestImage copy = templ;
            const bool last = row == 24 && col == 24;
            for (int y = 0; y < 6 && !last; ++y) {
                for (int x = 0; x < 6; ++x) {
                    copy.At(x, y) = static_cast<std::uint8_t>(copy.At(x, y) + noise(rng));
                }
            }
            Plant(image, copy, col * 10 + 2, row * 10 + 2);
        }
    }
    for (int method : {-5, -4, 3}) {
        SCOPED_TRACE("method " + std::to_string(method));
        // One threshold per method: 0.02 of the worst score for 3, 0.97 for -4 and 0.7 for -5.
        const double threshold = method == 3 ? 0.02 : (method == -4 ? 0.97 : 0.7);
        MatchResult r[8] = {};
        // All eight slots fill, so more than eight regions pass, yet the exact copy must still
        // come first.
        ASSERT_EQ(zkMatchPattern(image.Get(), templ.Get(), nullptr, method, 0, 0.0f, threshold, threshold, r, 8), 8);
        EXPECT_EQ(r[0].x, 242);
        EXPECT_EQ(r[0].y, 242);
        EXPECT_NEAR(r[0].score, method == 3 ? 0.0 : 1.0, 1e-6);
    }
}

// With a template mask the thresholds of -1 and -2 scale by the full w x h, the scores by the masked area.
TEST_F(PlantedScene, MaskedNormalisedDifferencesScaleThresholdAndScoreApart)
{
    // The mask keeps columns 0..9 of all 17 rows, an area of 170 against the full 357.
    TestImage mask(21, 17);
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 10; ++x) {
            mask.At(x, y) = 1;
        }
    }
    TestImage noisy = Crop(templ, 0, 0, 21, 17);
    noisy.At(2, 2) = static_cast<std::uint8_t>(noisy.At(2, 2) + 51);  // a raw SAD of 51 at the plant
    const double area = 10 * 17;
    const double full = 21 * 17;
    MatchResult r{};
    const double accept = 51.0 / (full * 255) * 1.0001;  // passes only when scaled by w x h
    ASSERT_EQ(zkMatchPattern(image.Get(), noisy.Get(), mask.Get(), -2, 0, 0.25f, 0.3, accept, &r, 1), 1);
    EXPECT_EQ(r.x, kPlantX);
    // The score divides 51 by the masked area: 51 / (170 x 255) is about 0.00118, while the
    // accepted threshold is just above 51 / (357 x 255), about 0.00056.
    EXPECT_DOUBLE_EQ(r.score, 51.0 / (area * 255));
    // 50 / (357 x 255) scales back to 50, below the 51 at the plant, so nothing passes.
    EXPECT_EQ(zkMatchPattern(image.Get(), noisy.Get(), mask.Get(), -2, 0, 0.25f, 0.3, 50.0 / (full * 255), &r, 1), 0);

    // The search-mask search scales 2 by the full area and -2 by the masked one, and needs a score
    // strictly better than the threshold: 52 / (w x h x 255) lets 51 pass for 2 only. The plant sits on
    // the grid of centres (steps of 2 from (10, 8)) so that no descent is needed to reach it.
    TestImage onGrid = RandomImage(120, 90, 4, 10, 30);
    // The plant is at (46, 32) with centre (56, 40), which lies on the grid of centres stepped by
    // 2 from (10, 8).
    Plant(onGrid, templ, 46, 32);
    const double tight = 52.0 / (full * 255);
    // For 2 the threshold scales back by the full area to 52, which the raw 51 beats.
    // zkMatchPatternE1 returns method 2's score raw.
    ASSERT_EQ(zkMatchPatternE1(onGrid.Get(), nullptr, noisy.Get(), mask.Get(), 2, 0, 0.0f, tight, 0.0, &r, 1), 1);
    EXPECT_EQ(r.x, 56);
    EXPECT_EQ(r.y, 40);
    EXPECT_EQ(r.score, 51.0);
    // For -2 the score is 51 / (170 x 255), about 0.00118, which is worse than the threshold of
    // about 0.00057.
    EXPECT_EQ(zkMatchPatternE1(onGrid.Get(), nullptr, noisy.Get(), mask.Get(), -2, 0, 0.0f, tight, 0.0, &r, 1), 0);
    // Scaled by the masked area, 52 / (170 x 255) lets 51 pass, and the score comes back flipped.
    ASSERT_EQ(zkMatchPatternE1(onGrid.Get(), nullptr, noisy.Get(), mask.Get(), -2, 0, 0.0f, 52.0 / (area * 255), 0.0,
                               &r, 1),
              1);
    EXPECT_DOUBLE_EQ(r.score, 1.0 - 51.0 / (area * 255));
}

TEST_F(PlantedScene, TemplateLargerThanTheImage)
{
    // The template is 130 columns wide against the scene's 120.
    const TestImage big(130, 20);
    const TestImage bigBin(130, 20, RIT_BIN);
    MatchResult r{};
    for (int method : {1, -1, 2, -2}) {
        ZkImage t = (method == 1 || method == -1) ? bigBin.Get() : big.Get();
        // For 1, -1, 2 and -2 zkMatchPattern returns -1, while the other methods give 0 results
        // instead.
        EXPECT_EQ(zkMatchPattern(Image(method), t, nullptr, method, 0, 0.5f, 0.5, 0.5, &r, 1), -1) << method;
    }
    for (int method : {3, -3, 4, -4, 5, -5}) {
        EXPECT_EQ(zkMatchPattern(image.Get(), big.Get(), nullptr, method, 0, 0.5f, 0.5, 0.5, &r, 1), 0) << method;
    }
    for (int method : kMethods) {
        ZkImage t = (method == 1 || method == -1) ? bigBin.Get() : big.Get();
        // zkMatchPatternE1 returns -1 for every method, and zkMatchSingleE1 returns 0.
        EXPECT_EQ(zkMatchPatternE1(Image(method), nullptr, t, nullptr, method, 0, 0.5f, 0.5, 0.0, &r, 1), -1) << method;
        int x = 5, y = 5;
        EXPECT_EQ(zkMatchSingleE1(Image(method), nullptr, t, nullptr, method, &x, &y, 10, 10, 0.5f, 0.5f), 0.0);
    }
}

TEST_F(PlantedScene, SingleScoreOutsideTheImageIsTheWorstScore)
{
    TestImage mask(21, 17);
    for (int x = 0; x < 21; ++x) {
        mask.At(x, 0) = 1;  // A = 21
    }
    // These are worst scores for the 357 cells of a 21 x 17 template. Each cell adds 65025 for 3,
    // 255 for 2 and 1 for 1, and with a mask only its 21 cells count. Higher-better methods give 0
    // and the normalised lower-better ones give 1.
    const struct {
        int method;
        ZkImage mask;
        double expected;
    } cases[] = {
        {3, nullptr, 357 * 65025.0}, {3, mask.Get(), 21 * 65025.0}, {2, nullptr, 357 * 255.0}, {1, nullptr, 357.0},
        {4, nullptr, 0.0},           {5, nullptr, 0.0},             {-4, nullptr, 0.0},        {-5, nullptr, 0.0},
        {-1, nullptr, 1.0},          {-2, nullptr, 1.0},            {-3, mask.Get(), 1.0},
    };
    for (const auto& c : cases) {
        // (9, 40): the template's left edge would be at column -1.
        EXPECT_EQ(zkMatchSingle(Image(c.method), 9, 40, Templ(c.method), c.mask, c.method), c.expected) << c.method;
        // A centre y of 82 puts the top at 74 and the last template row at 90, one past the
        // scene's last row, 89.
        EXPECT_EQ(zkMatchSingle(Image(c.method), 57, 90 - 8, Templ(c.method), c.mask, c.method), c.expected)
            << c.method;
    }
    // The last centre that keeps the template inside still scores.
    EXPECT_LT(zkMatchSingle(image.Get(), 10, 90 - 9, templ.Get(), nullptr, 3), 357 * 65025.0);
}

TEST_F(PlantedScene, SingleMatchExportsTreatPlainAndNormalisedSquaredDifferencesAlike)
{
    // One pixel raised by 30 gives a squared difference of 900 against a worst of 357 x 65025.
    TestImage noisy = Crop(templ, 0, 0, 21, 17);
    noisy.At(4, 4) = static_cast<std::uint8_t>(noisy.At(4, 4) + 30);
    const double expected = 1.0 - 900.0 / (357 * 65025.0);
    for (int method : {3, -3}) {
        int x = 0, y = 0;
        EXPECT_NEAR(zkMatchSingleE2(image.Get(), nullptr, noisy.Get(), nullptr, method, 40, 30, 70, 50, 0.2f, 0.3f, &x, &y),
                    expected, 1e-9);
        EXPECT_EQ(x, CentreX());
    }
    // zkMatchSingle keeps -3 unflipped: 900 divided by the worst score.
    EXPECT_NEAR(zkMatchSingle(image.Get(), CentreX(), CentreY(), noisy.Get(), nullptr, -3), 900.0 / (357 * 65025.0), 1e-12);
}

// Above about 181 x 181 the worst squared difference w x h x 65025 no longer fits an int.
TEST(MatchInterface, LargeTemplatesScaleThresholdsWithoutOverflow)
{
    // 200 x 190 = 38000 cells, whose worst squared difference of 38000 x 65025 = 2,470,950,000
    // exceeds the int maximum of 2,147,483,647.
    const TestImage templ = BlobTemplate(200, 190, 8);
    TestImage image = RandomImage(260, 230, 9, 10, 30);
    Plant(image, templ, 37, 21);
    for (int method : {3, -3, 2, -2}) {
        MatchResult r{};
        const double threshold = (method == 2 || method == -2) ? 0.05 : 0.01;  // fractions of the worst score
        ASSERT_EQ(zkMatchPattern(image.Get(), templ.Get(), nullptr, method, 0, 0.1f, threshold, threshold, &r, 1), 1)
            << method;
        EXPECT_EQ(r.x, 37) << method;
        EXPECT_EQ(r.y, 21) << method;
        EXPECT_EQ(r.score, 0.0);
    }
    // The plant's centre is (37 + 100, 21 + 95) = (137, 116), 3 columns left of and 6 rows above
    // the start.
    int x = 140, y = 110;
    EXPECT_EQ(zkMatchSingleE1(image.Get(), nullptr, templ.Get(), nullptr, 3, &x, &y, 20, 20, 0.2f, 0.05f), 1.0);
    EXPECT_EQ(x, 137);
    EXPECT_EQ(y, 116);
}

TEST(MatchInterface, WorstScores)
{
    const TestImage zeros(3, 3);
    // A 4 x 2 mask with three cells set to 9. Paired with a 9 x 9 size it still counts 3 cells, so
    // only its set cells decide the area.
    TestImage mask(4, 2);
    mask.At(0, 0) = mask.At(3, 1) = mask.At(2, 0) = 9;
    // 3 x 3 gives 9 x 255 = 2295 for 2. An empty mask or a zero width still counts as one cell
    // (255, 65025 and 1). -3 matches 3, and higher-better methods, -1, -2 and the unknown 11 give
    // 0.
    const struct {
        int w, h;
        ZkImage mask;
        int method;
        double expected;
    } cases[] = {
        {3, 3, nullptr, 2, 2295.0}, {3, 3, zeros.Get(), 2, 255.0}, {3, 3, nullptr, 5, 0.0},
        {3, 3, nullptr, 1, 9.0},    {0, 3, nullptr, 1, 1.0},       {3, 3, zeros.Get(), 3, 65025.0},
        {9, 9, mask.Get(), 3, 3 * 65025.0}, {9, 9, mask.Get(), -3, 3 * 65025.0}, {3, 3, nullptr, -1, 0.0},
        {3, 3, nullptr, -2, 0.0},   {3, 3, nullptr, 4, 0.0},       {3, 3, nullptr, 11, 0.0},
        {200, 200, nullptr, 3, 40000 * 65025.0},  // beyond the int range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zkCalcMinScore(c.w, c.h, c.mask, c.method), c.expected) << c.w << "x" << c.h << " method " << c.method;
    }
}

TEST_F(PlantedScene, BadCallsReturnZeroAndWriteNothing)
{
    // The wrong sizes are 5 x 5 against the 21 x 17 template and 119 x 90 against the 120 x 90
    // scene.
    const TestImage smallMask(5, 5);
    const TestImage wrongSceneMask(119, 90);
    // Rows shorter than the width, and a record without pixels, are both built from the scene's
    // own record.
    ZkImageData broken = image.Rec();
    broken.widthStep = broken.width - 1;
    ZkImageData noData = image.Rec();
    noData.imageData = nullptr;
    // Sentinels that no failing call may overwrite.
    MatchResult r{-7, -7, -7};
    int x = 3, y = 4;
    const struct {
        const char* what;
        ZkImage image;
        ZkImage templ;
        ZkImage mask;
        ZkImage sceneMask;
        int method;
        MatchResult* results;
        int capacity;
        int* x;
    } cases[] = {
        {"null image", nullptr, templ.Get(), nullptr, nullptr, 2, &r, 1, &x},
        {"null template", image.Get(), nullptr, nullptr, nullptr, 2, &r, 1, &x},
        {"short rows", &broken, templ.Get(), nullptr, nullptr, 2, &r, 1, &x},
        {"no pixels", &noData, templ.Get(), nullptr, nullptr, 2, &r, 1, &x},
        {"template mask of another size", image.Get(), templ.Get(), smallMask.Get(), nullptr, 2, &r, 1, &x},
        {"search mask of another size", image.Get(), templ.Get(), nullptr, wrongSceneMask.Get(), 2, &r, 1, &x},
        {"gray images for XOR", image.Get(), templ.Get(), nullptr, nullptr, 1, &r, 1, &x},
        {"two-level images for differences", binImage.Get(), binTempl.Get(), nullptr, nullptr, 2, &r, 1, &x},
        {"unknown method 0", image.Get(), templ.Get(), nullptr, nullptr, 0, &r, 1, &x},
        {"unknown method 6", image.Get(), templ.Get(), nullptr, nullptr, 6, &r, 1, &x},
        {"no results", image.Get(), templ.Get(), nullptr, nullptr, 2, nullptr, 1, nullptr},
        {"no capacity", image.Get(), templ.Get(), nullptr, nullptr, 2, &r, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // zkMatchPattern takes no search mask, so it skips those cases.
        if (!c.sceneMask) {
            EXPECT_EQ(zkMatchPattern(c.image, c.templ, c.mask, c.method, 0, 0.25f, 1.0, 1.0, c.results, c.capacity), 0);
        }
        EXPECT_EQ(zkMatchPatternE1(c.image, c.sceneMask, c.templ, c.mask, c.method, 0, 0.25f, 1.0, 0.0, c.results,
                                   c.capacity),
                  0);
        // zkMatchSingle takes no result array, so the cases that lack only results or capacity
        // would be valid calls for it.
        if (c.results && c.capacity > 0 && !c.sceneMask) {
            EXPECT_EQ(zkMatchSingle(c.image, 57, 41, c.templ, c.mask, c.method), 0.0);
        }
        // In the no-results and no-capacity cases the x pointer is null, and zkMatchSingleE2 below
        // gets a null y, so each single search has a missing output.
        EXPECT_EQ(zkMatchSingleE1(c.image, c.sceneMask, c.templ, c.mask, c.method, c.x, &y, 40, 30, 0.2f, 1.0f), 0.0);
        EXPECT_EQ(zkMatchSingleE2(c.image, c.sceneMask, c.templ, c.mask, c.method, 0, 0, 119, 89, 0.2f, 1.0f, &x, c.x ? &y : nullptr), 0.0);
        EXPECT_EQ(r.x, -7);
        EXPECT_EQ(x, 3);
        EXPECT_EQ(y, 4);
    }
    // A mask without pixels also makes the worst score 0.
    EXPECT_EQ(zkCalcMinScore(3, 3, &noData, 2), 0.0);
}

}  // namespace
