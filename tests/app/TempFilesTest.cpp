// Temporary image names and the start-up clean-up of the tmp folder.
#include "AppGlobals.h"
#include "TempFiles.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // the program's own patterns, in any tmp folder
    const QStringList own = {"__sight1_5.bm_", "__sight1_-5.tx_", "zol_clipboard.bmp", "share_clip_board.bm_",
                             "zolprocscri.tmp", "Mockgrab12345678.bmp"};
    // a user's pictures and files: never, whatever the folder
    const QStringList users = {"holiday photo.bmp", "notes.txt", "fj.jpg", "__sight1.bm_", "report.pdf", "2.bmp",
                               "photo.bmp", "scan.bmp", "sight2.bmp", "plorin.ini.a1B2c3"};
    struct Case {
        const char* what;
        bool marked;
        bool fjGoes;  // the mail pictures go only from a marked folder
    };
    for (const Case& c : {Case{"unmarked tmp (a user's, or the current-directory fallback)", false, false},
                          Case{"marked tmp", true, true}}) {
        TestFolder folder;
        if (c.marked)
            folder.Write(QStringLiteral("tmp/") + kTempFolderMarker, "");
        for (const QString& name : own + users + QStringList{"fj12.jpg"})
            folder.Write("tmp/" + name, "x");
        QDir(folder.Path("tmp")).mkdir("__sight1_7.bm_");  // a folder of such a name stays

        EXPECT_EQ(DeleteProgramTempFiles(folder.Path("tmp")), own.size() + (c.fjGoes ? 1 : 0)) << c.what;
        for (const QString& name : users)
            EXPECT_TRUE(folder.Exists("tmp/" + name)) << c.what << " " << name.toStdString();
        EXPECT_EQ(folder.Exists("tmp/fj12.jpg"), !c.fjGoes) << c.what;
        EXPECT_TRUE(folder.Exists("tmp/__sight1_7.bm_")) << c.what;
        EXPECT_EQ(folder.Exists(QStringLiteral("tmp/") + kTempFolderMarker), c.marked) << c.what;
    }
}

TEST(TempFiles, NeverDeletesThroughASymbolicLink)
{
    TestFolder folder;
    QDir(folder.Path()).mkdir("elsewhere");
    for (const QString& name : {QStringLiteral("zolprocscri.tmp"), QStringLiteral("__s_1.bm_"), QStringLiteral("fj3.jpg")})
        folder.Write("elsewhere/" + name, "x");
    folder.Write(QStringLiteral("elsewhere/") + kTempFolderMarker, "");
    ASSERT_TRUE(QDir(folder.Path("tmp")).removeRecursively());
    ASSERT_TRUE(QFile::link(folder.Path("elsewhere"), folder.Path("tmp")));  // tmp is a link
    EXPECT_EQ(DeleteProgramTempFiles(folder.Path("tmp")), 0);

    ASSERT_TRUE(QFile::remove(folder.Path("tmp")));
    QDir(folder.Path()).mkdir("tmp");
    ASSERT_TRUE(QFile::link(folder.Path("elsewhere/zolprocscri.tmp"), folder.Path("tmp/zolprocscri.tmp")));
    ASSERT_TRUE(QFile::link(folder.Path("elsewhere/") + kTempFolderMarker, folder.Path("tmp/") + kTempFolderMarker));
    folder.Write("tmp/fj4.jpg", "x");
    EXPECT_EQ(DeleteProgramTempFiles(folder.Path("tmp")), 0) << "a linked marker marks nothing; links stay";
    EXPECT_TRUE(folder.Exists("tmp/fj4.jpg"));
    for (const QString& name : {QStringLiteral("zolprocscri.tmp"), QStringLiteral("__s_1.bm_"), QStringLiteral("fj3.jpg")})
        EXPECT_TRUE(folder.Exists("elsewhere/" + name)) << name.toStdString();
}

TEST(TempFiles, AFolderTheProgramCreatesIsMarkedAnExistingOneIsNot)
{
    TestFolder folder;
    ASSERT_TRUE(CreateTempFolder(folder.Path("tmp")));  // exists already (a user's): left unmarked
    EXPECT_FALSE(folder.Exists(QStringLiteral("tmp/") + kTempFolderMarker));
    ASSERT_TRUE(CreateTempFolder(folder.Path("fresh/tmp")));
    EXPECT_TRUE(folder.Exists(QStringLiteral("fresh/tmp/") + kTempFolderMarker));
    EXPECT_TRUE(QFileInfo::exists(QUEL_BUILD_DIR "/zol/tmp/" + QString::fromLatin1(kTempFolderMarker)))
        << "the staged program folder's tmp is marked";
}

TEST(TempFiles, StaleSettingsCopiesGoAndNothingElse)
{
    TestFolder folder;
    const QStringList stale = {"plorin.ini.a1B2c3", "plorin.ini.XXXXXX", "plorin.ini.000000"};
    const QStringList kept = {"plorin.ini", "plorin.ini.bak", "plorin.ini.a1B2c3d", "plorin.ini.a1-2c3", "other.ini.a1B2c3",
                              "tmp/plorin.ini.a1B2c3"};
    for (const QString& name : stale + kept)
        folder.Write(name, "x");
    ASSERT_TRUE(QFile::link(folder.Path("plorin.ini"), folder.Path("plorin.ini.Lnk123")));
    EXPECT_EQ(DeleteStaleSettingsCopies(folder.Path("plorin.ini")), stale.size());
    for (const QString& name : stale)
        EXPECT_FALSE(folder.Exists(name)) << name.toStdString();
    for (const QString& name : kept + QStringList{"plorin.ini.Lnk123"})
        EXPECT_TRUE(folder.Exists(name)) << name.toStdString();
}
