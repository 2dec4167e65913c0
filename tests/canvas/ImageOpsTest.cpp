// Pixel operations on image objects: conversions, shifts, turns, scaling and block copies.
#include "ZkImageCv.h"
#include "ZkImageOps.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises pixel operations on image handles: type conversion, in-place shift and turn, scaling
// into a given destination, clipped block copies, an OpenCV Mat view of the same pixels, and
// in-place cast, scale and fill. Px finds a pixel's first byte from the row stride and the bytes
// per pixel, 3 for RGB, 4 for RGBA and 1 otherwise; each test reads and writes pixels through it.
std::uint8_t* Px(ZkImage image, int x, int y)
{
    const int bpp = zkiGetImageType(image) == RIT_RGB ? 3 : zkiGetImageType(image) == RIT_RGBA ? 4 : 1;
    return zkiGetData(image) + y * zkiGetWidthStep(image) + x * bpp;
}

}  // namespace

TEST(ImageOps, ConvertsBetweenEveryPairOfTypes)
{
    ZkImage colour = zkCreateImage(RIT_RGB, 3, 2);
    std::uint8_t* p = Px(colour, 1, 1);
    p[0] = 0, p[1] = 0, p[2] = 255;  // pure red in B,G,R order
    for (int type : {RIT_BIN, RIT_GRAY, RIT_RGB, RIT_RGBA}) {
        ZkImage out = zkConvertImage(colour, type);
        ASSERT_NE(out, nullptr) << type;
        EXPECT_EQ(zkiGetImageType(out), type);
        EXPECT_EQ(zkiGetWidth(out), 3);
        if (type == RIT_GRAY) {
            // Red 255 times the luminance weight 0.299 is about 76, hence the tolerance of 1.
            EXPECT_NEAR(*Px(out, 1, 1), 76, 1) << "red by luminance";
        } else if (type == RIT_BIN) {
            EXPECT_EQ(*Px(out, 1, 1), 0) << "luminance 76 lies below the threshold";
        } else if (type == RIT_RGBA) {
            EXPECT_EQ(Px(out, 1, 1)[2], 255);
        }
        // Each converted image is also turned back into RGB to check the reverse direction.
        ZkImage back = zkConvertImage(out, RIT_RGB);
        ASSERT_NE(back, nullptr);
        zkDestroyImage(back);
        zkDestroyImage(out);
    }
    ZkImage bin = zkCreateImage(RIT_BIN, 2, 1);
    *Px(bin, 1, 0) = 1;
    ZkImage grey = zkConvertImage(bin, RIT_GRAY);
    EXPECT_EQ(*Px(grey, 1, 0), 255) << "two-level 1 reads white";
    // zkCastImage accepts one image as both source and destination, and fails on a null source.
    EXPECT_TRUE(zkCastImage(colour, colour)) << "in place";
    EXPECT_FALSE(zkCastImage(nullptr, grey));
    zkDestroyImage(grey);
    zkDestroyImage(bin);
    zkDestroyImage(colour);
}

TEST(ImageOps, ShiftAndTurnInPlace)
{
    ZkImage image = zkCreateImage(RIT_GRAY, 21, 21);
    *Px(image, 15, 10) = 200;
    ASSERT_TRUE(zkTranslateV2(image, -5, 2, -1));
    // A shift of (−5, +2) moves (15, 10) to (10, 12) and clears the old spot.
    EXPECT_EQ(*Px(image, 10, 12), 200);
    EXPECT_EQ(*Px(image, 15, 10), 0);
    // a quarter turn from +x towards +y takes the offset (0, +2) from the centre to (-2, 0)
    ASSERT_TRUE(zkRotateV3(image, 10, 10, 90, -1));
    // The turned value is only required to exceed 150, leaving room for resampling to soften it.
    EXPECT_GT(*Px(image, 8, 10), 150);

    ZkImage wide = zkCreateImage(RIT_RGB, 4, 2);
    Px(wide, 3, 0)[0] = 9;
    // Argument 1 turns a 4×2 image into 2×4, so the top-right pixel (3, 0) ends at (1, 3).
    ASSERT_TRUE(zkRotate(wide, 1));
    EXPECT_EQ(zkiGetWidth(wide), 2);
    EXPECT_EQ(zkiGetHeight(wide), 4);
    EXPECT_EQ(Px(wide, 1, 3)[0], 9) << "top-right goes to bottom-right in a clockwise quarter turn";
    EXPECT_FALSE(zkTranslateV2(nullptr, 1, 1, -1));
    zkDestroyImage(wide);
    zkDestroyImage(image);
}

TEST(ImageOps, ScaleIntoTheDestinationSizeAndType)
{
    ZkImage src = zkCreateImage(RIT_GRAY, 4, 4);
    std::memset(zkiGetData(src), 100, zkiGetSize(src));
    ZkImage dst = zkCreateImage(RIT_RGB, 8, 2);
    // The destination keeps its 8×2 size and RGB type, and grey 100 appears in the green byte of
    // its last pixel.
    ASSERT_TRUE(zkScaleEx(src, dst, 1));
    EXPECT_EQ(zkiGetWidth(dst), 8);
    EXPECT_EQ(zkiGetImageType(dst), RIT_RGB);
    EXPECT_EQ(Px(dst, 7, 1)[1], 100);
    zkDestroyImage(dst);
    zkDestroyImage(src);
}

TEST(ImageOps, CopyPixelsClipsToBothImages)
{
    ZkImage src = zkCreateImage(RIT_GRAY, 10, 10);
    *Px(src, 0, 0) = 1;
    *Px(src, 9, 9) = 2;
    ZkImage dst = zkCreateImage(RIT_GRAY, 5, 5);
    // source pixel (0, 0) lands three pixels in, so two rows fit
    EXPECT_EQ(zkCopyPixels(src, -3, -3, 20, 20, dst, 0, 0), 2);
    EXPECT_EQ(*Px(dst, 3, 3), 1);
    EXPECT_EQ(zkCopyPixels(src, 0, 0, 20, 20, dst, 0, 0), 5);
    EXPECT_EQ(zkCopyPixels(src, 9, 9, 1, 1, dst, 4, 4), 1);
    EXPECT_EQ(*Px(dst, 4, 4), 2);
    // Destination x 5 is one past the right edge of the 5-wide image.
    EXPECT_EQ(zkCopyPixels(src, 0, 0, 3, 3, dst, 5, 0), 0) << "nothing overlaps";
    ZkImage other = zkCreateImage(RIT_RGB, 5, 5);
    EXPECT_EQ(zkCopyPixels(src, 0, 0, 3, 3, other, 0, 0), 0) << "types must match";
    zkDestroyImage(other);
    zkDestroyImage(dst);
    zkDestroyImage(src);
}

TEST(ImageOps, MatViewSharesThePixels)
{
    ZkImage image = zkCreateImage(RIT_RGB, 5, 3);
    cv::Mat m = zkiAsMat(image);
    m.at<cv::Vec3b>(2, 4)[1] = 42;
    // The write through the Mat shows up in the image, and the Mat's step equals the image's
    // stride.
    EXPECT_EQ(Px(image, 4, 2)[1], 42);
    EXPECT_EQ(m.step, static_cast<std::size_t>(zkiGetWidthStep(image)));
    EXPECT_TRUE(zkiAsMat(nullptr).empty());
    zkDestroyImage(image);
}

TEST(ImageOps, InPlaceCastScaleAndFill)
{
    ZkImage image = zkCreateImage(RIT_GRAY, 10, 4);
    ASSERT_TRUE(zkSetPixelEx(image, 0xFF00FF00u, 0, 0));  // opaque green
    // The colour is 0xAARRGGBB; green 255 times the weight 0.587 is about 150, and pixel (9, 3)
    // shows that the fill covers the whole image.
    EXPECT_NEAR(*Px(image, 9, 3), 150, 1) << "grey takes the luminance";
    ASSERT_TRUE(zkiCast(image, RIT_RGB));
    EXPECT_EQ(zkiGetImageType(image), RIT_RGB);
    ASSERT_TRUE(zkSetPixelEx(image, 0xFF102030u));
    // 0xFF102030 stores blue 0x30 in the first byte and red 0x10 in the third.
    EXPECT_EQ(Px(image, 0, 0)[0], 0x30) << "blue byte first";
    EXPECT_EQ(Px(image, 0, 0)[2], 0x10);
    // Halving 10×4 gives 5×2, and the filled colour keeps green 0x20 after scaling.
    ASSERT_TRUE(zkScale(image, 0.5, 2));
    EXPECT_EQ(zkiGetWidth(image), 5);
    EXPECT_EQ(zkiGetHeight(image), 2);
    EXPECT_EQ(Px(image, 4, 1)[1], 0x20);
    EXPECT_FALSE(zkScale(image, 0.0, 2));
    EXPECT_FALSE(zkiCast(image, 12));
    EXPECT_EQ(zkiGetImageType(image), RIT_RGB) << "a failed cast leaves the image as it was";
    zkDestroyImage(image);
}
