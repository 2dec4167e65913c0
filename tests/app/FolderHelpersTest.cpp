// Folder rules, wildcard deletion, sizes, copies and text appends over a temporary program folder.
#include "FolderHelpers.h"
#include "RunProgram.h"
#include "SeamDoubles.h"
#include "TestFolder.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

// Each case replaces plorin.ini. Empty or missing path entries fall back to logimg and records
// under the program folder, while paths that are given, relative or absolute, come back as
// written.
TEST(FolderHelpers, ImageAndRecordFoldersByTheSettings)
{
    struct Case { const char* file; QString logFolder; QString recordFolder; QString extension; };
    TestFolder folder;
    const QString app = folder.Path();
    // log_image_format maps 0 to jpg, 3 to tif and 7 to bmp; a file without the key gives png.
    for (const Case& c : {Case{"", app + "/logimg", app + "/records", "png"},
                          Case{"[COMMON]\nlog_image_path=\nlog_image_format=0\n[MVOP]\nrecord_path=\n",
                               app + "/logimg", app + "/records", "jpg"},
                          Case{"[COMMON]\nlog_image_path=LOGIMG\nlog_image_format=7\n[MVOP]\nrecord_path=/data/rec\n",
                               "LOGIMG", "/data/rec", "bmp"},
                          Case{"[COMMON]\nlog_image_format=3\n", app + "/logimg", app + "/records", "tif"}}) {
        folder.Write("plorin.ini", c.file);
        EXPECT_EQ(GetLogImageFolder(), c.logFolder) << c.file;
        EXPECT_EQ(GetRecordFolder(), c.recordFolder) << c.file;
        EXPECT_EQ(GetLogImageExtension(), c.extension) << c.file;
    }
}

TEST(FolderHelpers, WildcardsFollowTheWindowsRules)
{
    struct Case { const char* name; const char* pattern; bool match; };
    // "*.*" also matches a name without any dot (README), matching is case-sensitive (FJ1.jpg
    // fails against fj*.jpg), and "?" needs exactly one character.
    for (const Case& c : {Case{"a.txt", "*.*", true}, Case{"README", "*.*", true}, Case{"x_sight10.bmp", "*sight1*.*", true},
                          Case{"fj123.jpg", "fj*.jpg", true}, Case{"fj123.jpeg", "fj*.jpg", false},
                          Case{"FJ1.jpg", "fj*.jpg", false}, Case{"ab", "a?", true}, Case{"a", "a?", false}})
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FolderHelpers, DeletesMatchingFilesButNeverFolders)
{
    TestFolder folder;
    for (const char* name : {"tmp/__sight1_5.bm_", "tmp/__sight10_6.bm_", "tmp/__sight2_7.bm_", "tmp/fj1.jpg", "tmp/keep"})
        folder.Write(name, "x");
    // A folder whose name contains the search text, which must survive every deletion below.
    QDir(folder.Path("tmp")).mkdir("sight1dir");

    EXPECT_EQ(DeleteFilesContaining(folder.Path("tmp"), "sight1"), 2);  // sight10 contains sight1
    EXPECT_TRUE(folder.Exists("tmp/__sight2_7.bm_"));
    EXPECT_TRUE(folder.Exists("tmp/sight1dir"));
    EXPECT_EQ(DeleteFiles(folder.Path("tmp/fj*.jpg"), ""), 1);  // an empty pattern: the folder is the pattern
    // A bare folder path with an empty pattern matches no file.
    EXPECT_EQ(DeleteFiles(folder.Path("tmp"), ""), 0);
    folder.Write("tmp/fj2.jpg", "x");
    // The pattern may include a sub-folder relative to the folder argument.
    EXPECT_EQ(DeleteFiles(folder.Path(), "tmp/fj*.jpg"), 1);
    // An empty text matches every file name; only __sight2_7.bm_ and keep remain at this point,
    // hence 2.
    EXPECT_EQ(DeleteFilesContaining(folder.Path("tmp"), ""), 2);
    EXPECT_TRUE(folder.Exists("tmp/sight1dir"));
    // A missing folder gives a count of 0 rather than an error.
    EXPECT_EQ(DeleteFiles(folder.Path("missing"), "*.*"), 0);
}

TEST(FolderHelpers, SizesAndCopies)
{
    TestFolder folder;
    folder.Write("src/a1.png", QByteArray(1500, 'a'));
    folder.Write("src/a2.png", QByteArray(500, 'b'));
    folder.Write("src/a3.jpg", QByteArray(7, 'c'));
    folder.Write("src/b1.png", "b");
    folder.Write("src/sub/big.png", QByteArray(4096, 'd'));
    folder.Write("dst/a1.png", "old");
    // 1500 + 500 + 7 + 1 = 2008 bytes, divided by 1e9.
    EXPECT_DOUBLE_EQ(GetFolderSizeGB(folder.Path("src")), 2008 / 1e9);  // the sub-folder's files do not count
    EXPECT_DOUBLE_EQ(GetFolderSizeGB(folder.Path("src/sub/..")), 2008 / 1e9);
    QDir().mkpath(folder.Path("only/sub"));
    EXPECT_DOUBLE_EQ(GetFolderSizeGB(folder.Path("only")), 0.0);

    // Only a1.png and a2.png both start with "a" and have the png type; dst/a1.png is overwritten,
    // as the read below shows.
    EXPECT_EQ(CopyLogImages(folder.Path("src"), folder.Path("dst"), "a"), 2);  // png is the default type
    EXPECT_EQ(folder.Read("dst/a1.png"), QByteArray(1500, 'a'));
    EXPECT_FALSE(folder.Exists("dst/a3.jpg"));
    EXPECT_FALSE(folder.Exists("dst/b1.png"));
    // No temporary .part file is left behind after the copy.
    EXPECT_FALSE(folder.Exists("dst/a1.png.part"));

    // the image folder as its own target (also under another spelling) copies nothing, deletes nothing
    EXPECT_EQ(CopyLogImages(folder.Path("src"), folder.Path("src"), ""), 0);
    // A path through ".." that resolves to the image folder counts as the same folder.
    EXPECT_EQ(CopyLogImages(folder.Path("src"), folder.Path("src/sub/.."), ""), 0);
    EXPECT_EQ(folder.Read("src/a1.png"), QByteArray(1500, 'a'));
    EXPECT_EQ(folder.Read("src/b1.png"), QByteArray("b"));
}

TEST(FolderHelpers, FileNameOfPath)
{
    struct Case { const char* path; const char* name; };
    // Both "/" and "\" separate the name; a name whose only separator is a leading slash keeps
    // that slash, and a path ending in a separator gives an empty name.
    for (const Case& c : {Case{"/a/b/c.ybx", "c.ybx"}, Case{"c.ybx", "c.ybx"}, Case{"/c.ybx", "/c.ybx"},
                          Case{"d:\\p\\c.ybx", "c.ybx"}, Case{"/a/", ""}})
        EXPECT_EQ(FileNameOfPath(c.path), QString(c.name)) << c.path;
}

TEST(FolderHelpers, AppendsEachLineWithABlankAndLineFeed)
{
    TestFolder folder;
    // Mixed line ends: CRLF, LF and a last line with no line end.
    folder.Write("escript/math.esi", "a = 1\r\nb = 2\nlast");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(AppendTextFile(out, folder.Path("escript/math.esi")));
    // Every line, whatever its ending, is written followed by one blank and a line feed: 7 + 7 + 6
    // = 20 bytes.
    EXPECT_EQ(out.data(), QByteArray("a = 1 \nb = 2 \nlast \n"));
    EXPECT_FALSE(AppendTextFile(out, folder.Path("escript/none.esi")));
    // A missing file returns false and appends nothing, so the buffer still holds 20 bytes.
    EXPECT_EQ(out.data().size(), 20);
}

TEST(RunProgram, ReportsAMissingFileAndPassesArgumentsWithoutAShell)
{
    TestFolder folder;
    // Message boxes and launches go to recording doubles instead of the screen and the system.
    ScopedSeamDoubles doubles;
    // The program file does not exist, so exactly one box is shown and nothing is launched.
    RunProgram(folder.Path("tutorial/mupdf"), "a.pdf", folder.Path("tutorial"));
    ASSERT_EQ(doubles.boxes.asked.size(), 1u);
    EXPECT_EQ(doubles.boxes.asked[0].text, QStringLiteral("所要执行的文件没有找到\n"));
    EXPECT_TRUE(doubles.launcher.launched.empty());

    folder.Write("lampdesk", "#!/bin/sh\n");
    // The argument text is split like a command line, with no shell: the quoted name joins the ";"
    // after it into one argument, and "rm -rf x" becomes three plain arguments that are passed,
    // not executed.
    RunProgram(folder.Path("lampdesk"), "\"my file.pdf\"; rm -rf x", folder.Path());
    ASSERT_EQ(doubles.launcher.launched.size(), 1u);
    EXPECT_EQ(doubles.launcher.launched[0].arguments, (QStringList{"my file.pdf;", "rm", "-rf", "x"}));

    doubles.launcher.result = false;  // cannot be started: logged, no further box
    RunProgram(folder.Path("lampdesk"), "", folder.Path());
    // Still one box: a launch failure adds none.
    EXPECT_EQ(doubles.boxes.asked.size(), 1u);
}
