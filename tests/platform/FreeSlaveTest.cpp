// The free slaves' buffer and links: a pty peer and TCP peers on 127.0.0.1.
#include "CTcpFreeSlave.h"
#include "LinkTestHelpers.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A positive code reads up to that delimiter byte, anything else does a timed read; both are
// capped at 128 bytes even though out holds 600.
std::string Read(ReceiveBuffer& buffer, int code, std::chrono::milliseconds limit = 100ms)
{
    char out[600] = {};
    const int n = code > 0 ? buffer.ReadDelimited(out, 128, code, limit) : buffer.ReadTimed(out, 128, limit);
    return std::string(out, static_cast<std::size_t>(n));
}

// Receive loops until count bytes arrive or recv returns 0 or an error, and each recv waits at
// most 5 seconds.
std::string Receive(int fd, std::size_t count)
{
    std::string got;
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char chunk[256];
    while (got.size() < count) {
        const ssize_t n = recv(fd, chunk, std::min(sizeof chunk, count - got.size()), 0);
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

}  // namespace

TEST(ReceiveBuffer, KeepsTheNewestBytesAndSplitsAtDelimiters)
{
    ReceiveBuffer buffer;
    std::string many(600, 'a');
    for (int i = 0; i < 600; ++i) many[static_cast<std::size_t>(i)] = static_cast<char>('0' + i % 10);
    // 600 bytes arrive in total but the buffer keeps only the newest 512, so the first 88 (600 −
    // 512) are dropped.
    buffer.Append(many.data(), 300);
    buffer.Append(many.data() + 300, 300);
    EXPECT_EQ(buffer.Count(), 512);
    char out[512];
    ASSERT_EQ(buffer.Take(out, 512), 512);
    EXPECT_EQ(std::string(out, 512), many.substr(88));

    struct Case {
        std::string received;
        int code;
        std::vector<std::string> messages;
    };
    // A line of 130 x's comes back as its first 128, the read cap; "A\nB" yields A and then
    // nothing, because B has no delimiter; code 0 returns the bytes as received, CRLF included.
    const Case cases[] = {
        {"TRIG\r\nTRIG\r\n", kDelimiterCrLf, {"TRIG", "TRIG", ""}},
        {"TRIG\r", kDelimiterCrLf, {""}},             // a CR in the last byte is no delimiter
        {"\r\nX\r\n", kDelimiterCrLf, {"", "X"}},      // a bare delimiter yields nothing
        {"A\x80" "B\x80", 0x80, {"A", "B"}},          // delimiter bytes compare unsigned
        {"A\nB", 10, {"A", ""}},
        {std::string(130, 'x') + "\n", 10, {std::string(128, 'x')}},
        {"TRIG\r\n", 0, {"TRIG\r\n"}},
    };
    for (const Case& c : cases) {
        buffer.Clear();
        buffer.Append(c.received.data(), c.received.size());
        for (const std::string& expected : c.messages) EXPECT_EQ(Read(buffer, c.code, 20ms), expected) << c.received;
    }
}

TEST(ReceiveBuffer, UndelimitedWindowStartsAtTheFirstByte)
{
    ReceiveBuffer buffer;
    std::thread sender([&buffer] {
        std::this_thread::sleep_for(60ms);
        buffer.Append("TR", 2);
        std::this_thread::sleep_for(60ms);  // past 100 ms from the call, within 100 ms of the first byte
        buffer.Append("IG", 2);
    });
    // The 100 ms window counts from the first byte at about 60 ms, not from the call, so IG at
    // about 120 ms still belongs to the same read.
    EXPECT_EQ(Read(buffer, 0, 100ms), "TRIG");
    sender.join();
    // Both halves were consumed, so nothing is left.
    EXPECT_EQ(Read(buffer, 0, 20ms), "");
}

TEST(CScommFreeSlave, ReceivesAndRepliesOnAPty)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CScommFreeSlave slave;
    slave.SetSerial(pty.Path(), LineSettings{9600, 8, 0, 0});
    std::atomic<int> notified{0};
    slave.SetNotify([&notified] { ++notified; });
    slave.EnableNotify(true);
    pty.Send("stale before open");
    std::string error;
    ASSERT_TRUE(slave.Open(&error)) << error;
    // Opening a slave that is already open fails.
    EXPECT_FALSE(slave.Open(&error));
    pty.Send("TRIG\r\n");
    EXPECT_EQ(Read(slave.Buffer(), kDelimiterCrLf, 2s), "TRIG");
    // the receive thread notifies after it fills the buffer, so the reader may be first
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (notified.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_GE(notified.load(), 1);
    // The 10 bytes must reach the pty peer exactly as written.
    ASSERT_TRUE(slave.WriteBuffer("OK 1,007\r\n", 10));
    EXPECT_EQ(pty.Receive(10), "OK 1,007\r\n");
    slave.Close();
    slave.Close();
    // After Close, writing fails.
    EXPECT_FALSE(slave.WriteBuffer("x", 1));
    SerialPort other;  // the port is free again
    EXPECT_TRUE(other.Open(pty.Path(), LineSettings{}, &error)) << error;
}

TEST(CTcpFreeSlave, ServesOnePeerAtATime)
{
    CTcpFreeSlave slave;
    std::vector<std::string> logs;
    std::mutex logMutex;
    slave.SetLog([&](int, const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex);
        logs.push_back(text);
    });
    std::string error;
    // Only a dotted IPv4 address is accepted: empty input, three parts, a host name and an octet
    // above 255 are all refused.
    for (const char* bad : {"", "10.0.0", "localhost", "999.1.1.1"}) {
        slave.SetListen(bad, 0);
        EXPECT_FALSE(slave.Open(&error)) << bad;
    }
    // Port 0 lets the system pick a free port, which BoundPort then reports.
    slave.SetListen("127.0.0.1", 0);
    ASSERT_TRUE(slave.Open(&error)) << error;
    const int port = slave.BoundPort();
    ASSERT_GT(port, 0);

    const int first = ConnectLoopback(port);
    ASSERT_GE(first, 0);
    ASSERT_EQ(send(first, "TRIG\r\n", 6, 0), 6);
    EXPECT_EQ(Read(slave.Buffer(), kDelimiterCrLf, 2s), "TRIG");
    ASSERT_TRUE(slave.WriteBuffer("OK\r\n", 4));
    EXPECT_EQ(Receive(first, 4), "OK\r\n");

    const int second = ConnectLoopback(port);
    ASSERT_GE(second, 0);
    ASSERT_EQ(send(second, "B\n", 2, 0), 2);
    EXPECT_EQ(Read(slave.Buffer(), 10, 2s), "B");
    ASSERT_TRUE(slave.WriteBuffer("2\n", 2));
    EXPECT_EQ(Receive(second, 2), "2\n");
    EXPECT_EQ(Receive(first, 1), "");  // the first peer was let go

    close(second);  // a peer that leaves mid-reply fails the write without SIGPIPE
    bool failed = false;
    const std::string big(1 << 16, 'r');
    // The first writes may still be accepted into kernel buffers, so the loop tries 64 KiB up to
    // 200 times, 5 ms apart, until one of them fails.
    for (int i = 0; i < 200 && !failed; ++i) {
        failed = !slave.WriteBuffer(big.data(), big.size());
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(failed);
    close(first);
    slave.Close();
    slave.Close();
    // After Close, nothing is listening on the port any more.
    EXPECT_LT(ConnectLoopback(port), 0);
    // The log callback may run on other threads, so the vector is read under the same lock.
    std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_GE(logs.size(), 2u);
}
