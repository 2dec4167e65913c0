// Serial ports on a pty pair: exclusive open, exact rates, parity flags, reads with time limits.
#include "ComPorts.h"
#include "PtyPair.h"
#include "SerialPort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;

TEST(ComPorts, MapsThroughTheSettingsFile)
{
    // TempDir ends with a separator, so the file sits directly in the test's temporary folder.
    const std::string ini = ::testing::TempDir() + "comports.ini";
    // COM names in the file count from 1 while ComPortPath takes an index from 0, so index 1 reads
    // COM2. COM3 points outside /dev and COM4 climbs out of it with "..", so both give no path.
    // The empty COM5 falls back to the default /dev/ttyS4.
    std::ofstream(ini) << "[COMPORTS]\nCOM2=/dev/ttyUSB0\nCOM3=/tmp/evil\nCOM4=/dev/../etc/passwd\nCOM5=\n";
    EXPECT_EQ(ComPortPath(0, ini), "/dev/ttyS0");
    EXPECT_EQ(ComPortPath(1, ini), "/dev/ttyUSB0");
    EXPECT_EQ(ComPortPath(2, ini), std::nullopt);
    EXPECT_EQ(ComPortPath(3, ini), std::nullopt);
    EXPECT_EQ(ComPortPath(4, ini), "/dev/ttyS4");
    EXPECT_EQ(ComPortPath(7, ini), "/dev/ttyS7");
    // Only indices 0 to 7 are served: 8 and -1 give no path. A missing settings file still gives
    // the default device.
    EXPECT_EQ(ComPortPath(8, ini), std::nullopt);
    EXPECT_EQ(ComPortPath(-1, ini), std::nullopt);
    EXPECT_EQ(ComPortPath(0, ini + ".missing"), "/dev/ttyS0");
    std::remove(ini.c_str());
}

TEST(SerialPort, OpensExclusivelyAndSetsExactRates)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    std::string error;
    // The rates 14400 and 250000 are not classic termios speeds; ReadLineBaud must read back
    // exactly the rate that was set, not a nearby standard one.
    for (int baud : {14400, 9600, 250000, 115200}) {
        ASSERT_TRUE(port.Open(pty.Path(), LineSettings{baud, 8, 0, 0}, &error)) << error;
        EXPECT_EQ(ReadLineBaud(port.Fd()), baud);
        port.Close();
    }
    // The port stays open here so that the second object below meets a port that is in use.
    ASSERT_TRUE(port.Open(pty.Path(), LineSettings{19200, 7, 3, 1}, &error)) << error;

    SerialPort second;
    // The first open holds the port exclusively, so this open fails and its error names the port
    // as in use.
    EXPECT_FALSE(second.Open(pty.Path(), LineSettings{}, &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    port.Close();
    port.Close();  // idempotent
    // Once the first object has closed, the same path opens again. The extra Close before this did
    // nothing.
    EXPECT_TRUE(second.Open(pty.Path(), LineSettings{}, &error)) << error;
}

TEST(LineSettings, ControlFlags)
{
    // A pty forces 8 data bits without parity, so the flags are checked as they are sent.
    struct Case {
        LineSettings settings;
        tcflag_t flags;
    };
    // Parity 0 sets no parity flag, 1 gives PARENB|PARODD, 2 gives PARENB alone, 3 adds CMSPAR
    // with PARODD and 4 adds CMSPAR without it. Stop setting 0 leaves CSTOPB clear, while 1 and 2
    // both set it.
    const Case cases[] = {
        {{9600, 8, 0, 0}, CS8},
        {{9600, 7, 1, 0}, CS7 | PARENB | PARODD},
        {{9600, 8, 2, 2}, CS8 | PARENB | CSTOPB},
        {{9600, 5, 3, 1}, CS5 | PARENB | CMSPAR | PARODD | CSTOPB},
        {{9600, 6, 4, 0}, CS6 | PARENB | CMSPAR},
    };
    for (const Case& c : cases) EXPECT_EQ(LineControlFlags(c.settings), c.flags) << c.settings.parity;
}

TEST(SerialPort, RefusesBadPathsAndSettings)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    struct Case {
        std::string path;
        LineSettings settings;
    };
    // Each case fails: a rate of -1 or 0, data bits outside 5 to 8, parity above 4, a stop setting
    // above 2, a path outside /dev, /dev/null, a missing device, and a path holding "..". Every
    // failure leaves the port closed and fills the error text.
    const Case cases[] = {
        {pty.Path(), {-1, 8, 0, 0}}, {pty.Path(), {0, 8, 0, 0}}, {pty.Path(), {9600, 4, 0, 0}},
        {pty.Path(), {9600, 9, 0, 0}}, {pty.Path(), {9600, 8, 5, 0}}, {pty.Path(), {9600, 8, 0, 3}},
        {"/tmp/x", {}}, {"/dev/null", {}}, {"/dev/does-not-exist", {}}, {"/dev/pts/../pts/0", {}},
    };
    for (const Case& c : cases) {
        SerialPort port;
        std::string error;
        EXPECT_FALSE(port.Open(c.path, c.settings, &error)) << c.path << " " << c.settings.baud;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_FALSE(error.empty());
    }
}

TEST(SerialPort, ReadsWritesAndWakes)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    std::string error;
    ASSERT_TRUE(port.Open(pty.Path(), LineSettings{}, &error)) << error;
    // Bytes go out raw: the CR and a byte above 0x7F reach the master unchanged.
    ASSERT_TRUE(port.Write("A\r\x80", 3, 1s));
    EXPECT_EQ(pty.Receive(3), std::string("A\r\x80"));
    char buffer[16] = {};
    // With nothing pending, Read returns 0 once its 20 ms limit passes.
    EXPECT_EQ(port.Read(buffer, sizeof buffer, 20ms), 0);
    pty.Send("hello");
    std::string got;
    // The pty may deliver "hello" in pieces, so the loop reads until it has 5 bytes. Each read
    // must bring at least one byte within 1 s.
    while (got.size() < 5) {
        const int n = port.Read(buffer, sizeof buffer, 1s);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, "hello");
    pty.Send("stale");
    // Waiting first makes sure "stale" has arrived, so FlushInput has something to discard and the
    // next read finds nothing.
    ASSERT_TRUE(port.WaitReadable(1s));
    port.FlushInput();
    EXPECT_EQ(port.Read(buffer, sizeof buffer, 20ms), 0);

    const auto start = std::chrono::steady_clock::now();
    // Wake, called from another thread, ends a WaitReadable that would otherwise last 10 s. No
    // data came, so it returns false, and the time check shows it returned early.
    std::thread waker([&port] {
        std::this_thread::sleep_for(50ms);
        port.Wake();
    });
    EXPECT_FALSE(port.WaitReadable(10s));
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}
