// The real program started in a temporary program folder: tmp clean-up, clean shut-down, a
// second start that raises the first and ends, simultaneous starts, a holder that never answers,
// and the signals that end a first start while its notice is open.
#include "SampleImages.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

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
        QFile settings(Path("zol/plorin.ini"));  // no start-up notice
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[COMMON]\r\nshow_douknow=0\r\n");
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
        env.insert("XDG_DATA_HOME", Path("data"));  // the file association goes here
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.remove("WAYLAND_DISPLAY");  // no display: the instance key is the program's name alone
        env.remove("DISPLAY");
        for (const auto& [name, value] : m_extraEnv)
            env.insert(name, value);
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
    std::vector<std::pair<QString, QString>> m_extraEnv;
};

}  // namespace

TEST_F(ProgramProcess, StartUpClearsTheProgramsTemporaryFilesAndClosingExitsZero)
{
    for (const char* name : {"zol/tmp/__sight1_5.bm_", "zol/tmp/zolprocscri.tmp", "zol/tmp/my notes.txt",
                             "elsewhere/zolprocscri.tmp", "zol/tmp/photo.bmp", "zol/tmp/fj12.jpg",
                             "zol/plorin.ini.k3Yq0Z"})
        Touch(name);
    QProcess program;
    Start(program);
    ASSERT_TRUE(WaitUntil(program, [&] { return QFileInfo::exists(SocketPath()); }))
        << program.readAllStandardError().toStdString();
    QProcess probe;  // answered once the running instance's start-up is over, clean-up included
    Start(probe);
    ASSERT_TRUE(probe.waitForFinished(kWaitMs));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path("zol/tmp/__sight1_5.bm_")));
    EXPECT_FALSE(QFileInfo::exists(Path("zol/tmp/zolprocscri.tmp")));
    EXPECT_TRUE(QFileInfo::exists(Path("zol/tmp/my notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(Path("elsewhere/zolprocscri.tmp")));  // not the program folder
    EXPECT_TRUE(QFileInfo::exists(Path("zol/tmp/photo.bmp")));  // never a <sight>.bmp
    EXPECT_TRUE(QFileInfo::exists(Path("zol/tmp/fj12.jpg")));   // a tmp the program did not make
    EXPECT_FALSE(QFileInfo::exists(Path("zol/plorin.ini.k3Yq0Z")));  // an interrupted save's copy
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

TEST_F(ProgramProcess, AStartAgainstAHolderThatNeverAnswersEndsWithItsLine)
{
    // a process that holds the instance lock and never listens
    const int fd = ::open(QFile::encodeName(Path("run/quelmark.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    Touch("zol/tmp/zolprocscri.tmp");
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    Start(program);
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    EXPECT_GE(clock.elapsed(), 9000) << "it retries for up to 10 s";
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_NE(program.exitCode(), 0);
    const QList<QByteArray> lines = program.readAllStandardError().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("did not answer")) << lines[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path("zol/tmp/zolprocscri.tmp"))) << "it never ran as a second instance";
    ::close(fd);
}

TEST_F(ProgramProcess, FiveSimultaneousStartsLeaveExactlyOneInstance)
{
    constexpr int kStarts = 5;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.push_back(std::make_unique<QProcess>());
            Start(*starts.back());
        }
        // every start but one ends at once; the survivor is the one listening
        QDeadlineTimer deadline(kWaitMs);
        const auto running = [&] {
            return std::count_if(starts.begin(), starts.end(),
                                 [](const auto& p) { return p->state() != QProcess::NotRunning; });
        };
        while (running() > 1 && !deadline.hasExpired()) {
            for (const auto& p : starts)
                p->waitForFinished(10);  // a process's state changes only while it is waited on
        }
        EXPECT_EQ(running(), 1) << "round " << round;
        for (const auto& p : starts) {
            if (p->state() == QProcess::NotRunning) {
                EXPECT_EQ(p->exitCode(), 0) << "round " << round << ": " << p->readAllStandardError().toStdString();
            }
        }
        for (const auto& p : starts) {
            if (p->state() != QProcess::NotRunning)
                StopCleanly(*p);
        }
    }
}

TEST_F(ProgramProcess, EachDisplayHasItsOwnInstance)
{
    m_extraEnv = {{"DISPLAY", ":41"}};
    QProcess first;
    Start(first);
    ASSERT_TRUE(WaitUntil(first, [&] { return QFileInfo::exists(Path("run/quelmark-_41.socket")); }));
    m_extraEnv = {{"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":41"}};  // Wayland's name comes first
    QProcess second;
    Start(second);
    ASSERT_TRUE(WaitUntil(second, [&] { return QFileInfo::exists(Path("run/quelmark-wayland-9.socket")); }));
    EXPECT_EQ(first.state(), QProcess::Running);
    StopCleanly(second);
    StopCleanly(first);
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
    ASSERT_TRUE(CopySampleImages(Path("zol/resource/defacam")));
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

TEST_F(ProgramProcess, ASignalDuringTheFirstStartsNoticeEndsItWithTheSettingsKept)
{
    // a first start shows the notice; the settings are an operator's from an earlier version
    const QByteArray kept = "[COMMON]\r\nsave_log_wins_pos=1\r\nprevious_work_mode=-5\r\nsub_work_mode=0\r\n"
                            "inspect_task_type=2\r\nsight_win_tile_type=2\r\n"
                            "[TOOLWIN]\r\noutput_panel_visible=0\r\ninspect_panel_visible=0\r\n";
    QFile settings(Path("zol/plorin.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(kept);
    settings.close();

    // each start ends at its signal, and each later start finds the lock released and runs
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess program;
        Start(program);
        ASSERT_TRUE(WaitUntil(program, [&] { return QFileInfo::exists(SocketPath()); }))
            << program.readAllStandardError().toStdString();
        QThread::msleep(1000);  // past the window's showing: the notice's modal loop runs
        ASSERT_EQ(program.state(), QProcess::Running);
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(2000)) << "still running 2 s after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_EQ(settings.readAll(), kept) << "nothing restored, so nothing saved";
        settings.close();
    }

    QProcess later;
    Start(later);
    ASSERT_TRUE(WaitUntil(later, [&] {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        return socket.waitForConnected(100);
    })) << later.readAllStandardError().toStdString();
    StopCleanly(later);
}

TEST_F(ProgramProcess, ASignalWhileAStartUpMessageIsOpenEndsTheProgram)
{
    QProcess program;
    Start(program, {Path("missing.ybx")});  // start-up says "打开文件错误" and waits for OK
    ASSERT_TRUE(WaitUntil(program, [&] { return QFileInfo::exists(SocketPath()); }));
    QThread::msleep(1000);
    ASSERT_EQ(program.state(), QProcess::Running);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(2000)) << "still running 2 s after the signal";
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}
