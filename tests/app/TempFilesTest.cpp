// Temporary image names and the start-up clean-up of the tmp folder.
#include "AppGlobals.h"
#include "TempFiles.h"
#include "TestFolder.h"

#include "FileReplacement.h"
#include "ReplaceFile.h"
#include "SaveCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(TempFiles, TicksRoundTripThroughTheName)
{
    TestFolder folder;
    // The tick is printed as a signed 32-bit number, so 4294967295 appears in the name as -1.
    EXPECT_EQ(FormatTempImagePath("sight1", 4294967295u), folder.Path("tmp/__sight1_-1.bm_"));
    EXPECT_EQ(FormatTempImagePath("sight1", 1234), folder.Path("tmp/__sight1_1234.bm_"));
    struct Case { const char* path; std::uint32_t tick; };
    // The tick is the number just before the ".bm_" extension. "__sight_2_1234.bm_" gives 1234
    // even though the sight name has its own underscore. "-1" reads back as 4294967295, 2147483648
    // survives unchanged, a bare "1234.bm_" still parses, and a name with no number gives 0.
    for (const Case& c : {Case{"/z/tmp/__sight1_-1.bm_", 4294967295u}, Case{"/z/tmp/__sight_2_1234.bm_", 1234},
                          Case{"/z/tmp/__a_2147483648.bm_", 2147483648u}, Case{"1234.bm_", 1234}, Case{"abc", 0}})
        EXPECT_EQ(TickOfTempImage(c.path), c.tick) << c.path;
    QString path;
    // MakeTempImagePath picks the tick itself, writes the path through the pointer and returns the
    // tick, so FormatTempImagePath rebuilds exactly that path.
    const std::uint32_t tick = MakeTempImagePath("sight3", &path);
    EXPECT_EQ(path, FormatTempImagePath("sight3", tick));
    // The file pattern accepts any extension, while the image pattern accepts only ".bm_".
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
    // Each case gets a fresh TestFolder; the only difference between them is whether the marker
    // file is written into tmp.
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
        // fj12.jpg is added outside both lists because whether it is deleted depends on the
        // marker.
        for (const QString& name : own + users + QStringList{"fj12.jpg"})
            folder.Write("tmp/" + name, "x");
        // A directory carrying a temp-image name must survive, so only files are deleted.
        QDir(folder.Path("tmp")).mkdir("__sight1_7.bm_");  // a folder of such a name stays

        // The return value counts removed files: all six own names in both cases, plus fj12.jpg
        // only in the marked folder.
        EXPECT_EQ(DeleteProgramTempFiles(folder.Path("tmp")), own.size() + (c.fjGoes ? 1 : 0)) << c.what;
        for (const QString& name : users)
            EXPECT_TRUE(folder.Exists("tmp/" + name)) << c.what << " " << name.toStdString();
        EXPECT_EQ(folder.Exists("tmp/fj12.jpg"), !c.fjGoes) << c.what;
        EXPECT_TRUE(folder.Exists("tmp/__sight1_7.bm_")) << c.what;
        // The marker file itself is never among the deleted files.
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
    // tmp becomes a symbolic link to a marked folder full of deletable names. Nothing may be
    // removed through it, so the count is 0.
    ASSERT_TRUE(QDir(folder.Path("tmp")).removeRecursively());
    ASSERT_TRUE(QFile::link(folder.Path("elsewhere"), folder.Path("tmp")));  // tmp is a link
    EXPECT_EQ(DeleteProgramTempFiles(folder.Path("tmp")), 0);

    ASSERT_TRUE(QFile::remove(folder.Path("tmp")));
    QDir(folder.Path()).mkdir("tmp");
    // Links to a program file and to the marker sit inside a real tmp folder. Because the linked
    // marker does not mark the folder, fj4.jpg also stays.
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
    // CreateTempFolder succeeds on the tmp that TestFolder already made but does not mark it; only
    // a folder it creates itself gets the marker.
    ASSERT_TRUE(CreateTempFolder(folder.Path("tmp")));  // exists already (a user's): left unmarked
    EXPECT_FALSE(folder.Exists(QStringLiteral("tmp/") + kTempFolderMarker));
    ASSERT_TRUE(CreateTempFolder(folder.Path("fresh/tmp")));
    EXPECT_TRUE(folder.Exists(QStringLiteral("fresh/tmp/") + kTempFolderMarker));
    EXPECT_TRUE(QFileInfo::exists(QUEL_BUILD_DIR "/zol/tmp/" + QString::fromLatin1(kTempFolderMarker)))
        << "the staged program folder's tmp is marked";
}

namespace {

QStringList FolderNames(const QString& folder)
{
    // Hidden and system entries are listed too, so dot-named copies such as ".x.qm-tmp-..." are
    // counted; directories are not listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A save of `target` killed after part of its bytes, before its rename: the copy it leaves.
void KillASave(const QString& target)
{
    // The save runs in a forked child that kills itself with SIGKILL after writing. No destructor
    // or rename runs, so the partial copy stays exactly as a crash would leave it, and the
    // parent's state is untouched.
    const pid_t child = ::fork();
    if (child == 0) {
        FileReplacement save(QFile::encodeName(target).toStdString());
        save.Write(std::string(3000000, 'n').data(), 3000000);  // past the buffer: bytes on disk
        ::kill(::getpid(), SIGKILL);
        ::_exit(0);
    }
    // The parent waits for the child so the copy is complete on disk before the test inspects the
    // folder.
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

TEST(TempFiles, AStartCleansTheProgramFoldersOfStaleSaveCopies)
{
    TestFolder folder;
    for (const char* sub : {"devices", "cameras", "records"})
        QDir(folder.Path()).mkpath(QString::fromLatin1(sub));
    folder.Write("plorin.ini", "[A]\r\n");
    KillASave(folder.Path("plorin.ini"));
    KillASave(folder.Path("devices/custscomm.ptcl"));
    KillASave(folder.Path("cameras/ipcam.regdb"));
    // Each of the three killed saves leaves one copy beside its target: in the program folder, in
    // devices and in cameras.
    ASSERT_EQ(FolderNames(folder.Path("cameras")).size(), 1);  // the killed save's copy
    // Six-character suffixes such as a1B2c3 or 000000 are stale, and so are ".name.qm-tmp-XXXXXX"
    // copies in the program folder, tmp and devices. "backup" has the same length but is kept.
    // Suffixes of five or seven characters are kept, and so is anything under records.
    const QStringList stale = {".appvars.zoldb.qm-tmp-a1B2c3", "plorin.ini.a1B2c3", "plorin.ini.000000",
                               "tmp/.x.bmp.qm-tmp-ZZZZZZ", "devices/custscomm.ptcl.Ab12Cd"};
    const QStringList kept = {"plorin.ini.backup", "plorin.ini.BACKUP", "plorin.ini.bak", "plorin.ini.a1B2c3d",
                              ".plorin.ini.qm-tmp-a1B2c", ".plorin.ini.qm-tmp-a1B2c3d", "records/plorin.ini.a1B2c3",
                              "records/.dat.txt.qm-tmp-a1B2c3"};
    for (const QString& name : stale + kept)
        folder.Write(name, "x");
    // A symbolic link with a six-character suffix looks like a copy but stays, and so does the
    // plorin.ini it points to.
    ASSERT_TRUE(QFile::link(folder.Path("plorin.ini"), folder.Path("plorin.ini.Lnk123")));
    // a save in progress keeps its copy
    std::string inUse;
    // CreateSaveCopy returns an open descriptor and writes the copy's path into inUse. Until the
    // descriptor is closed at the end, the cleaner must leave that copy alone.
    const int held = CreateSaveCopy(QFile::encodeName(folder.Path("appvars.zoldb")).toStdString(), &inUse);
    ASSERT_GE(held, 0);

    // The expected count is the five stale names plus the three copies from the killed saves; the
    // held copy is not counted.
    EXPECT_EQ(DeleteStaleProgramSaveCopies(folder.Path()), stale.size() + 3);
    for (const QString& name : stale)
        EXPECT_FALSE(folder.Exists(name)) << name.toStdString();
    for (const QString& name : kept + QStringList{"plorin.ini", "plorin.ini.Lnk123"})
        EXPECT_TRUE(folder.Exists(name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(inUse)));
    EXPECT_TRUE(FolderNames(folder.Path("cameras")).isEmpty());
    // Only copies go; the target itself keeps its bytes.
    EXPECT_EQ(folder.Read("plorin.ini"), QByteArray("[A]\r\n"));
    ::close(held);
}

TEST(TempFiles, TheNextSaveOfAUsersFileCleansWhatAKilledOneLeft)
{
    TestFolder folder;
    QTemporaryDir projects;  // anybody's folder: only a save of the file itself cleans there
    const QString project = projects.filePath(QStringLiteral("line.ybx"));
    for (const char* name : {"line.ybx", "line.ybx.v2test", "line.ybx.a1B2c3", ".other.ybx.qm-tmp-a1B2c3"}) {
        QFile file(projects.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    KillASave(project);
    // Five entries: the four files written above plus the copy left by the killed save.
    ASSERT_EQ(FolderNames(projects.path()).size(), 5);
    // Start-up cleaning covers only the program folder, so the projects folder still holds five
    // entries afterwards.
    DeleteStaleProgramSaveCopies(folder.Path());  // a start never touches the user's folder
    ASSERT_EQ(FolderNames(projects.path()).size(), 5);
    ASSERT_TRUE(ReplaceFile(QFile::encodeName(project).toStdString(), std::string("new")));
    // After ReplaceFile, only the killed save's own copy is gone. The hand-written look-alikes
    // stay, including line.ybx.a1B2c3 and another file's ".qm-tmp-" name.
    EXPECT_EQ(FolderNames(projects.path()),
              (QStringList{".other.ybx.qm-tmp-a1B2c3", "line.ybx", "line.ybx.a1B2c3", "line.ybx.v2test"}));
    QFile saved(project);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new"));
}
