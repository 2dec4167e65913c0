// Title and status texts of the main window.
#include "FrameTexts.h"

#include <gtest/gtest.h>

// The title is name, " V", version, plus ", 当前文件：" and the file title when one is given; a caption
// joins with " - " and puts the sight name in brackets when the flag is true.
TEST(FrameTexts, TitleWithAndWithoutFileTitle)
{
    EXPECT_EQ(MakeFrameTitle(QStringLiteral("Velto"), QStringLiteral("1.0.1"), QString()),
              QStringLiteral("Velto V1.0.1"));
    EXPECT_EQ(MakeFrameTitle(QStringLiteral("Velto"), QStringLiteral("1.0.1"), QStringLiteral("瓶盖.ybx")),
              QStringLiteral("Velto V1.0.1, 当前文件：瓶盖.ybx"));
    EXPECT_EQ(MakeFrameCaption(QStringLiteral("T"), QString(), false), QStringLiteral("T"));
    EXPECT_EQ(MakeFrameCaption(QStringLiteral("T"), QStringLiteral("sight1"), false), QStringLiteral("T - sight1"));
    EXPECT_EQ(MakeFrameCaption(QStringLiteral("T"), QStringLiteral("sight1"), true), QStringLiteral("T - [sight1]"));
}

TEST(FrameTexts, StatusTexts)
{
    // Every mode text ends with a space; -200 gets the 二次元 text, the same one mode -1 shows in
    // MainFrameTest.
    EXPECT_EQ(WorkModeStatusText(-5), QStringLiteral("当前模式: 检测 "));
    EXPECT_EQ(WorkModeStatusText(-3), QStringLiteral("当前模式: ROI分析 "));
    EXPECT_EQ(WorkModeStatusText(7), QStringLiteral("当前模式: 辅助 "));
    EXPECT_EQ(WorkModeStatusText(-200), QStringLiteral("当前模式: 二次元 "));
    // The frame rate is rounded to one decimal (24.96 gives 25.0), and clarity is shown with two
    // decimals.
    EXPECT_EQ(FrameRateText(24.96), QStringLiteral("帧率:25.0"));
    EXPECT_EQ(ClarityText(0.5), QStringLiteral("清晰度:0.50"));
}
