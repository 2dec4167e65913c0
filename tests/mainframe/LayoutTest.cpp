// Pure layout of the status bar, the link label's text and the tiled sight windows.
#include "LabelLayout.h"
#include "StatusBarLayout.h"
#include "TileLayout.h"

#include <gtest/gtest.h>

TEST(StatusBarLayout, BelowAtAndAboveTheFixedWidth)
{
    // The fixed panes need 945 pixels, so any smaller width, including 0, yields no layout.
    EXPECT_FALSE(LayoutStatusPanes(944).has_value());
    EXPECT_FALSE(LayoutStatusPanes(0).has_value());

    // At exactly 945, pane 0 receives the remaining 0 pixels.
    const auto at = LayoutStatusPanes(945);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ((*at)[0].width, 0);
    EXPECT_TRUE((*at)[0].noBorders);

    const auto wide = LayoutStatusPanes(1600);
    ASSERT_TRUE(wide.has_value());
    // The fixed widths add up to 945, and pane 0 takes the rest: 1600 - 945 = 655.
    const int widths[] = {655, 85, 105, 125, 58, 59, 130, 103, 280};
    for (int i = 0; i < kStatusPaneCount; ++i) {
        EXPECT_EQ((*wide)[i].width, widths[i]) << i;
        EXPECT_EQ((*wide)[i].id, i) << "ids become indices";
        EXPECT_EQ((*wide)[i].noBorders, i == 0);
    }
}

TEST(LabelLayout, FitHalvesAndNeverStepsBackUp)
{
    // Each character is 10 pixels wide, so a length k fits when 10 * k is at most the limit.
    auto tenPixelsEach = [](int k) { return 10 * k; };
    EXPECT_EQ(FitTextLength(8, 80, tenPixelsEach), 8);
    EXPECT_EQ(FitTextLength(8, 79, tenPixelsEach), 4);  // one too long loses half
    EXPECT_EQ(FitTextLength(9, 35, tenPixelsEach), 2);  // 9, 4, 2
    // The halving goes 5, 2, 1, 0, and only 0 fits within 9 pixels.
    EXPECT_EQ(FitTextLength(5, 9, tenPixelsEach), 0);
    EXPECT_EQ(FitTextLength(0, 100, tenPixelsEach), 0);
}

TEST(LabelLayout, AlignmentFlags)
{
    const QSize box(100, 20);
    const QSize text(41, 11);
    // Flag bits as used here: 1 left, 2 centre, 4 right, 8 top, 0x10 middle, 0x20 bottom; centring
    // (100 - 41) / 2 = 29.5 truncates to 29, and (20 - 11) / 2 = 4.5 to 4.
    EXPECT_EQ(AlignTextPosition(0x12, box, text), QPoint(29, 4));  // centred both ways, truncated
    // Right and bottom place the text at 100 - 41 = 59 and 20 - 11 = 9.
    EXPECT_EQ(AlignTextPosition(4 | 0x20, box, text), QPoint(59, 9));
    EXPECT_EQ(AlignTextPosition(1 | 8, box, text), QPoint(0, 0));  // left and top are the defaults
    EXPECT_EQ(AlignTextPosition(4 | 2, box, text).x(), 59);        // right wins over centre
}

TEST(TileLayout, StackedAndSideBySideCoverTheArea)
{
    // 100 / 3 = 33 rows per window, so the last one starts at 66 and takes 34.
    const auto stacked = TileRects(3, QSize(300, 100), SightTiling::Stacked);
    ASSERT_EQ(stacked.size(), 3u);
    EXPECT_EQ(stacked[0], QRect(0, 0, 300, 33));
    EXPECT_EQ(stacked[2], QRect(0, 66, 300, 34));  // the remainder goes to the last
    const auto side = TileRects(2, QSize(301, 100), SightTiling::SideBySide);
    // 301 / 2 = 150 for the first, so the second starts at 150 and takes 151.
    EXPECT_EQ(side[1], QRect(150, 0, 151, 100));
    EXPECT_TRUE(TileRects(0, QSize(300, 100), SightTiling::Stacked).empty());
    // Cascade yields no rectangles, nor does a count of 0.
    EXPECT_TRUE(TileRects(2, QSize(300, 100), SightTiling::Cascade).empty());
}
