// Temporary image names and the start-up clean-up of the tmp folder.
#include "AppGlobals.h"
#include "TempFiles.h"
#include "TestFolder.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(TempFiles, TicksRoundTripThroughTheName)
{
    TestFolder folder;
    EXPECT_EQ(FormatTempImagePath("sight1", 4294967295u), folder.Path("tmp/__sight1_-1.bm_"));
    EXPECT_EQ(FormatTempImagePath("sight1", 1234), folder.Path("tmp/__sight1_1234.bm_"));
    struct Case { const char* path; std::uint32_t tick; };
    for (const Case& c : {Case{"/z/tmp/__sight1_-1.bm_", 4294967295u}, Case{"/z/tmp/__sight_2_1234.bm_", 1234},
                          Case{"/z/tmp/__a_2147483648.bm_", 2147483648u}, Case{"1234.bm_", 1234}, Case{"abc", 0}})
        EXPECT_EQ(TickOfTempImage(c.path), c.tick) << c.path;
    QString path;
    const std::uint32_t tick = MakeTempImagePath("sight3", &path);
    EXPECT_EQ(path, FormatTempImagePath("sight3", tick));
    EXPECT_EQ(TempFilePattern("sight3"), folder.Path("tmp/__sight3_*.*"));
    EXPECT_EQ(TempImagePattern("sight3"), folder.Path("tmp/__sight3_*.bm_"));
}

TEST(TempFiles, ClearsOnlyTheProgramsOwnFiles)
{
    TestFolder folder;
    const char* own[] = {"__sight1_5.bm_", "__sight1_-5.tx_", "zol_clipboard.bmp", "share_clip_board.bm_",
                         "zolprocscri.tmp", "Mockgrab12345678.bmp", "sight2.bmp", "fj99.jpg"};
    const char* foreign[] = {"holiday photo.bmp", "notes.txt", "fj.jpg", "__sight1.bm_", "report.pdf", "2.bmp"};
    for (const char* name : own)
        folder.Write(QStringLiteral("tmp/") + name, "x");
    for (const char* name : foreign)
        folder.Write(QStringLiteral("tmp/") + name, "x");
    QDir(folder.Path("tmp")).mkdir("__sight1_7.bm_");  // a folder of such a name stays

    EXPECT_EQ(DeleteProgramTempFiles(folder.Path("tmp")), 8);
    for (const char* name : foreign)
        EXPECT_TRUE(folder.Exists(QStringLiteral("tmp/") + name)) << name;
    EXPECT_TRUE(folder.Exists("tmp/__sight1_7.bm_"));
}
