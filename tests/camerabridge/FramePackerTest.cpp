// Packing module frames into the delivered layout: depth, flip, padding, canvas placement.
#include "FramePacker.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <vector>

namespace {

// A 6x2 grey ramp: row r, column c holds 10*r + c.
cv::Mat Ramp()
{
    // Row 0 holds 0..5 and row 1 holds 10..15, so every byte shows where it came from.
    cv::Mat image(2, 6, CV_8UC1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            image.at<unsigned char>(r, c) = static_cast<unsigned char>(10 * r + c);
    return image;
}

std::vector<std::uint8_t> Pack(const cv::Mat& source, FrameLayout layout)
{
    // The buffer is sized by the layout and pre-filled with 0xAB, so any byte the packer leaves
    // unwritten keeps that value.
    std::vector<std::uint8_t> out(layout.Bytes(), 0xAB);
    PackFrame(source, layout, out.data());
    return out;
}

}  // namespace

TEST(FramePacker, GreyRowsArePaddedToFourBytes)
{
    // The layout reads as width 6, height 2, 8 bits and flip code 2. The stride rounds 6 bytes up
    // to the next multiple of 4, which is 8.
    const FrameLayout layout{6, 2, 8, 2};
    EXPECT_EQ(layout.Stride(), 8);
    const std::vector<std::uint8_t> out = Pack(Ramp(), layout);
    ASSERT_EQ(out.size(), 16u);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(out[c], c);
        EXPECT_EQ(out[8 + c], 10 + c);
    }
}

TEST(FramePacker, FlipCodesTurnTheFrame)
{
    struct Case { int flip; int topLeft; int bottomRight; };
    // Flip 2 leaves the frame unchanged. Flip 0 swaps the rows (top-left becomes 10), 1 swaps the
    // columns (5), and -1 does both (15). out[8 + 5] is the last pixel of row 1 with stride 8.
    const Case cases[] = {{2, 0, 15}, {0, 10, 5}, {1, 5, 10}, {-1, 15, 0}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> out = Pack(Ramp(), FrameLayout{6, 2, 8, c.flip});
        EXPECT_EQ(out[0], c.topLeft) << "flip " << c.flip;
        EXPECT_EQ(out[8 + 5], c.bottomRight) << "flip " << c.flip;
    }
}

TEST(FramePacker, ConvertsBetweenGreyAndColour)
{
    const cv::Mat blue(2, 3, CV_8UC3, cv::Scalar(255, 0, 0));
    const std::vector<std::uint8_t> grey = Pack(blue, FrameLayout{3, 2, 8, 2});
    EXPECT_NEAR(grey[0], 29, 1);  // BT.601 weight of blue

    const cv::Mat level(2, 3, CV_8UC1, cv::Scalar(77));
    // Grey to colour copies the level into all three channels; the 9 bytes are the first row of 3
    // pixels. Here the stride is 3 * 3 = 9, rounded up to 12.
    const std::vector<std::uint8_t> colour = Pack(level, FrameLayout{3, 2, 24, 2});
    EXPECT_EQ(FrameLayout({3, 2, 24, 2}).Stride(), 12);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(colour[i], 77);

    // From four channels the alpha is dropped, and the first three bytes stay in their order.
    cv::Mat bgra(1, 4, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    const std::vector<std::uint8_t> noAlpha = Pack(bgra, FrameLayout{4, 1, 24, 2});
    EXPECT_EQ((std::vector<std::uint8_t>(noAlpha.begin(), noAlpha.begin() + 3)), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(FramePacker, OtherSizesSitOnAWhiteCanvasUnscaled)
{
    const cv::Mat small(1, 2, CV_8UC1, cv::Scalar(9));
    // A smaller frame sits at the top-left, unscaled, and the rest of the canvas is white (255). A
    // larger frame is cropped to its top-left part, so 4 x 1 of the ramp gives 0..3.
    const std::vector<std::uint8_t> placed = Pack(small, FrameLayout{4, 2, 8, 2});
    EXPECT_EQ((std::vector<std::uint8_t>(placed.begin(), placed.begin() + 4)), (std::vector<std::uint8_t>{9, 9, 255, 255}));
    EXPECT_EQ(placed[4], 255);

    const std::vector<std::uint8_t> cropped = Pack(Ramp(), FrameLayout{4, 1, 8, 2});
    EXPECT_EQ((std::vector<std::uint8_t>(cropped.begin(), cropped.end())), (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST(FramePacker, PassesThroughOnlyAnExactLayout)
{
    const cv::Mat fourWide(2, 4, CV_8UC1, cv::Scalar(1));
    // A frame passes through only when its depth matches, the flip code is 2 and its rows need no
    // padding. The 6-wide ramp needs 2 padding bytes per row.
    EXPECT_TRUE(CanPassThrough(fourWide, FrameLayout{4, 2, 8, 2}));
    EXPECT_FALSE(CanPassThrough(fourWide, FrameLayout{4, 2, 8, 0}));   // flipped
    EXPECT_FALSE(CanPassThrough(fourWide, FrameLayout{4, 2, 24, 2}));  // other depth
    EXPECT_FALSE(CanPassThrough(Ramp(), FrameLayout{6, 2, 8, 2}));     // rows need padding
}
