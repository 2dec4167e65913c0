// The README's `make run` path: scripts/run-program starts the program from its folder with only
// the arguments it was given, and the real program started that way opens its start-up sight.
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One bound for every wait here: start, finish and reading the program's log.
constexpr int kWaitMs = 60000;
// The script path comes from the source tree named by the QUEL_SOURCE_DIR compile definition.
const QString kScript = QStringLiteral(QUEL_SOURCE_DIR "/scripts/run-program");

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // "zol" is the program folder handed to the script, "elsewhere" the working folder the
        // script is started from, and "tmp" the TMPDIR.
        for (const char* dir : {"zol", "elsewhere", "tmp"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(dir));
    }
    QString Path(const QString& relative) const { return m_root.path() + "/" + relative; }

    // The script run from "elsewhere", offscreen, without XDG_RUNTIME_DIR and with a TMPDIR of its own.
    void Start(QProcess& process, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // With XDG_RUNTIME_DIR removed the program must fall back to a folder under TMPDIR, which
        // the second test inspects.
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", Path("tmp"));
        env.insert("XDG_DATA_HOME", Path("data"));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        // Turns on debug output for the quelmark.sights category, whose line on standard error the
        // second test waits for.
        env.insert("QT_LOGGING_RULES", "quelmark.sights.debug=true");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(Path("elsewhere"));
        // The script is run through bash with the program folder as its first argument and the
        // test's arguments after it.
        process.start("bash", QStringList{kScript, Path("zol")} + arguments);
        ASSERT_TRUE(process.waitForStarted(kWaitMs));
    }

    QTemporaryDir m_root;
};

// Recursive copy of the files under `from`, keeping their relative paths; hidden files and empty
// folders are not copied, and the first failed mkpath or copy ends it with false, including a copy
// onto a file that already exists.
bool CopyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
        // Permissions are carried over so that executables in the program folder stay executable.
        QFile::setPermissions(target, QFileInfo(source).permissions());
    }
    return true;
}

}  // namespace

TEST_F(RunScriptTest, PassesOnlyItsOwnArgumentsWithRelativePathsFromWhereItWasStarted)
{
    // a stand-in program that reports where it runs and what it was given, one item a line
    QFile fake(Path("zol/quelmark"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // Prints its working folder, then each argument in brackets, so empty arguments and ones with
    // spaces stay visible.
    fake.write("#!/bin/sh\npwd\nfor a in \"$@\"; do echo \"[$a]\"; done\n");
    fake.close();
    ASSERT_TRUE(fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    // Canonical because the temporary path may go through symlinks, while the paths the script
    // builds are compared as text.
    const QString here = QFileInfo(Path("elsewhere")).canonicalFilePath();
    struct Case { QStringList arguments; QStringList seen; };
    // Relative arguments are expected resolved against the start folder and absolute ones kept; in
    // the last case "-style" passes as it is while "fusion", not starting with a dash, is resolved
    // like a path.
    const Case cases[] = {
        {{}, {}},
        {{"project.ybx"}, {"[" + here + "/project.ybx]"}},
        {{"sub/my project.ybx"}, {"[" + here + "/sub/my project.ybx]"}},
        {{"/data/p.ybx"}, {"[/data/p.ybx]"}},
        {{"-style", "fusion"}, {"[-style]", "[" + here + "/fusion]"}},
    };
    for (const Case& c : cases) {
        QProcess script;
        Start(script, c.arguments);
        ASSERT_TRUE(script.waitForFinished(kWaitMs));
        EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        QStringList lines = QString::fromUtf8(script.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        // The first output line is the pwd, which must be the program folder rather than
        // "elsewhere".
        EXPECT_EQ(QFileInfo(lines.takeFirst()).canonicalFilePath().toStdString(),
                  QFileInfo(Path("zol")).canonicalFilePath().toStdString())
            << "the program runs in its own folder";
        EXPECT_EQ(lines.join(' ').toStdString(), c.seen.join(' ').toStdString()) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(RunScriptTest, ProgramOpensTheSampleSightWithoutARuntimeFolderWarning)
{
    ASSERT_TRUE(CopyFolder(QStringLiteral(QUEL_PROGRAM_FOLDER), Path("zol")));
    ASSERT_TRUE(QFileInfo::exists(Path("zol/resource/defacam")));
    QFile settings(Path("zol/plorin.ini"));  // a fresh settings file without the start-up notice
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[COMMON]\r\nshow_douknow=0\r\n");
    settings.close();
    QProcess program;
    Start(program, {});

    QByteArray log;
    QDeadlineTimer deadline(kWaitMs);
    // Gathers standard error until the sight line appears, the program ends, or the deadline
    // passes.
    while (!log.contains("opened on Mockgrab") && program.state() == QProcess::Running && !deadline.hasExpired()) {
        program.waitForReadyRead(100);
        log += program.readAllStandardError();
    }
    EXPECT_TRUE(log.contains("opened on Mockgrab device 0")) << log.toStdString();

    // The fallback folder is TMPDIR/quelmark-<uid>; lstat reports a symlink itself rather than its
    // target.
    const QString runtime = Path("tmp/quelmark-" + QString::number(::getuid()));
    struct stat info = {};
    ASSERT_EQ(::lstat(runtime.toLocal8Bit().constData(), &info), 0);
    // 07777 keeps the set-id and sticky bits, so only exactly 0700 passes.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_FALSE(QDir(runtime).isEmpty()) << "the instance lock lives in the private runtime folder";

    program.terminate();  // closes the main frame like its close button
    EXPECT_TRUE(program.waitForFinished(kWaitMs));
    log += program.readAllStandardError();
    EXPECT_EQ(program.exitCode(), 0);
    // The whole log, shut-down included, must not mention the variable at all.
    EXPECT_FALSE(log.contains("XDG_RUNTIME_DIR")) << log.toStdString();
}
