// The log page's lines: order, the 257-line cap, script-path cutting and the copied text.
#include "LogPageModel.h"

#include <gtest/gtest.h>

TEST(LogPageModel, KeepsTheNewest257NewestOnTop)
{
    LogPageModel page;
    for (int i = 1; i <= 300; ++i)
        page.AddLine(0, QString::number(i));
    // 300 lines are capped at 257; the newest is row 0, and the oldest kept is 300 - 257 + 1 = 44.
    ASSERT_EQ(page.rowCount(), 257);
    EXPECT_EQ(page.Lines().first(), QStringLiteral("300"));
    EXPECT_EQ(page.Lines().last(), QStringLiteral("44"));
    EXPECT_EQ(page.data(page.index(0), Qt::DisplayRole).toString(), QStringLiteral("300"));
}

TEST(LogPageModel, The258thLineDropsTheOldest)
{
    LogPageModel page;
    for (int i = 1; i <= 257; ++i)
        page.AddLine(0, QString::number(i));
    EXPECT_EQ(page.Lines().last(), QStringLiteral("1"));
    page.AddLine(-1, QStringLiteral("258"));
    EXPECT_EQ(page.rowCount(), 257);
    EXPECT_EQ(page.Lines().last(), QStringLiteral("2"));
    EXPECT_EQ(page.Lines().first(), QStringLiteral("258"));
}

TEST(LogPageModel, CutsGeneratedScriptPaths)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Everything up to and including a generated script name plus its ": " is cut, at each such
    // name in turn; a name at the very start of the line is not cut, and a line ending in a name
    // leaves nothing.
    const Case cases[] = {
        {"/opt/zol/tmp/zolprocscri.tmp:5: attempt to call a nil value", "5: attempt to call a nil value"},
        {"zolprocscri.tmp:5: at the start stays", "zolprocscri.tmp:5: at the start stays"},
        {"a/zolprocscri.tmp:1: b/zolelem2scri.esi:2: rest", "2: rest"},   // cut at each name in turn
        {"x/scri4m.esi:7: query", "7: query"},
        {"x/scri4m.esi", ""},                                             // ends with a name
        {"plain line", "plain line"},
        {"视场sight1相机图像获取失败", "视场sight1相机图像获取失败"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutScriptPath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(LogPageModel, CopyTextAndClear)
{
    LogPageModel page;
    EXPECT_TRUE(page.CopyText().isEmpty());
    for (const char* line : {"a", "b", "c"})
        page.AddLine(0, QString::fromLatin1(line));
    // The copied text lists the newest line first, with each line ending in CRLF.
    EXPECT_EQ(page.CopyText(), QStringLiteral("c\r\nb\r\na\r\n"));
    page.Clear();
    EXPECT_EQ(page.rowCount(), 0);
}
