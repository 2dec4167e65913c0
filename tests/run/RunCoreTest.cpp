// The run control over a windowless Mockgrab sight, the real script engine and a temporary store.
#include "RunTestSupport.h"
#include "../platform/PtyPair.h"
#include "../platform/RtuPeer.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "InspectDonePayload.h"
#include "MotionDrivers.h"
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "CTcpFreeSlave.h"
#include "CommDevices.h"
#include "ProgramGlobalsReset.h"
#include "RunControl.h"
#include "SeamDoubles.h"
#include "SimulatedTrvMotion.h"
#include "Settings.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Each test gets a fresh program folder with three gray frames, a FakeRunHost reading them as its
// camera, a real store and script engine, and a RunControl over all three; the receiver hands
// every done message back to that RunControl, so a cycle only completes once its message has gone
// through the event loop.
class RunCoreTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The assignments that follow set the project state, trigger type, task type and hooks
        // each test expects, whatever the reset left behind.
        ResetProgramGlobals();
        ProjectOpen = true;
        TriggerType = 0;
        InspectTaskType = 0;
        StartupScript.clear();
        BeforeInspectScript.clear();
        AfterInspectScript.clear();
        // Values 10, 20 and 30 become files 1.bmp, 2.bmp and 3.bmp, each an 8x6 image filled with
        // that gray level; tests tell which frame a cycle shot by the first byte the panes
        // receive.
        for (int value : {10, 20, 30})
            WriteFilled(m_folder.Path(QStringLiteral("resource/defacam/%1.bmp").arg(value / 10)), RIT_GRAY, 8, 6, value);
        QDir(m_folder.Path()).mkpath(QStringLiteral("logimg"));
        QDir(m_folder.Path()).mkpath(QStringLiteral("records"));
        ProfileWriteText(QStringLiteral("COMMON"), QStringLiteral("log_image_path"), QStringLiteral("logimg"));
        ProfileWriteText(QStringLiteral("MVOP"), QStringLiteral("record_path"), QStringLiteral("records"));
        // The host must exist before RunControl, which takes it by reference together with the
        // store and the engine.
        m_host = std::make_unique<FakeRunHost>(m_folder.Path(QStringLiteral("resource/defacam")), m_receiver);
        ASSERT_TRUE(m_host->camera);
        m_run = std::make_unique<RunControl>(*m_host, m_store, m_engine);
        // The lambda reads m_run only when it is called, so it reaches whichever RunControl the
        // member holds at that moment.
        m_receiver.onInspectDone = [this](CAppMessageEvent* message) { m_run->OnInspectDone(message); };
        // Registered so that lines and done messages posted to the main window land in m_receiver,
        // where the tests read lines and doneOk.
        SetMainWindowReceiver(&m_receiver);
    }
    // The failing-start test calls this between its cases as well as at the end, so it must
    // tolerate a null m_run and repeated calls.
    void TearDown() override
    {
        // The run control is destroyed while the receiver is still registered; the receiver is
        // detached only afterwards.
        m_run.reset();
        SetMainWindowReceiver(nullptr);
        // Clears the globals a run leaves behind; a stop inside a hook, for example, leaves
        // ScriptStopping at 1.
        RunState = 0;
        ScriptStopping = 0;
        TriggerType = 0;
    }

    // Stops on another thread's watch: a stop that hangs fails the test instead of the run.
    void StopWithin(int ms)
    {
        // The stop is timed on the test's own thread: if it runs past ms, the expectation fails
        // but the test goes on.
        const auto begin = std::chrono::steady_clock::now();
        m_run->OnStopRun();
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(ms));
        // After any stop the run state is 0 and both the engine and the store are closed.
        EXPECT_EQ(RunState.load(), 0);
        EXPECT_FALSE(m_engine.IsOpen());
        EXPECT_FALSE(m_store.IsOpen());
    }
    /// A two-mark compensation whose MARK1 names no tool: the sight refuses to prepare it.
    void RefuseCompensation()
    {
        // The sight posts its refusal through this notify window, so the line reaches
        // m_receiver.lines.
        m_host->view.SetNotifyWnd(&m_receiver);
        // Mode 1 asks for the two-mark compensation, and MARK1 names "nothing", which matches no
        // tool, so preparation fails.
        m_host->view.GetCompensation().mode = 1;
        m_host->view.GetCompensation().mark1Name = QStringLiteral("nothing");
    }
    QStringList LogImages() const
    {
        // Files only, sorted by name; the tests parse the cycle counter out of each name.
        return QDir(m_folder.Path(QStringLiteral("logimg"))).entryList(QDir::Files, QDir::Name);
    }

    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    RunReceiver m_receiver;
    CAppVarsManager m_store;
    CInterpreteZol m_engine;
    std::unique_ptr<FakeRunHost> m_host;
    std::unique_ptr<RunControl> m_run;
};

// For each case, one start step is made to fail on a rebuilt fixture; OnInspectRun must then
// return false with no worker, no open store or engine, and no LockButtons call on the panes.
TEST_F(RunCoreTest, EveryFailingStartStepUnwindsAndStartsNothing)
{
    struct Case {
        const char* name;
        std::function<void(RunCoreTest&)> arrange;
        const char* expectedLine;
    };
    // Cases with a null line are checked on state alone. The store case makes a directory at
    // appvars.zoldb, where the store expects a file.
    const Case cases[] = {
        {"no active sight", [](RunCoreTest& t) { t.m_host->hasActive = false; }, "没有活动视场"},
        {"a device kind this build cannot drive",
         [](RunCoreTest&) { ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("comm_device_type"), 2); },
         "通讯设备类型2"},
        {"a store that cannot be opened",
         [](RunCoreTest& t) { QDir(t.m_folder.Path()).mkpath(QStringLiteral("appvars.zoldb")); }, nullptr},
        {"a sight name no script can hold", [](RunCoreTest& t) { t.m_host->view.SetName(QStringLiteral("end")); },
         "视场名称不能用于脚本"},
        {"a hook that does not compile", [](RunCoreTest&) { AfterInspectScript = QStringLiteral("x = = 1"); }, nullptr},
        {"a camera that does not start", [](RunCoreTest& t) { t.m_host->failCameraStart = true; }, "视场sight1相机启动失败"},
        {"a compensation without its mark", [](RunCoreTest& t) { t.RefuseCompensation(); }, "没有合适的算子作为mark1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is rebuilt from scratch: the ini is emptied and the store path removed, so an
        // earlier case's device type or directory does not carry over. SetUp then rewrites the log
        // and record paths.
        TearDown();
        m_seams.boxes.asked.clear();
        m_receiver.lines.clear();
        m_folder.Write(QStringLiteral("plorin.ini"), QByteArray());
        QDir(m_folder.Path(QStringLiteral("appvars.zoldb"))).removeRecursively();
        AfterInspectScript.clear();
        SetUp();
        c.arrange(*this);
        EXPECT_FALSE(m_run->OnInspectRun());
        EXPECT_EQ(RunState.load(), 0);
        EXPECT_FALSE(m_run->IsWorkerRunning());
        EXPECT_FALSE(m_store.IsOpen());
        EXPECT_FALSE(m_engine.IsOpen());
        EXPECT_TRUE(m_host->panes.Named(QStringLiteral("LockButtons")).empty());
        if (c.expectedLine) {
            // Lines arrive as posted messages, so events are processed until the expected line
            // appears; on failure all lines are printed, joined with '|'.
            EXPECT_TRUE(ProcessUntil([&] { return m_receiver.HasLine(QString::fromUtf8(c.expectedLine)); }))
                << m_receiver.lines.join(QLatin1Char('|')).toStdString();
        }
    }
    // Leaves a fresh host and run control behind the last case's arrangement for the closing
    // TearDown.
    SetUp();
    AfterInspectScript.clear();
}

// Three manual triggers: zol.total counts the cycles before each, the record images wrap at
// max_image_count 3, the panes see the run's order, and the prompt's "结束" stops the run.
TEST_F(RunCoreTest, ManualRunCountsCyclesWrapsImageNamesAndEndsAtThePrompt)
{
    // With a maximum of 3 the saved-image counter wraps after three saves. Value 0 for the
    // defect-only option saves every cycle, and this format value yields the .bmp names matched
    // below.
    ProfileWriteInt(QStringLiteral("COMMON"), QStringLiteral("max_image_count"), 3);
    ProfileWriteInt(QStringLiteral("COMMON"), QStringLiteral("save_defect_image_only"), 0);
    ProfileWriteInt(QStringLiteral("COMMON"), QStringLiteral("log_image_format"), 1);
    // zol.ack set by the hook reappears as RunContext().resultCode.
    AfterInspectScript = QStringLiteral("trace(zol.total)\nzol.ack = 7");
    // Four true answers give four cycles; once the answers run out, the prompt answers "结束" and
    // the run stops.
    m_seams.prompts.answers = {true, true, true, true};  // then "结束"
    ASSERT_TRUE(m_run->OnInspectRun());
    EXPECT_EQ(RunState.load(), 2);
    EXPECT_EQ(m_host->workMode, -5);
    ASSERT_TRUE(ProcessUntil([&] { return RunState.load() == 0; }));
    // One doneOk entry per cycle; 1 marks a successful cycle.
    EXPECT_EQ(m_receiver.doneOk, (std::vector<int>{1, 1, 1, 1}));
    QStringList totals;
    for (const QString& line : m_receiver.lines)
        if (line.startsWith(QStringLiteral("trace -> ")))
            totals << line.mid(9).trimmed();
    // the counter itself wraps where images are saved, so the fourth cycle starts from 0 again
    EXPECT_EQ(totals, (QStringList{"0.000000", "1.000000", "2.000000", "0.000000"}));
    EXPECT_EQ(m_run->RunContext().resultCode.load(), 7);
    QStringList counters;
    // Names look like sight1_<14 digits>_<counter>.bmp. Four cycles leave only three files, one
    // per counter value 0, 1 and 2, because the counter wraps at 3.
    for (const QString& name : LogImages()) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^sight1_\\d{14}_(\\d+)\\.bmp$")).match(name);
        ASSERT_TRUE(m.hasMatch()) << name.toStdString();
        counters << m.captured(1);
    }
    counters.sort();
    EXPECT_EQ(counters, (QStringList{"0", "1", "2"})) << "cycle 4 wrote counter 1 again";
    // The first five pane calls show the order of the run's start.
    const QStringList start = m_host->panes.Names().mid(0, 5);
    EXPECT_EQ(start, (QStringList{"ClearInspectionImages", "ShowPage", "ShowInspecting", "ResetColumns", "LockButtons"}));
    const std::vector<PaneCall> pushed = m_host->panes.Named(QStringLiteral("PushImage"));
    // One image push per cycle. First bytes 10, 20 and 30 show the camera walking 1.bmp, 2.bmp and
    // 3.bmp in order.
    ASSERT_EQ(pushed.size(), 4u);
    EXPECT_EQ(pushed[0].firstByte, 10);
    EXPECT_EQ(pushed[1].firstByte, 20);
    EXPECT_EQ(pushed[2].firstByte, 30);
    // The last three pane calls show the order of the run's end.
    EXPECT_EQ(m_host->panes.Names().mid(m_host->panes.Names().size() - 3),
              (QStringList{"ShowIdle", "ShowPage", "LockButtons"}));
    EXPECT_FALSE(m_store.IsOpen());
    EXPECT_FALSE(m_engine.IsOpen());
}

TEST_F(RunCoreTest, DefectImagesOnlySaveTheCyclesJudgedBadInQualityInspection)
{
    // Task type 1 is the quality inspection in which the defect-only option is honoured.
    InspectTaskType = 1;
    ProfileWriteInt(QStringLiteral("COMMON"), QStringLiteral("save_defect_image_only"), 1);
    // Cycle totals run 0, 1, 2, so var.good is false only when total is 1, the second cycle. That
    // cycle alone is saved, as a .png because no format is set.
    AfterInspectScript = QStringLiteral("var.good = zol.total ~= 1");
    m_seams.prompts.answers = {true, true, true};
    ASSERT_TRUE(m_run->OnInspectRun());
    ASSERT_TRUE(ProcessUntil([&] { return RunState.load() == 0; }));
    ASSERT_EQ(LogImages().size(), 1) << LogImages().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(LogImages().first().endsWith(QStringLiteral("_2.png"))) << "only the second cycle was bad";
    std::vector<int> verdicts;
    for (const PaneCall& call : m_host->panes.Named(QStringLiteral("PushImage")))
        verdicts.push_back(call.value);
    // The panes see verdict 2 for the bad cycle and 1 for the good ones.
    EXPECT_EQ(verdicts, (std::vector<int>{1, 2, 1}));

    // in another task type the option blocks every record image
    QDir(m_folder.Path(QStringLiteral("logimg"))).removeRecursively();
    QDir(m_folder.Path()).mkpath(QStringLiteral("logimg"));
    InspectTaskType = 0;
    AfterInspectScript = QStringLiteral("trace(zol.total)");
    m_receiver.lines.clear();
    m_seams.prompts.answers = {true, true, true};
    ASSERT_TRUE(m_run->OnInspectRun());
    ASSERT_TRUE(ProcessUntil([&] { return RunState.load() == 0; }));
    EXPECT_TRUE(LogImages().isEmpty());
    // The raw lines keep their trailing space. With nothing saved, nothing wraps, and zol.total is
    // simply 0, 1, 2.
    EXPECT_EQ(m_receiver.lines.filter(QStringLiteral("trace -> ")),
              (QStringList{"trace -> 0.000000 ", "trace -> 1.000000 ", "trace -> 2.000000 "}))
        << "without saving the counter never wraps: zol.total is 0..n-1";
}

TEST_F(RunCoreTest, AFailedShotClearsCycleOkAndLeavesThePanesAlone)
{
    // No trigger is answered, so the only cycle's shot fails: doneOk gets 0, the acquisition
    // failure is logged, and neither a result nor an image reaches the panes.
    m_host->freeRunning = true;  // a free-running camera answers no trigger
    m_seams.prompts.answers = {true};
    ASSERT_TRUE(m_run->OnInspectRun());
    ASSERT_TRUE(ProcessUntil([&] { return RunState.load() == 0; }));
    EXPECT_EQ(m_receiver.doneOk, (std::vector<int>{0}));
    EXPECT_TRUE(m_receiver.HasLine(QStringLiteral("视场sight1相机图像获取失败")));
    EXPECT_TRUE(m_host->panes.Named(QStringLiteral("UpdateResult")).empty());
    EXPECT_TRUE(m_host->panes.Named(QStringLiteral("PushImage")).empty());
}

TEST_F(RunCoreTest, StopIsPromptIdleWithThePromptOpenAndInsideAHook)
{
    // With no run, the stop touches neither the panes nor the sights.
    m_run->OnStopRun();  // idle: nothing happens
    EXPECT_TRUE(m_host->panes.calls.empty());
    EXPECT_EQ(m_host->stops, 0);

    // holdOpen keeps the first prompt open, so the run sits waiting at it when the stop comes.
    m_seams.prompts.holdOpen = true;
    ASSERT_TRUE(m_run->OnInspectRun());
    EXPECT_TRUE(m_seams.prompts.IsOpen());
    StopWithin(5000);
    EXPECT_FALSE(m_seams.prompts.IsOpen()) << "the stop takes the prompt down";
    m_seams.prompts.holdOpen = false;

    // Two hooks that never return on their own: a long delay and an endless loop. The test waits
    // for "in" to be traced so that the stop lands inside the hook, and afterwards ScriptStopping
    // stays at 1.
    for (const char* hook : {"trace('in')\ndelay(60000)", "trace('in')\nWHILE true DO\nAGAIN"}) {
        SCOPED_TRACE(hook);
        m_receiver.lines.clear();
        BeforeInspectScript = QString::fromUtf8(hook);
        m_seams.prompts.answers = {true};
        ASSERT_TRUE(m_run->OnInspectRun());
        ASSERT_TRUE(ProcessUntil([&] { return m_receiver.HasLine(QStringLiteral("trace -> in")); }));
        StopWithin(5000);
        EXPECT_EQ(ScriptStopping.load(), 1);
    }
}

TEST_F(RunCoreTest, StopWithTheRunStateSetButNothingStartedIsSafe)
{
    // The state is set by hand with no run started. The stop still stops the sights once and
    // clears the state; a second stop sees state 0 and does nothing.
    RunState = 2;
    m_run->OnStopRun();
    EXPECT_EQ(RunState.load(), 0);
    EXPECT_EQ(m_host->stops, 1);
    m_run->OnStopRun();
    EXPECT_EQ(m_host->stops, 1) << "idempotent";
}

TEST_F(RunCoreTest, ADoneMessageOfAnEarlierRunIsDropped)
{
    // The first run waits at the held prompt and is stopped, and a second run starts. A done
    // message carrying runSerial - 1, the serial of the earlier run, must be ignored, so no result
    // update reaches the panes.
    m_seams.prompts.holdOpen = true;
    ASSERT_TRUE(m_run->OnInspectRun());
    m_run->OnStopRun();
    ASSERT_TRUE(m_run->OnInspectRun());
    CAppMessageEvent stale(MsgInspectDone, 1, 0, std::make_unique<InspectDonePayload>(m_run->RunContext().runSerial - 1));
    m_run->OnInspectDone(&stale);
    EXPECT_TRUE(m_host->panes.Named(QStringLiteral("UpdateResult")).empty());
    // Ends the second run before TearDown.
    m_run->OnStopRun();
}

TEST_F(RunCoreTest, SingleInspectionRunsBothHooksAndReportsTheResultCode)
{
    // A single inspection must still run its hooks even though ScriptStopping is left at 1; the
    // reported result code 5 comes from the hook.
    ScriptStopping = 1;  // as a stopped run leaves it
    m_host->view.SetViewType(-5, 0);
    AfterInspectScript = QStringLiteral("zol.ack = 5\nzol.snapshot()");
    m_run->OnInspectCurrent();
    ASSERT_TRUE(ProcessUntil([&] { return m_receiver.HasLine(QStringLiteral("检测结束")); }));
    EXPECT_TRUE(m_receiver.HasLine(QStringLiteral("当前检测任务类型: 默认, 结果码: 5")));
    EXPECT_EQ(m_run->RunContext().resultCode.load(), 5);
    EXPECT_FALSE(m_engine.IsOpen());
    EXPECT_FALSE(m_store.IsOpen());
    // With no worker, zol.snapshot writes no record image.
    EXPECT_TRUE(LogImages().isEmpty()) << "zol.snapshot does nothing without a worker";
    EXPECT_EQ(m_host->panes.Names(), QStringList{QStringLiteral("UpdateReadingValues")})
        << "only the readings follow a single inspection";
}

TEST_F(RunCoreTest, SingleInspectionRefusedByTheCompensationClosesEverythingAndRunsNoHook)
{
    m_host->view.SetViewType(-5, 0);
    // The compensation is refused before inspection starts: the mark1 line appears, the start line
    // never does, and the store and engine end up closed.
    RefuseCompensation();
    AfterInspectScript = QStringLiteral("zol.ack = 5");
    m_run->OnInspectCurrent();
    ASSERT_TRUE(ProcessUntil([&] { return m_receiver.HasLine(QString::fromUtf8("没有合适的算子作为mark1")); }));
    EXPECT_FALSE(m_receiver.HasLine(QStringLiteral("开始检测当前图像")));
    EXPECT_FALSE(m_store.IsOpen());
    EXPECT_FALSE(m_engine.IsOpen());
}

}  // namespace

// External triggering through the TCP free slave: each request runs one real cycle whose script
// sets the variables the reply shows.
TEST_F(RunCoreTest, FreeSlaveRequestsOnTcpAndAPtyRunACycleAndGetTheTemplatedReply)
{
    // Trigger type 1 lets the comm device start the cycles. Port 0 makes the system pick a free
    // port, which is read back through BoundPort.
    TriggerType = 1;
    InspectTaskType = 1;
    ProfileWriteText(QStringLiteral("IOMODULE"), QStringLiteral("net_addr"), QStringLiteral("127.0.0.1"));
    ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("net_port"), 0);
    ProfileWriteText(QStringLiteral("SLAVECOMM"), QStringLiteral("request"), QStringLiteral("TRIG"));
    // With var.good true and n[1] at 7.9, this template yields the expected reply "OK 1,007\r\n",
    // 10 bytes long.
    ProfileWriteText(QStringLiteral("SLAVECOMM"), QStringLiteral("response"), QStringLiteral("OK ${var.good:i},${VAR.n[1] : 3}"));
    ProfileWriteInt(QStringLiteral("SLAVECOMM"), QStringLiteral("delimiter"), 3);
    AfterInspectScript = QStringLiteral("var.good = true");
    {
        // Saved and closed before the run, so the run's store opens a file that already holds 7.9.
        CAppVarsManager saved;  // n[1] as the store file holds it when the run opens the store
        ASSERT_TRUE(saved.Open(m_folder.Path(QStringLiteral("appvars.zoldb")).toStdString(), 1));
        ASSERT_TRUE(saved.SetReal(saved.FindByProgramName("n", 0), 7.9));
        ASSERT_TRUE(saved.Save());
    }
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QString::fromStdString(pty.Path()));
    // Kind 6 is served over TCP through TcpFreeSlave and kind 5 over the pty named as COM1. Each
    // kind gets a new RunControl with real CommDevices, and the done callback is wired to it
    // again.
    for (int kind : {6, 5}) {
        SCOPED_TRACE(kind);
        m_receiver.doneOk.clear();
        m_run = std::make_unique<RunControl>(*m_host, m_store, m_engine, std::make_unique<CommDevices>());
        m_receiver.onInspectDone = [this](CAppMessageEvent* message) { m_run->OnInspectDone(message); };
        ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("comm_device_type"), kind);
        ASSERT_TRUE(m_run->OnInspectRun());
        std::string reply;
        if (kind == 6) {
            const int port = static_cast<CommDevices&>(m_run->Device()).TcpFreeSlave().BoundPort();
            const int peer = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in where{};
            where.sin_family = AF_INET;
            where.sin_port = htons(static_cast<uint16_t>(port));
            inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
            ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
            ASSERT_EQ(send(peer, "TRIG\r\n", 6, 0), 6);
            // Reads without blocking while events are processed, so the run can serve the request
            // until all 10 reply bytes have arrived.
            ASSERT_TRUE(ProcessUntil([&] {
                char chunk[64];
                const ssize_t n = recv(peer, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0) reply.append(chunk, static_cast<std::size_t>(n));
                return reply.size() >= 10;
            }));
            close(peer);
        } else {
            pty.Send("TRIG\r\n");
            ASSERT_TRUE(ProcessUntil([&] {
                // Asks only for the bytes still missing from the 10-byte reply.
                reply += pty.Receive(10 - reply.size(), std::chrono::milliseconds(10));
                return reply.size() >= 10;
            }));
        }
        EXPECT_EQ(reply, "OK 1,007\r\n");
        EXPECT_EQ(m_receiver.doneOk, (std::vector<int>{1}));
        // Each kind's run is stopped before the next iteration replaces m_run.
        StopWithin(5000);
    }
}


namespace {

TEST_F(RunCoreTest, ModbusRunGivesOneCyclePerRisingEdge)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // RtuPeer answers on the master side of the pty; the test sets the trigger level in its
    // register 0 and reads result registers 10 and 20.
    RtuPeer peer(pty.Master());
    m_run = std::make_unique<RunControl>(*m_host, m_store, m_engine, std::make_unique<CommDevices>());
    m_receiver.onInspectDone = [this](CAppMessageEvent* message) { m_run->OnInspectDone(message); };
    TriggerType = 1;
    InspectTaskType = 1;
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QString::fromStdString(pty.Path()));
    const std::pair<const char*, int> keys[] = {{"comm_device_type", 2}, {"comm_port_index", 0}, {"trig_memtype", 3},
                                                {"trig_datatype", 2},    {"output_result", 1},   {"result_memtype", 6},
                                                {"result_datatype", 2},  {"result_memaddr", 10}, {"notify_duration", 0}};
    for (const auto& [key, value] : keys) ProfileWriteInt(QStringLiteral("IOMODULE"), QString::fromLatin1(key), value);
    // Each cycle acks 5, pulsed to register 10, and writes zol.total + 100 to register 20; the
    // third cycle has total 2 and writes 102.
    AfterInspectScript = QStringLiteral("var.good = true\nzol.ack = 5\nmbr_write(__DEVICE_HANDLE_, 2, 6, 20, zol.total + 100)");
    ASSERT_TRUE(m_run->OnInspectRun());
    auto setLevel = [&peer](int level) { peer.WithMap([level](modbus_mapping_t& m) { m.tab_registers[0] = static_cast<uint16_t>(level); }); };
    // The condition never holds, so each call just processes events for 300 ms.
    auto pause = [] { ProcessUntil([] { return false; }, 300); };
    pause();  // the first poll only records the level
    // Each rise of the level starts exactly one cycle; staying high starts none, and falling back
    // to 0 arms the next edge.
    for (int edge = 1; edge <= 3; ++edge) {
        setLevel(1);
        ASSERT_TRUE(ProcessUntil([&] { return static_cast<int>(m_receiver.doneOk.size()) >= edge; }, 5000)) << edge;
        pause();  // the level stays high: no second cycle
        setLevel(0);
        pause();
    }
    StopWithin(5000);
    EXPECT_EQ(m_receiver.doneOk, (std::vector<int>{1, 1, 1}));
    peer.WithMap([](modbus_mapping_t& m) {
        EXPECT_EQ(m.tab_registers[10], 0);   // the pulse of ack 5 has ended
        EXPECT_EQ(m.tab_registers[20], 102); // the third cycle's own write through the device handle
    });
    int pulses = 0;
    // An RTU write-single-register frame is 8 bytes: unit, function 6, address high and low bytes,
    // value high and low bytes, and a CRC. One frame per cycle writes 5 at address 10.
    for (const std::string& frame : peer.Frames())
        pulses += frame.size() == 8 && frame[1] == 6 && frame[3] == 10 && frame[5] == 5;  // FC6 at 10 with 5
    EXPECT_EQ(pulses, 3);
}

// The stop halts the motion platform after the trigger thread ended and before the worker is joined,
// so a worker busy in a motion command does not keep the platform moving until the device closes.
TEST_F(RunCoreTest, StopHaltsTheMotionPlatformBeforeTheWorkerEnds)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SimulatedTrvMotion* motion = nullptr;
    // The factory keeps a pointer to the simulated platform the device creates, so the test can
    // read its calls.
    SetTrvMotionDriver([&motion] {
        auto made = std::make_unique<SimulatedTrvMotion>();
        motion = made.get();
        return made;
    });
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QString::fromStdString(pty.Path()));
    ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("comm_device_type"), 3);
    ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("comm_port_index"), 0);
    TriggerType = 3;
    m_run = std::make_unique<RunControl>(*m_host, m_store, m_engine, std::make_unique<CommDevices>());
    ASSERT_TRUE(m_run->OnInspectRun());
    ASSERT_NE(motion, nullptr);
    std::vector<std::string> atSightStop;
    // Snapshots the platform's calls at the moment the sights stop; a new last call "stop" there
    // means the halt came before the device closed.
    m_host->onStopSights = [&] { atSightStop = motion->Calls(); };
    const std::size_t before = motion->Calls().size();
    StopWithin(5000);
    ASSERT_GT(atSightStop.size(), before);
    EXPECT_EQ(atSightStop.back(), "stop");  // halted while the device was still open
    // Clears the factory so later tests do not get the simulated driver.
    SetTrvMotionDriver({});
}

// With frame information shown, every cycle rewrites the pixel-bar text, not only the run's start.
TEST_F(RunCoreTest, EachCycleUpdatesThePixelBarText)
{
    ProfileWriteInt(QStringLiteral("SIGHT"), QStringLiteral("show_frame_info"), 1);
    std::atomic<int> updates{0};
    // Only mode 1 updates are counted; three cycles must give three, one per cycle.
    m_host->sight.updatePixelBarText = [&updates](int mode) {
        if (mode == 1)
            ++updates;
    };
    m_seams.prompts.answers = {true, true, true};  // three cycles, then "结束"
    ASSERT_TRUE(m_run->OnInspectRun());
    ASSERT_TRUE(ProcessUntil([&] { return RunState.load() == 0; }));
    EXPECT_EQ(m_receiver.doneOk.size(), 3u);
    EXPECT_EQ(updates.load(), 3);
}

}  // namespace
