// Full score maps against OpenCV's matchTemplate for the methods the two share.
#include "MatchScorer.h"
#include "TestImages.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

using namespace tremova_test;

namespace {

cv::Mat AsMat(const TestImage& image)
{
    cv::Mat mat(image.Height(), image.Width(), CV_8UC1);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            mat.at<std::uint8_t>(y, x) = image.At(x, y);
        }
    }
    return mat;
}

TEST(MatchScorerOracle, ScoreMapsAgreeWithOpenCv)
{
    // Noise everywhere keeps every window away from a flat or black one, where the two differ by design.
    const TestImage image = RandomImage(61, 47, 21, 20, 235);
    TestImage templ = Crop(image, 30, 12, 13, 11);
    for (int x = 0; x < 13; ++x) {
        templ.At(x, 5) = static_cast<std::uint8_t>(255 - templ.At(x, 5));
    }
    const struct {
        int method;
        int cvMethod;
    } pairs[] = {{3, cv::TM_SQDIFF},       {-3, cv::TM_SQDIFF_NORMED}, {4, cv::TM_CCORR},
                 {-4, cv::TM_CCORR_NORMED}, {5, cv::TM_CCOEFF},         {-5, cv::TM_CCOEFF_NORMED}};
    for (const auto& pair : pairs) {
        cv::Mat map;
        cv::matchTemplate(AsMat(image), AsMat(templ), map, pair.cvMethod);
        ASSERT_EQ(map.cols, image.Width() - templ.Width() + 1);
        ASSERT_EQ(map.rows, image.Height() - templ.Height() + 1);
        double largest = 0.0;
        cv::minMaxLoc(cv::abs(map), nullptr, &largest);
        // OpenCV correlates in float through the DFT, so its error scales with the map's largest value.
        const double tolerance = pair.method < 0 ? 1e-4 : 1e-5 * largest;
        const tremova::MatchScorer scorer(image.Rec(), templ.Rec(), nullptr, pair.method);
        int off = 0;
        for (int y = 0; y < map.rows; ++y) {
            for (int x = 0; x < map.cols; ++x) {
                off += std::abs(scorer.ScoreFloat(x, y) - map.at<float>(y, x)) > tolerance;
            }
        }
        EXPECT_EQ(off, 0) << "method " << pair.method << ": cells off by more than " << tolerance;
    }
}

}  // namespace
