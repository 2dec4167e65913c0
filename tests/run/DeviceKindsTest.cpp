// The digital IO, the motion platform and the custom serial protocol in the run layer: their opens
// by kind, their triggers and result writers, and the script functions on them.
#include "../camera/CameraTestSupport.h"
#include "../platform/PtyPair.h"
#include "../platform/TextPeer.h"
#include "StubLink.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CAppVarsManager.h"
#include "CCustProtocol.h"
#include "CInterpreteZol.h"
#include "CommDevices.h"
#include "DeviceResultOutput.h"
#include "DigitalIoDriver.h"
#include "IoInputWatcher.h"
#include "LogLine.h"
#include "MotionDrivers.h"
#include "ProgramGlobalsReset.h"
#include "ScriptDeviceFunctions.h"
#include "Settings.h"
#include "SimulatedDigitalIo.h"
#include "SimulatedTrvMotion.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

/// Keeps every message posted to the main window.
class MessageLog : public QObject {
public:
    // One message posted to the main window: its id, both parameters, and the text of a LogLine
    // payload. The text is left empty for any other payload.
    struct Entry {
        int message;
        std::intptr_t wParam;
        std::intptr_t lParam;
        QString text;
    };
    // Registers this object as the main window receiver for its lifetime. The destructor clears
    // the registration, so nothing keeps posting to a log that is gone.
    MessageLog() { SetMainWindowReceiver(this); }
    ~MessageLog() override { SetMainWindowReceiver(nullptr); }
    // Posted events are queued, so they are delivered to this object first. std::exchange then
    // empties the list, so each call returns only what came since the previous Take. A bare Take()
    // therefore discards older messages.
    std::vector<Entry> Take()
    {
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(m_entries, {});
    }
    // Returns the text of the log-line messages only, in posting order. Other messages taken by
    // the same call are dropped.
    QStringList Lines()
    {
        QStringList lines;
        for (const Entry& e : Take())
            if (e.message == MsgLogLine) lines << e.text;
        return lines;
    }

protected:
    // Events that are not CAppMessageEvent are ignored. Entries are kept in arrival order, which
    // the event-order checks compare against.
    void customEvent(QEvent* event) override
    {
        auto* m = dynamic_cast<CAppMessageEvent*>(event);
        if (!m) return;
        const auto* line = dynamic_cast<const LogLine*>(m->Payload());
        m_entries.push_back({m->Message(), m->WParam(), m->LParam(), line ? line->text : QString()});
    }

private:
    std::vector<Entry> m_entries;
};

// Writes each pair as an integer key under IOMODULE, in the order given.
void WriteIoKeys(std::initializer_list<std::pair<const char*, int>> keys)
{
    for (const auto& [key, value] : keys) ProfileWriteInt(QStringLiteral("IOMODULE"), QString::fromLatin1(key), value);
}

/// Drivers installed for one test; the created simulator is kept for the test to steer.
class DriverFixture : public ::testing::Test {
protected:
    // The factories capture this and run when a device set opens, not here. So m_failOpen,
    // m_failInit and m_emergencyBeforeConnect must be set before OpenCommDevice. Each factory call
    // also points m_io or m_motion at the newest simulator.
    void SetUp() override
    {
        ResetProgramGlobals();
        SetDigitalIoDriver([this] {
            auto io = std::make_unique<SimulatedDigitalIo>();
            io->FailOpen(m_failOpen);
            m_io = io.get();
            return io;
        });
        SetTrvMotionDriver([this] {
            auto motion = std::make_unique<SimulatedTrvMotion>();
            if (m_emergencyBeforeConnect) motion->InjectEmergency(true);
            if (m_failInit) motion->FailFromCall(3);  // the init, after the two ranges
            m_motion = motion.get();
            return motion;
        });
        ASSERT_TRUE(m_store.Open(m_folder.Path(QStringLiteral("appvars.zoldb")).toStdString(), -1));
        // Every field starts unflagged, so only the fields FlagValues picks are written as
        // results.
        for (int i = 0; i < m_store.GetCount(); ++i) m_store.GetAt(i)->outputFlag = 0;
        m_context.store = &m_store;
    }
    // Removing the factories keeps a later test from calling lambdas that capture this destroyed
    // fixture.
    void TearDown() override
    {
        SetDigitalIoDriver({});
        SetTrvMotionDriver({});
    }
    /// Flags w[0..] for output with these values.
    void FlagValues(std::initializer_list<const char*> values)
    {
        // Values go to w[0], w[1] and so on, in order. A missing field stops the helper through
        // ASSERT_NE, which returns from this function only.
        int i = 0;
        for (const char* value : values) {
            __avm_field_* field = m_store.FindByProgramName("w", i++);
            ASSERT_NE(field, nullptr);
            field->outputFlag = 1;
            m_store.SetFromText(field, value);
        }
    }

    ProgramFolder m_folder;
    MessageLog m_log;
    CAppVarsManager m_store;
    InspectRunContext m_context;
    // Non-owning pointers: the factory hands the simulator to its caller as a unique_ptr. They
    // stay null until a device of that kind is created.
    SimulatedDigitalIo* m_io = nullptr;
    SimulatedTrvMotion* m_motion = nullptr;
    bool m_failOpen = false;
    bool m_failInit = false;
    bool m_emergencyBeforeConnect = false;
};

}  // namespace

TEST_F(DriverFixture, OpensByKindWithTheDriversAndFailsWithTheirLines)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QString::fromStdString(pty.Path()));
    const QString protocolFile = m_folder.Path(QStringLiteral("devices/custscomm.ptcl"));
    struct Case {
        int kind;
        bool drivers, failOpen, failInit, emergency, protocolFile;
        bool opens;
        const char* line;
    };
    // One row per way to open. Kind 1 fails without a driver or when the simulator refuses to
    // open. Kind 3 fails without a driver, when the third call (init) fails, or when the emergency
    // stop is already on. Kind 4 fails without the protocol file. A null line means the open must
    // log nothing.
    const Case cases[] = {
        {1, false, false, false, false, false, false, "本地数字IO创建失败"},
        {1, true, true, false, false, false, false, "打开本地数字IO失败"},
        {1, true, false, false, false, false, true, nullptr},
        {3, false, false, false, false, false, false, "TRV初始化失败，当前端口号COM1"},
        {3, true, false, true, false, false, false, "TRV初始化失败，当前端口号COM1"},
        {3, true, false, false, true, false, false, "设备处在紧急停止状态，请先释放。"},
        {3, true, false, false, false, false, true, nullptr},
        {4, true, false, false, false, false, false, "读取自定义协议文件错误"},
        {4, true, false, false, false, true, true, nullptr},
    };
    // Rows without drivers clear both factories. The other rows call SetUp again to reinstall
    // them, which also reopens the store.
    for (const Case& c : cases) {
        if (!c.drivers) {
            SetDigitalIoDriver({});
            SetTrvMotionDriver({});
        } else {
            SetUp();
        }
        // Set after SetUp, so the freshly installed factories read them at open time.
        m_failOpen = c.failOpen;
        m_failInit = c.failInit;
        m_emergencyBeforeConnect = c.emergency;
        QDir(m_folder.Path()).mkpath(QStringLiteral("devices"));
        // The protocol file is removed first, so only rows with protocolFile true find one.
        QFile::remove(protocolFile);
        if (c.protocolFile) m_folder.Write(QStringLiteral("devices/custscomm.ptcl"), "custscomm.ptcl 1\n1\t1\t0\tr\tRD {addr}\\r\tOK {value}\\r\n");
        WriteIoKeys({{"comm_device_type", c.kind}, {"comm_port_index", 0}});
        // Drops messages from the previous row, so only this open's lines are checked.
        m_log.Take();
        CommDevices devices;
        // &c - cases is the row's index, printed to tell failing rows apart.
        EXPECT_EQ(devices.OpenCommDevice(), c.opens) << "case " << &c - cases;
        const QStringList lines = m_log.Lines();
        if (c.line) {
            EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << "case " << &c - cases << lines.join('|').toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('|').toStdString();
        }
        // A trigger source is made exactly when the device set opened.
        EXPECT_EQ(devices.MakeTriggerSource() != nullptr, c.opens) << "case " << &c - cases;
        if (c.kind == 3 && c.emergency) {
            EXPECT_FALSE(m_motion->IsInitialised());  // released again
        }
        // The second close on an already closed set must be harmless.
        devices.CloseCommDevice();
        devices.CloseCommDevice();
        if (c.kind == 3 && c.opens) {
            EXPECT_EQ(devices.Motion(), nullptr);
        }
    }
}

TEST_F(DriverFixture, MotionSettingsComeFromLampdesk)
{
    // With no lampdesk.ini, every value comes from the defaults checked here.
    const LampdeskSettings defaults = ReadLampdeskSettings(m_folder.Path(QStringLiteral("lampdesk.ini")));
    EXPECT_EQ(defaults.rangeX, 200);
    EXPECT_EQ(defaults.rangeY, 200);
    EXPECT_EQ(defaults.motion.speed, 51);
    EXPECT_EQ(defaults.motion.acceleration, 51);
    EXPECT_EQ(defaults.motion.gearRatio, 10);
    EXPECT_EQ(defaults.motion.motorResolution, 1000);
    EXPECT_EQ(defaults.motion.enableFlags, 15);

    // range_x=150.5 reaches the driver truncated, as "range 1 150". enable_pause=0 takes
    // enableFlags from 15 to 13. Keys not written keep their defaults.
    m_folder.Write(QStringLiteral("lampdesk.ini"), "[TRV604]\r\nrange_x=150.5\r\nrange_y=80\r\nspeed=20\r\n"
                                                   "enable_pause=0\r\nmotor_resolution=2000\r\n");
    m_folder.Write(QStringLiteral("escript/trvscript.tmp"), "trace('trv')");
    QDir(m_folder.Path()).mkpath(QStringLiteral("escript"));
    // The script file is written again once the escript folder exists.
    m_folder.Write(QStringLiteral("escript/trvscript.tmp"), "trace('trv')");
    // Port index 2 names COM3 in the init call, the index plus one. comm_timeout 700 arrives as
    // timeoutMs.
    WriteIoKeys({{"comm_device_type", 3}, {"comm_port_index", 2}, {"comm_timeout", 700}});
    ProfileWriteInt(QStringLiteral("COMMON"), QStringLiteral("auto_load_trv_script"), 1);
    CommDevices devices;
    ASSERT_TRUE(devices.OpenCommDevice());
    const TrvSettings settings = m_motion->Settings();
    EXPECT_EQ(settings.speed, 20);
    EXPECT_EQ(settings.motorResolution, 2000);
    EXPECT_EQ(settings.enableFlags, 13);
    EXPECT_EQ(settings.timeoutMs, 700);
    const std::vector<std::string> calls = m_motion->Calls();
    // The two ranges are set before init, and connect comes after it.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"range 1 150", "range 2 80", "init COM3 9600 0 1 8 1024", "connect"}));
    // With auto_load_trv_script at 1, the open reads the script file's text into the startup
    // override.
    ASSERT_NE(devices.StartupScriptOverride(), nullptr);
    EXPECT_EQ(*devices.StartupScriptOverride(), QStringLiteral("trace('trv')"));
    devices.CloseCommDevice();
    EXPECT_EQ(devices.StartupScriptOverride(), nullptr);  // for that run only
}

TEST(IoInputWatcher, EdgesMasksAndFailedReads)
{
    // Input 0 gives mask 1 and input 5 gives 16, which is bit 4, while input 12 gives 128.
    EXPECT_EQ(MotionInputMask(0), 1);
    EXPECT_EQ(MotionInputMask(5), 16);
    EXPECT_EQ(MotionInputMask(12), 128);
    SimulatedTrvMotion card;
    struct Step {
        int inputs;
        bool fail;
        int fired;
    };
    // With input 5 the mask is 0x10. In the first row the first read only records the high level;
    // then 0 followed by 0x10 is a rising edge that fires, and 0x1F keeps the bit high without
    // firing. In the second row, with falling edges, 0x01 clears the masked bit and fires.
    const struct {
        int falling;
        std::vector<Step> steps;
    } cases[] = {
        {0, {{0x10, false, 0}, {0, false, 0}, {0x10, false, 1}, {0x1F, false, 0}, {0, false, 0}}},
        {1, {{0x10, false, 0}, {0x01, false, 1}, {0x10, false, 0}}},
        // a failed read forgets the level: the next good read only records it
        {0, {{0, false, 0}, {0, true, 0}, {0x10, false, 0}, {0, false, 0}, {0x10, false, 1}}},
    };
    for (const auto& c : cases) {
        IoInputWatcher watcher;
        watcher.card = &card;
        watcher.inputMask = MotionInputMask(5);
        watcher.fallingEdge = c.falling;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            card.SetInputs(c.steps[i].inputs);
            // FailFromCall(1) makes the card's next call fail, and 0 lets calls succeed again. The
            // reset after each row keeps a failure from reaching the next row.
            card.FailFromCall(c.steps[i].fail ? 1 : 0);
            EXPECT_EQ(watcher.Poll(), c.steps[i].fired) << "case " << &c - cases << " step " << i;
        }
        card.FailFromCall(0);
    }
    // A watcher with no card polls as not fired.
    IoInputWatcher none;
    EXPECT_EQ(none.Poll(), 0);
}

TEST_F(DriverFixture, MotionTableBitsAndFailures)
{
    SimulatedTrvMotion card;
    FlagValues({"1", "0", "2", "1", "1", "1", "1", "1"});  // the eighth is beyond the card's seven
    ResultOutputConfig config;
    config.outputOn = 1;
    m_context.cycleOk = 1;
    // A good cycle with output on writes to the card twice, in the order OutputHistory records.
    OutputResultToMotionTable(card, m_context, config, 0);
    EXPECT_EQ(card.OutputHistory(), (std::vector<int>{0xFB, 0xFA}));
    m_context.cycleOk = 0;
    OutputResultToMotionTable(card, m_context, config, 0);
    EXPECT_EQ(card.OutputHistory().size(), 2u);  // a failed cycle writes nothing
    m_context.cycleOk = 1;
    // The next card call fails, so exactly one error line is logged and nothing is added to the
    // history.
    card.FailFromCall(1);
    m_log.Take();
    OutputResultToMotionTable(card, m_context, config, 0);
    EXPECT_EQ(m_log.Lines(), QStringList{QStringLiteral("结果码输出错误")});
}

TEST_F(DriverFixture, DigitalIoTriggersOnEdgesAndPulsesOne)
{
    // With output_result on, each cycle writes the flagged values and then pulses channel 0.
    WriteIoKeys({{"comm_device_type", 1}, {"output_result", 1}, {"notify_duration", 5}});
    FlagValues({"1", "0", "2", "1"});  // only three reach the outputs after the result channel
    CommDevices devices;
    ASSERT_TRUE(devices.OpenCommDevice());
    std::unique_ptr<TriggerSource> source = devices.MakeTriggerSource();
    ASSERT_NE(source, nullptr);
    StubLink link(m_context, devices);
    // The source polls on its own thread until link.Stop is called.
    std::thread trigger([&] { source->Run(link); });
    // Waits up to 300 × 10 ms for n cycles and reports whether exactly n were counted.
    auto waitCycles = [&link](int n) {
        for (int i = 0; i < 300 && link.Cycles() < n; ++i) std::this_thread::sleep_for(10ms);
        return link.Cycles() == n;
    };
    std::this_thread::sleep_for(150ms);  // the first poll only records the level
    m_io->SetInput(0, true);
    EXPECT_TRUE(waitCycles(1));
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(link.Cycles(), 1);  // the level stays high
    m_io->SetInput(0, false);
    std::this_thread::sleep_for(150ms);
    // Going low and then high again is a new rising edge, so a second cycle runs.
    m_io->SetInput(0, true);
    EXPECT_TRUE(waitCycles(2));
    std::this_thread::sleep_for(150ms);
    link.Stop();
    trigger.join();
    std::vector<std::pair<int, int>> writes;
    for (const auto& w : m_io->Writes()) writes.emplace_back(w.address, w.value);
    // Per cycle, w[0]=1, w[1]=0 and w[2]=2 go to addresses 1 to 3, with the 2 written as 1. w[3]
    // has no output left. Then channel 0 is set and cleared.
    const std::vector<std::pair<int, int>> one = {{1, 1}, {2, 0}, {3, 1}, {0, 1}, {0, 0}};
    std::vector<std::pair<int, int>> two = one;
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(writes, two);
    devices.CloseCommDevice();
}

TEST_F(DriverFixture, CustomProtocolTriggersAndWritesItsResult)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // The trigger value the peer reports; it is changed from this thread while the peer thread
    // reads it.
    std::atomic<int> level{0};
    // The peer answers a read of address 4 with the level, any WR request with OK, and anything
    // else with nothing.
    TextPeer peer(pty.Master(), [&level](const std::string& request) -> std::string {
        if (request == "RD 4") return "OK " + std::to_string(level.load()) + "\r";
        return request.rfind("WR ", 0) == 0 ? "OK\r" : "";
    });
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QString::fromStdString(pty.Path()));
    QDir(m_folder.Path()).mkpath(QStringLiteral("devices"));
    m_folder.Write(QStringLiteral("devices/custscomm.ptcl"),
                   "custscomm.ptcl 1\n3\t1\t0\ttrigger\tRD {addr}\\r\tOK {value}\\r\n"
                   "8\t2\t2\tresult\tWR {addr} {value}\\r\tOK\\r\n");
    // Trigger memory type 3 at address 4 produces the "RD 4" request that the peer answers.
    WriteIoKeys({{"comm_device_type", 4}, {"comm_port_index", 0}, {"output_result", 1}, {"notify_duration", 0},
                 {"cust_scomm_trig_memtype", 3}, {"cust_scomm_trig_memaddr", 4}, {"cust_scomm_result_memtype", 8}});
    FlagValues({"7", "-3"});
    CommDevices devices;
    ASSERT_TRUE(devices.OpenCommDevice());
    std::unique_ptr<TriggerSource> source = devices.MakeTriggerSource();
    ASSERT_NE(source, nullptr);
    StubLink link(m_context, devices);
    std::thread trigger([&] { source->Run(link); });
    // Waits until the first read has arrived while the level is still 0, so the later 1 is seen as
    // a rising edge.
    ASSERT_TRUE(peer.WaitRequests(1));
    level = 1;
    // Allows up to 3 s for the cycle, then 200 ms more in which a second cycle must not start.
    for (int i = 0; i < 300 && link.Cycles() < 1; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    link.Stop();
    trigger.join();
    devices.CloseCommDevice();
    EXPECT_EQ(link.Cycles(), 1);
    std::vector<std::string> writes;
    // Poll requests are dropped, so only the writes remain.
    for (const std::string& r : peer.Requests())
        if (r != "RD 4") writes.push_back(r);
    // values from result address (run default 1) + 1, then the result code 2 and 0 at the address
    EXPECT_EQ(writes, (std::vector<std::string>{"WR 2 7", "WR 3 -3", "WR 1 2", "WR 1 0"}));
}

TEST_F(DriverFixture, ScriptFunctionsActOnlyUnderTheRunGuard)
{
    SimulatedDigitalIo io;
    ASSERT_TRUE(io.Open(nullptr));
    // Device input 1 is the only input set, and the script reads it as channel 2.
    io.SetInput(1, true);
    SimulatedTrvMotion motion;
    // Inputs 0x80 make bit 8, counted from one, read as 1. Outputs start at 0x0F, so clearing bit
    // 2 leaves 0x0D.
    motion.SetInputs(0x80);
    ASSERT_TRUE(motion.WriteOutput(0x0F));
    const QString path = m_folder.Path(QStringLiteral("tmp/device.lua"));
    m_folder.Write(QStringLiteral("tmp/device.lua"), R"(
res = {}
function dio()
  res.ch1 = dio_setbit(__DEVICE_HANDLE_, 1, 1)
  res.ch4 = dio_setbit(__DEVICE_HANDLE_, 4, 1)
  res.ok, res.value = dio_getbit(__DEVICE_HANDLE_, 2)
end
function dev()
  res.clear = dev_setbit(__DEVICE_HANDLE_, 2, 0)
  res.ok, res.value = dev_getbit(__DEVICE_HANDLE_, 8)
  res.bad, res.badvalue = dev_getbit(__DEVICE_HANDLE_, 9)
  dev_go(__DEVICE_HANDLE_, 2, 3, 1.5, 40)
end
)");
    // Each call opens a fresh engine, registers one function set, loads the script and runs proc.
    // Each res key is read as a number, then as a boolean, and keys that read as neither are left
    // out of the map.
    auto run = [&](const char* proc, auto registerFunctions) {
        CInterpreteZol engine;
        EXPECT_TRUE(engine.Open());
        EXPECT_TRUE(registerFunctions(engine));
        EXPECT_TRUE(engine.LoadScript(path.toUtf8().constData()));
        QString text;
        EXPECT_TRUE(engine.CallProc(QString::fromLatin1(proc), text)) << text.toStdString();
        std::map<std::string, double> out;
        for (const char* key : {"ch1", "ch4", "ok", "value", "clear", "bad", "badvalue"}) {
            bool flag = false;
            double number = -1;
            if (engine.GetVarVal("res", key, number)) out[key] = number;
            else if (engine.GetVarVal("res", key, flag)) out[key] = flag ? 1 : 0;
        }
        return out;
    };
    auto dio = run("dio", [&](CInterpreter& e) { return RegisterDigitalIoFunctions(e, &io); });
    // dio_setbit on channel 1 returns 0 and writes nothing, while channel 4 writes once.
    EXPECT_EQ(dio, (std::map<std::string, double>{{"ch1", 0}, {"ch4", 1}, {"ok", 1}, {"value", 1}}));
    ASSERT_EQ(io.Writes().size(), 1u);
    EXPECT_EQ(io.Writes()[0].address, 3);  // channel 4 is the device's channel 3

    auto dev = run("dev", [&](CInterpreter& e) { return RegisterMotionFunctions(e, &motion); });
    // dev_getbit on 8 reads the 0x80 input as 1, while 9 returns false and 0.
    EXPECT_EQ(dev, (std::map<std::string, double>{{"clear", 1}, {"ok", 1}, {"value", 1}, {"bad", 0}, {"badvalue", 0}}));
    EXPECT_EQ(motion.GetOutBits(), 0x0D);  // only bit 2 cleared
    // dev_go's last driver call is recorded as "y 3 1.500000".
    EXPECT_EQ(motion.Calls().back(), "y 3 1.500000");

    SystemStatus = -6;  // an emergency stop: every device call falls through
    dio = run("dio", [&](CInterpreter& e) { return RegisterDigitalIoFunctions(e, &io); });
    // Every function returns 0, and no write reaches the device.
    EXPECT_EQ(dio, (std::map<std::string, double>{{"ch1", 0}, {"ch4", 0}, {"ok", 0}, {"value", 0}}));
    EXPECT_EQ(io.Writes().size(), 1u);
    SystemStatus = 1;
}

TEST_F(DriverFixture, MotionEventsReachTheMainWindow)
{
    WriteIoKeys({{"comm_device_type", 3}});
    CommDevices devices;
    ASSERT_TRUE(devices.OpenCommDevice());
    m_log.Take();
    // Each injected event posts one message, in order: the comm error with no parameters, the
    // emergency with lParam 1 then 0, and the pause with wParam 1.
    m_motion->InjectCommError();
    m_motion->InjectEmergency(true);
    m_motion->InjectEmergency(false);
    m_motion->InjectPause(true);
    std::vector<std::tuple<int, std::intptr_t, std::intptr_t>> got;
    for (const auto& e : m_log.Take()) got.emplace_back(e.message, e.wParam, e.lParam);
    EXPECT_EQ(got, (std::vector<std::tuple<int, std::intptr_t, std::intptr_t>>{
                       {MsgMotionCommError, 0, 0}, {MsgMotionEmergency, 0, 1}, {MsgMotionEmergency, 0, 0},
                       {MsgMotionPaused, 1, 0}}));
    devices.CloseCommDevice();
}
