// Segmented objects: the reduction level, the border rule, measures of a reduced image, the automatic threshold.
#include "SegmentObjects.h"
#include "ZkImageCv.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {

struct Image {
    explicit Image(int w, int h) : image(zkCreateImage(RIT_GRAY, w, h)) {}
    ~Image() { zkDestroyImage(image); }
    cv::Mat Mat() const { return zkiAsMat(image); }
    ZkImage image;
};

TEST(SegmentObjects, ReductionHalvesUntilBothSidesFit)
{
    EXPECT_EQ(SegReductionLevel(2448, 2048), 2);  // 1224 x 1024 is still too wide
    EXPECT_EQ(SegReductionLevel(1200, 1200), 0);
    EXPECT_EQ(SegReductionLevel(1201, 10), 1);
}

TEST(SegmentObjects, RegionsSpanningTheImageAreDropped)
{
    struct Case { int left, right; bool kept; };
    for (const Case& c : {Case{1, 98, true}, Case{0, 98, false}, Case{1, 99, false}}) {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right);
        Image frame(100, 60);
        cv::rectangle(frame.Mat(), cv::Point(c.left, 20), cv::Point(c.right, 30), cv::Scalar(255), cv::FILLED);
        const SegResult r = SegmentObjects(frame.image, SegMethod::Simple, 128, 0, 9);
        ASSERT_EQ(r.objects.size(), c.kept ? 1u : 0u);
    }
    Image small(100, 60);
    cv::rectangle(small.Mat(), cv::Point(10, 10), cv::Point(13, 13), cv::Scalar(255), cv::FILLED);  // 16 pixels
    EXPECT_TRUE(SegmentObjects(small.image, SegMethod::Simple, 128, 0, 17).objects.empty());
    EXPECT_EQ(SegmentObjects(small.image, SegMethod::Simple, 128, 0, 16).objects.size(), 1u);
}

TEST(SegmentObjects, ReducedImageKeepsTheGreyAndCountsReducedPixels)
{
    Image frame(2448, 2048);
    cv::rectangle(frame.Mat(), cv::Rect(800, 600, 1000, 800), cv::Scalar(100), cv::FILLED);
    const SegResult r = SegmentObjects(frame.image, SegMethod::Simple, 50, 0, 25);
    EXPECT_EQ(r.level, 2);
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_NEAR(r.objects[0].greyMean, 100.0, 1.5);
    EXPECT_NEAR(r.objects[0].area * 16.0, 1000.0 * 800.0, 0.02 * 800000);
    EXPECT_NEAR(r.objects[0].box.cx * 4, 1300, 4);
}

TEST(SegmentObjects, AutomaticThresholdFallsBetweenTwoModes)
{
    std::vector<double> histogram(256, 0.0);
    for (int i = 0; i < 256; ++i)
        histogram[std::size_t(i)] = 1000 * std::exp(-(i - 50) * (i - 50) / 200.0) + 500 * std::exp(-(i - 180) * (i - 180) / 300.0);
    const int t = MinimumErrorThreshold(histogram);
    EXPECT_GT(t, 80);
    EXPECT_LT(t, 150);
    EXPECT_EQ(MinimumErrorThreshold(std::vector<double>(256, 0.0)), -1);
}

}  // namespace
