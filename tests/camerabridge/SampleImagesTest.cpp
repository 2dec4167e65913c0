// The shipped default image folder: it opens as one colour camera format and its barcode is real.
#include "ZcbCameraPtr.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <zbar.h>

#include <set>
#include <string>

namespace {

// SAMPLE_FOLDER is a macro supplied by the build.
std::string SampleFolder() { return SAMPLE_FOLDER; }

}  // namespace

TEST(SampleImages, DefaultFolderCyclesThroughSixColourFrames)
{
    // The path:: prefix points Mockgrab at an image folder instead of a device.
    ZcbCameraPtr camera = ZcbCreateCamera("cameras\\Mockgrab", ("path::" + SampleFolder()).c_str(), -1);
    ASSERT_TRUE(camera) << ZcbLastError().text;
    ASSERT_EQ(zcbOpen(camera.get(), 0, nullptr), 1);
    EXPECT_EQ(zcbGetWidth(camera.get()), 640);
    EXPECT_EQ(zcbGetHeight(camera.get()), 480);
    int depth = 0;
    ASSERT_EQ(zcbGetParam(camera.get(), "PixelDepth", &depth), 1);
    EXPECT_EQ(depth, 24);
    std::set<std::string> seen;
    ZkImage image = zkCreateImage(RIT_RGB, 640, 480);
    // The resolution text at -1 differs for each capture. Six distinct texts after six captures
    // means no image repeats within the first six.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(zcbCapture(camera.get(), image), 1);
        seen.insert(ZcbResolutionText(camera.get(), -1));
    }
    zkDestroyImage(image);
    EXPECT_EQ(seen.size(), 6u);
}

TEST(SampleImages, LabelCarriesADecodableCode128)
{
    cv::Mat grey = cv::imread(SampleFolder() + "/03_label_code128.png", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(grey.empty());
    zbar::ImageScanner scanner;
    // All symbologies are switched off and only Code 128 is switched back on, so a hit cannot come
    // from another barcode type.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_CODE128, zbar::ZBAR_CFG_ENABLE, 1);
    // Y800 is one 8-bit grey plane, so total() equals the byte count of a grayscale Mat.
    zbar::Image frame(grey.cols, grey.rows, "Y800", grey.data, static_cast<unsigned long>(grey.total()));
    ASSERT_EQ(scanner.scan(frame), 1);
    EXPECT_EQ(frame.symbol_begin()->get_data(), "QM-2026-0042");
}
