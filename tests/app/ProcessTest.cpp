// The real program started in a temporary program folder: tmp clean-up, clean shut-down, and a
// second start that raises the first and ends.
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 30000;

class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zolprog-XXXXXX");
        ASSERT_TRUE(m_root->isValid());
        QDir root(m_root->path());
        for (const char* dir : {"zol/tmp", "run", "elsewhere"})
            ASSERT_TRUE(root.mkpath(dir));
        QFile::setPermissions(Path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(QFile::copy(QUELMARK_EXE, Path("zol/quelmark")));
        QFile::setPermissions(Path("zol/quelmark"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString Path(const QString& relative) const { return m_root->path() + "/" + relative; }
    QString SocketPath() const { return Path("run/quelmark.socket"); }

    void Touch(const QString& relative)
    {
        QFile f(Path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // Started from another folder, so the program folder must come from the executable's place.
    void Start(QProcess& process, const QStringList& arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", Path("run"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(Path("elsewhere"));
        process.start(Path("zol/quelmark"), arguments);
        ASSERT_TRUE(process.waitForStarted(kWaitMs));
    }

    // Waits until `done` holds or the process ends; false on either timeout or end.
    template <typename Pred>
    static bool WaitUntil(QProcess& process, Pred done)
    {
        QDeadlineTimer deadline(kWaitMs);
        while (!done()) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(50);  // also a bounded wait for the next check
        }
        return true;
    }

    static void StopCleanly(QProcess& process)
    {
        process.terminate();  // closes the main frame like its close button
        ASSERT_TRUE(process.waitForFinished(kWaitMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    std::unique_ptr<QTemporaryDir> m_root;
};

}  // namespace

TEST_F(ProgramProcess, StartUpClearsTheProgramsTemporaryFilesAndClosingExitsZero)
{
    for (const char* name : {"zol/tmp/__sight1_5.bm_", "zol/tmp/zolprocscri.tmp", "zol/tmp/my notes.txt",
                             "elsewhere/zolprocscri.tmp"})
        Touch(name);
    QProcess program;
    Start(program);
    ASSERT_TRUE(WaitUntil(program, [&] { return QFileInfo::exists(SocketPath()); }))
        << program.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("zol/tmp/__sight1_5.bm_")));
    EXPECT_FALSE(QFileInfo::exists(Path("zol/tmp/zolprocscri.tmp")));
    EXPECT_TRUE(QFileInfo::exists(Path("zol/tmp/my notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(Path("elsewhere/zolprocscri.tmp")));  // not the program folder
    StopCleanly(program);
}

TEST_F(ProgramProcess, SecondStartRaisesTheFirstAndExitsZero)
{
    QProcess first;
    Start(first);
    ASSERT_TRUE(WaitUntil(first, [&] { return QFileInfo::exists(SocketPath()); }));

    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(kWaitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    QByteArray log;
    EXPECT_TRUE(WaitUntil(first, [&] {
        log += first.readAllStandardError();
        return log.contains("brought this instance to the front");
    })) << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    StopCleanly(first);
}

TEST_F(ProgramProcess, HeldLockWithoutAListenerLetsTheNewInstanceStart)
{
    QLockFile lock(Path("run/quelmark.lock"));  // an instance still in its start-up
    ASSERT_TRUE(lock.tryLock(0));
    {
        // an old lock of a live process is still held, however long that process has run
        QFile file(Path("run/quelmark.lock"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }
    Touch("zol/tmp/zolprocscri.tmp");
    QProcess program;
    Start(program);
    // it goes on past the check: start-up empties tmp
    EXPECT_TRUE(WaitUntil(program, [&] { return !QFileInfo::exists(Path("zol/tmp/zolprocscri.tmp")); }));
    EXPECT_FALSE(QFileInfo::exists(SocketPath()));  // only the lock holder answers later starts
    StopCleanly(program);
}

TEST_F(ProgramProcess, StartAfterACrashTakesOverTheLockAndTheSocket)
{
    QProcess crashed;
    Start(crashed);
    ASSERT_TRUE(WaitUntil(crashed, [&] { return QFileInfo::exists(SocketPath()); }));
    crashed.kill();  // leaves its lock file and socket behind
    ASSERT_TRUE(crashed.waitForFinished(kWaitMs));
    ASSERT_TRUE(QFileInfo::exists(Path("run/quelmark.lock")));

    QProcess next;
    Start(next);
    QProcess probe;  // a third start must find the new instance listening and end at once
    ASSERT_TRUE(WaitUntil(next, [&] {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        return socket.waitForConnected(100);
    }));
    Start(probe);
    ASSERT_TRUE(probe.waitForFinished(kWaitMs));
    EXPECT_EQ(probe.exitCode(), 0);
    StopCleanly(next);
}

TEST_F(ProgramProcess, ProjectNamedOnTheCommandLineOpensAndClosingLeavesItUnchanged)
{
    // the golden project: a Mockgrab sight and a Gigegrab camera this machine does not have
    ASSERT_TRUE(QDir(m_root->path()).mkpath("zol/resource/defacam"));
    const QDir samples(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/resource/defacam"));
    for (const QString& name : samples.entryList(QDir::Files))
        QFile::copy(samples.filePath(name), Path("zol/resource/defacam/" + name));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/tests/camera/data/two-sights.ybx"), Path("line.ybx")));
    QFile original(Path("line.ybx"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    QProcess program;
    Start(program, {Path("line.ybx")});
    // the fallback sight's stored frame lands in tmp once the project is read
    ASSERT_TRUE(WaitUntil(program, [&] { return QFileInfo::exists(Path("zol/tmp/sight2.bmp")); }))
        << program.readAllStandardError().toStdString();
    StopCleanly(program);  // no save prompt: the opened design is unchanged
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
}
