// The free slaves in the run layer: the reply template, the server loop over TCP on 127.0.0.1 and
// a pty, and the device opening by kind.
#include "../camera/CameraTestSupport.h"
#include "../platform/LinkTestHelpers.h"
#include "../platform/PtyPair.h"
#include "../platform/RtuPeer.h"
#include "StubLink.h"

#include "ManualResetEvent.h"

#include "AppLog.h"
#include "CAppVarsManager.h"
#include "CTcpFreeSlave.h"
#include "CTrigger.h"
#include "ModbusRtu.h"
#include "CommDevices.h"
#include "FreeSlaveReply.h"
#include "FreeSlaveServer.h"
#include "InspectRunContext.h"
#include "ProgramGlobalsReset.h"
#include "ResultOutput.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Every test starts with result true and c[0] at 7. Templates address that field as c[1], because
// indices there count from one.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramGlobals();
        ASSERT_TRUE(m_store.Open(m_folder.Path(QStringLiteral("appvars.zoldb")).toStdString(), -1));
        m_store.SetBool(m_store.FindByProgramName("result", -1), true);
        m_store.SetInt(m_store.FindByProgramName("c", 0), 7);
        m_context.store = &m_store;
    }
    // Expansion errors reach the callback one line each, and the cases compare the number of
    // lines. The expanded text comes back through out.
    std::vector<QString> Expand(const QString& text, QString* out)
    {
        std::vector<QString> logs;
        *out = ExpandResponseTemplate(&m_store, text, [&logs](int, const QString& line) { logs.push_back(line); });
        return logs;
    }
    ProgramFolder m_folder;
    CAppVarsManager m_store;
    InspectRunContext m_context;
};

// Bytes after the first CRLF stay in pending for the next call, so replies that arrive together
// are split correctly. A closed or failed socket gives "<nothing>".
std::string ReceiveLine(int fd, std::string& pending)
{
    char chunk[4096];
    std::size_t end;
    while ((end = pending.find("\r\n")) == std::string::npos) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return "<nothing>";
        pending.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string line = pending.substr(0, end);
    pending.erase(0, end + 2);
    return line;
}

void WriteSlaveKeys(const char* request, const char* response, int delimiter)
{
    ProfileWriteText(QStringLiteral("SLAVECOMM"), QStringLiteral("request"), QString::fromUtf8(request));
    ProfileWriteText(QStringLiteral("SLAVECOMM"), QStringLiteral("response"), QString::fromUtf8(response));
    ProfileWriteInt(QStringLiteral("SLAVECOMM"), QStringLiteral("delimiter"), delimiter);
}

}  // namespace

TEST_F(StoreFixture, ReplyTemplateFields)
{
    m_store.SetReal(m_store.FindByProgramName("x", 0), 1234.0);
    m_store.SetFromText(m_store.FindByProgramName("t", 0), "Ab");
    struct Case {
        const char* text;
        const char* expected;
        int errors;
    };
    // In the first row, result prints as 1 with :i and c[1] as 007 with width 3. In the x row,
    // 1234 gives " 1234.00" with 8.2 and 01234 with 5, while .2 alone is an error. :S upper-cases
    // and :s lower-cases, as the t row shows with Ab.
    const Case cases[] = {
        {"OK ${var.result:i},${VAR.c[1] : 3}", "OK 1,007", 0},
        {"  $ {var.result:S} ", "TRUE", 0},
        {"${var.result}/${var.result:s}", "true/true", 0},
        {"${var.c[0]}|${var.c[x]}", "|", 2},               // c without an index: no such variable here
        {"${var.c[2}", "", 1},
        {"a${var.nothing}b", "ab", 1},
        {"${}", "", 1},
        {"${var.c[1]:65}", "", 1},                        // widths above 64 are invalid
        {"${var.c[1]:%n}", "", 1},                         // never a format string from the template
        {"${var.x[1]:8.2}|${var.x[1]:5}|${var.x[1]:.2}", " 1234.00|01234|", 1},
        {"${var.t[1]:S}${var.t[1]:s}${var.t[1]}", "ABabAb", 0},
        {"cost $5 {x}", "cost $5 {x}", 0},                 // a lone dollar sign stands as it is
        {"end$", "end$", 0},
        {"${var.c[1]", "${var.c[1]", 0},
        {"${tab.c[1]}", "", 1},
        {"${var.c[-9999999999]}|${var.c[9999999999]}|${var.c[-2147483648]}", "||", 3},  // clamped, no overflow
    };
    // Each row checks the text, the number of error lines, and that every error line carries the
    // same prefix.
    for (const Case& c : cases) {
        QString out;
        const std::vector<QString> logs = Expand(QString::fromUtf8(c.text), &out);
        EXPECT_EQ(out, QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(static_cast<int>(logs.size()), c.errors) << c.text;
        for (const QString& line : logs) EXPECT_TRUE(line.startsWith(QStringLiteral("数据域错误："))) << c.text;
    }
}

TEST_F(StoreFixture, TcpFreeSlaveAnswersEveryRequestOnceAndInOrder)
{
    WriteSlaveKeys("TRIG", "${var.c[1]}", 3);
    CTcpFreeSlave slave;
    slave.SetListen("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(slave.Open(&error)) << error;
    ResultOutput output;
    StubLink link(m_context, output);
    FreeSlaveServer server(slave);
    std::thread trigger([&] { server.Run(link); });

    const int peer = ConnectLoopback(slave.BoundPort());
    ASSERT_GE(peer, 0);
    // Up to eight requests in flight: the receive buffer keeps the newest 512 bytes, as a line
    // peer that waits for its replies never exceeds.
    constexpr int kRequests = 10000;
    constexpr int kWindow = 8;
    const std::string request = "TRIG\r\n";
    std::string pending;
    int answered = 0;
    int sent = 0;
    // Eight requests go out first. After that, one more is sent per reply, keeping eight
    // outstanding until all 10000 are sent.
    for (; sent < kWindow; ++sent) ASSERT_EQ(send(peer, request.data(), request.size(), MSG_NOSIGNAL), 6);
    for (int i = 1; i <= kRequests; ++i) {
        const std::string line = ReceiveLine(peer, pending);
        // Reply number i must read i, so a lost, repeated or reordered answer shows here. The
        // first mismatch stops the loop, since every later reply would be off too.
        if (line != std::to_string(i)) {
            ADD_FAILURE() << "reply " << i << " was " << line;
            break;
        }
        ++answered;
        if (sent < kRequests && send(peer, request.data(), request.size(), MSG_NOSIGNAL) == 6) ++sent;
    }
    EXPECT_EQ(answered, kRequests);
    link.Stop();
    trigger.join();
    // One cycle per request, with none merged or doubled.
    EXPECT_EQ(link.Cycles(), kRequests);
    close(peer);
}

namespace {

// A trigger link whose cycle ends only when the test lets it.
class HeldLink : public TriggerLink {
public:
    // A trigger link whose Fire sets c[0] to the new cycle count and signals WaitFired, so the
    // reply to cycle n reads n.
    HeldLink(InspectRunContext& context, ResultOutput& output) : m_context(context), m_output(output) {}
    bool Running() const override { return m_running; }
    void Fire() override
    {
        m_context.store->SetInt(m_context.store->FindByProgramName("c", 0), ++m_cycles);
        m_fired.Set();
    }
    // Returns false for each slice until Release, holding the cycle open. The reset lets each
    // Release end one cycle only.
    bool WaitResultDone(std::chrono::milliseconds slice) override
    {
        if (!m_release.Wait(slice)) return false;
        m_release.Reset();
        return true;
    }
    InspectRunContext& Context() override { return m_context; }
    ResultOutput& Output() override { return m_output; }
    // Waits up to 5 s for a fire and then resets, so each call waits for a new fire.
    bool WaitFired()
    {
        const bool fired = m_fired.Wait(5s);
        m_fired.Reset();
        return fired;
    }
    void Release() { m_release.Set(); }
    void Stop() { m_running = false; }
    int Cycles() const { return m_cycles; }

private:
    InspectRunContext& m_context;
    ResultOutput& m_output;
    std::atomic<bool> m_running{true};
    std::atomic<int> m_cycles{0};
    ManualResetEvent m_fired;
    ManualResetEvent m_release;
};

// Everything the peer receives until the slave closes the connection (or 5 s pass).
std::string ReceiveToEnd(int fd)
{
    std::string got;
    char chunk[256];
    ssize_t n;
    while ((n = recv(fd, chunk, sizeof chunk, 0)) > 0) got.append(chunk, static_cast<std::size_t>(n));
    // Ends with the marker when recv failed instead of seeing an orderly close.
    return n == 0 ? got : got + "<no end>";
}

}  // namespace

TEST_F(StoreFixture, TcpFreeSlaveRepliesOnlyToThePeerThatAsked)
{
    WriteSlaveKeys("TRIG", "${var.c[1]}", 3);
    CTcpFreeSlave slave;
    slave.SetListen("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(slave.Open(&error)) << error;
    ResultOutput output;
    HeldLink link(m_context, output);
    FreeSlaveServer server(slave);
    std::thread trigger([&] { server.Run(link); });
    std::string pending;

    // a peer that leaves with half a request leaves nothing for the next one
    const int first = ConnectLoopback(slave.BoundPort());
    ASSERT_GE(first, 0);
    ASSERT_EQ(send(first, "TR", 2, MSG_NOSIGNAL), 2);
    std::this_thread::sleep_for(50ms);
    close(first);
    const int second = ConnectLoopback(slave.BoundPort());
    ASSERT_GE(second, 0);
    ASSERT_EQ(send(second, "TRIG\r\n", 6, MSG_NOSIGNAL), 6);
    ASSERT_TRUE(link.WaitFired());
    link.Release();
    // Reply 1 shows the two bytes from the first peer were not joined to this request.
    EXPECT_EQ(ReceiveLine(second, pending), "1");

    // a peer replaced while its cycle runs: its reply is dropped, never sent to the next peer
    ASSERT_EQ(send(second, "TRIG\r\n", 6, MSG_NOSIGNAL), 6);
    ASSERT_TRUE(link.WaitFired());
    const int third = ConnectLoopback(slave.BoundPort());
    ASSERT_GE(third, 0);
    std::this_thread::sleep_for(100ms);  // the slave takes the new peer
    link.Release();
    ASSERT_EQ(send(third, "TRIG\r\n", 6, MSG_NOSIGNAL), 6);
    ASSERT_TRUE(link.WaitFired());
    link.Release();
    std::string thirdPending;
    EXPECT_EQ(ReceiveLine(third, thirdPending), "3");  // not "2", the reply meant for the second peer
    EXPECT_EQ(ReceiveToEnd(second), "");               // the second was let go without it

    // a peer that sends its requests and half-closes at once gets every reply, then the end
    const int fourth = ConnectLoopback(slave.BoundPort());
    ASSERT_GE(fourth, 0);
    ASSERT_EQ(send(fourth, "TRIG\r\nTRIG\r\n", 12, MSG_NOSIGNAL), 12);
    ASSERT_EQ(shutdown(fourth, SHUT_WR), 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(link.WaitFired());
        link.Release();
    }
    // Both replies arrive before the slave closes, though the peer stopped sending before either
    // cycle ran.
    EXPECT_EQ(ReceiveToEnd(fourth), "4\r\n5\r\n");
    link.Stop();
    trigger.join();
    // Five cycles: one for the second peer, its dropped one, one for the third, and two for the
    // fourth.
    EXPECT_EQ(link.Cycles(), 5);
    close(second);
    close(third);
    close(fourth);
}

TEST_F(StoreFixture, SerialFreeSlaveMatchesOnlyTheRequest)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    WriteSlaveKeys("TRIG", "OK ${var.result:i},${VAR.c[1] : 3}", 3);
    CScommFreeSlave slave;
    slave.SetSerial(pty.Path(), LineSettings{});
    std::string error;
    ASSERT_TRUE(slave.Open(&error)) << error;
    ResultOutput output;
    StubLink link(m_context, output);
    FreeSlaveServer server(slave);
    std::thread trigger([&] { server.Run(link); });
    // A lowercase request and a 70-character line are sent before the real one, and only the exact
    // TRIG fires.
    pty.Send("trig\r\n" + std::string(70, 'T') + "\r\nTRIG\r\n");
    // The reply shows result as 1 and c[1] as 001 rather than the fixture's 007. So the template
    // is expanded after the cycle has changed the store.
    EXPECT_EQ(pty.Receive(10), "OK 1,001\r\n");
    EXPECT_EQ(pty.Receive(1, 150ms), "");  // the others were not the request
    link.Stop();
    trigger.join();
    EXPECT_EQ(link.Cycles(), 1);
}

TEST(CommDevices, OpensByKindAndFailsWithItsLines)
{
    ResetProgramGlobals();
    ProgramFolder folder;
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // COM1 names a path that does not exist, so port index 0 fails. Index 1 uses COM2, the pty.
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QStringLiteral("/dev/quel-no-such-port"));
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM2"), QString::fromStdString(pty.Path()));
    struct Case {
        int kind;
        int port;
        const char* address;
        bool opens;
    };
    // Kinds 1, 3 and 7 fail here even on a working port. Kinds 2 and 5 fail on a bad port index,
    // and kind 6 fails on a bad address.
    const Case cases[] = {
        {0, 1, "127.0.0.1", true},  {1, 1, "127.0.0.1", false}, {2, 1, "127.0.0.1", true},
        {2, 0, "127.0.0.1", false}, {3, 1, "127.0.0.1", false}, {5, 1, "127.0.0.1", true},
        {5, 9, "127.0.0.1", false}, {6, 1, "127.0.0.1", true},  {6, 1, "not an address", false},
        {7, 1, "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("comm_device_type"), c.kind);
        ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("comm_port_index"), c.port);
        ProfileWriteText(QStringLiteral("IOMODULE"), QStringLiteral("net_addr"), QString::fromUtf8(c.address));
        ProfileWriteInt(QStringLiteral("IOMODULE"), QStringLiteral("net_port"), 0);
        CommDevices devices;
        EXPECT_EQ(devices.OpenCommDevice(), c.opens) << c.kind << " COM" << c.port + 1;
        // Only kinds 2, 5 and 6 make a trigger source, and only after opening.
        EXPECT_EQ(devices.MakeTriggerSource() != nullptr, c.opens && (c.kind == 2 || c.kind == 5 || c.kind == 6)) << c.kind;
        devices.CloseCommDevice();
        devices.CloseCommDevice();
    }
}

TEST_F(StoreFixture, ModbusTriggerAndResultFramesByteForByte)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    RtuPeer peer(pty.Master());
    ProfileWriteText(QStringLiteral("COMPORTS"), QStringLiteral("COM1"), QString::fromStdString(pty.Path()));
    const std::pair<const char*, int> keys[] = {
        {"comm_device_type", 2}, {"comm_port_index", 0}, {"remote_address", 1}, {"trig_memtype", 3},
        {"trig_memaddr", 0}, {"trig_datatype", 0}, {"result_memtype", 16}, {"result_datatype", 2},
        {"result_memaddr", 1}, {"output_result", 1}, {"notify_duration", 10},
    };
    for (const auto& [key, value] : keys) ProfileWriteInt(QStringLiteral("IOMODULE"), QString::fromLatin1(key), value);
    // Only w[0]=3 and w[1]=4 are flagged for output.
    for (int i = 0; i < m_store.GetCount(); ++i) m_store.GetAt(i)->outputFlag = 0;
    __avm_field_* first = m_store.FindByProgramName("w", 0);
    __avm_field_* second = m_store.FindByProgramName("w", 1);
    first->outputFlag = second->outputFlag = 1;
    m_store.SetInt(first, 3);
    m_store.SetInt(second, 4);

    CommDevices devices;
    SourceRun run(devices, m_context);
    ASSERT_TRUE(run.Started());
    StubLink& link = run.Link();
    // Polls the peer's frames up to 500 × 10 ms for one matching the given bytes.
    auto waitFor = [&peer](const std::string& frame) {
        for (int i = 0; i < 500; ++i) {
            for (const std::string& f : peer.Frames())
                if (HexBytes(f) == frame) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    ASSERT_TRUE(waitFor("01 03 00 00 00 01 84 0A"));  // the first read only records the level
    // Register 0 goes from 0 to 1, a rising edge, so one cycle runs.
    peer.WithMap([](modbus_mapping_t& m) { m.tab_registers[0] = 1; });
    // Waits for the cycle's last write before stopping.
    EXPECT_TRUE(waitFor("01 10 00 01 00 01 02 00 00 A7 81"));
    run.Stop();
    devices.CloseCommDevice();

    std::vector<std::string> writes;
    // Poll frames are filtered out, so only the cycle's writes remain, in order.
    for (const std::string& f : peer.Frames()) {
        if (HexBytes(f) != "01 03 00 00 00 01 84 0A") writes.push_back(HexBytes(f));
    }
    EXPECT_EQ(writes, (std::vector<std::string>{
                          "01 10 00 05 00 02 04 00 03 00 04 C2 53",
                          "01 10 00 01 00 01 02 00 02 26 40",
                          "01 10 00 01 00 01 02 00 00 A7 81",
                      }));
    EXPECT_EQ(link.Cycles(), 1);  // the level stays high: no second trigger
}

TEST(CTrigger, EdgesAndBitPositions)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    RtuPeer peer(pty.Master());
    ModbusRtu device;
    std::string error;
    ASSERT_TRUE(device.Open(pty.Path(), LineSettings{}, 1, 300ms, &error)) << error;
    struct Case {
        int falling;
        int dataType;
        int bit;
        std::vector<int> levels;
        std::vector<int> fired;
    };
    // Rising edges fire only on 0 to 1, and falling edges only on 1 to 0. With dataType 2 a single
    // bit is watched. With bit 0, 5 has it set, so 0 then 5 fires. With bit 3, 7 lacks it, 8 sets
    // it and fires, 15 keeps it, 0 clears it, and 8 fires again.
    const Case cases[] = {
        {0, 0, -1, {1, 0, 1, 1, 0}, {0, 0, 1, 0, 0}},       // the first read never fires
        {1, 0, -1, {0, 1, 0}, {0, 0, 1}},
        {2, 0, -1, {0, 1, 0, 1}, {0, 0, 0, 0}},             // neither 0 nor 1: never
        {0, 2, 0, {0, 5, 0, 9}, {0, 1, 0, 1}},
        {0, 2, 3, {0, 7, 8, 15, 0, 8}, {0, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        CTrigger poller;
        poller.device = &device;
        poller.fallingEdge = c.falling;
        poller.dataType = c.dataType;
        poller.memoryType = 3;
        poller.bitPosition = c.bit;
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            peer.WithMap([&](modbus_mapping_t& m) { m.tab_registers[0] = static_cast<uint16_t>(c.levels[i]); });
            // code starts at 1, so each good read must overwrite it with 0.
            int code = 1;
            EXPECT_EQ(poller.Check(&code), c.fired[i]) << "case " << &c - cases << " step " << i;
            EXPECT_EQ(code, 0);
        }
    }
    // Without a device, Check returns 0 and sets code to -3.
    CTrigger none;
    int code = 0;
    EXPECT_EQ(none.Check(&code), 0);
    EXPECT_EQ(code, -3);
    // A silent peer gives code -14, and once the device is closed the code is -12.
    peer.SetMode(RtuPeer::Mode::Silent);
    CTrigger silent;
    silent.device = &device;
    silent.memoryType = 3;
    EXPECT_EQ(silent.Check(&code), 0);
    EXPECT_EQ(code, -14);
    device.Close();
    EXPECT_EQ(silent.Check(&code), 0);
    EXPECT_EQ(code, -12);
}
