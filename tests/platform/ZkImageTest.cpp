// The image object's layout and its refusals.
#include "ZkImage.h"

#include <gtest/gtest.h>

TEST(ZkImage, RowsArePaddedToFourBytes)
{
    struct Case { int type, width, stride; };
    // The stride is width times bits per pixel over 8, rounded up to a multiple of 4. So 8-bit
    // width 5 is 5 bytes, padded to 8; 24-bit is 15, padded to 16; 32-bit is 20. A 1-bit width of
    // 4 needs one byte, padded to 4. The size is the stride times 3 rows, and the data starts
    // zeroed.
    for (const Case& c : {Case{8, 5, 8}, Case{24, 5, 16}, Case{32, 5, 20}, Case{1, 4, 4}, Case{24, 4, 12}}) {
        ZkImage image = zkCreateImage(c.type, c.width, 3);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(zkiGetWidthStep(image), c.stride) << c.type << "/" << c.width;
        EXPECT_EQ(zkiGetSize(image), static_cast<std::size_t>(c.stride) * 3);
        EXPECT_EQ(zkiGetData(image)[0], 0);
        zkDestroyImage(image);
    }
}

TEST(ZkImage, RefusesBadTypesAndSizes)
{
    // 16 bits per pixel is not an accepted type, and a zero or negative size is refused. A 32-bit
    // row of 1 << 30 pixels is also refused. The accessors give 0 or nullptr for a null image, and
    // destroying null is allowed.
    EXPECT_EQ(zkCreateImage(16, 10, 10), nullptr);
    EXPECT_EQ(zkCreateImage(8, 0, 10), nullptr);
    EXPECT_EQ(zkCreateImage(8, 10, -1), nullptr);
    EXPECT_EQ(zkCreateImage(32, 1 << 30, 1), nullptr);
    EXPECT_EQ(zkiGetWidth(nullptr), 0);
    EXPECT_EQ(zkiGetData(nullptr), nullptr);
    zkDestroyImage(nullptr);
}
