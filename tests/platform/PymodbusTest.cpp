// Modbus RTU against an independent slave: pymodbus on a socat pty pair; mbpoll reads back.
#include "ChildProcess.h"
#include "ModbusRtu.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Polls for the symlink socat creates, up to 500 tries 10 ms apart (about 5 s), and returns the
// resolved pty device path, or an empty string if the link never appears.
std::string WaitForLink(const std::string& link)
{
    for (int i = 0; i < 500; ++i) {
        std::error_code ec;
        const auto target = std::filesystem::canonical(link, ec);
        if (!ec) return target.string();
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

}  // namespace

// socat joins two ptys: the pymodbus slave serves one end and ModbusRtu is the master on the
// other. The master then closes the port and mbpoll opens the same end, so the written values are
// confirmed by a second, separate client.
TEST(Pymodbus, WritesReadBackByPymodbusAndMbpoll)
{
    if (!std::filesystem::exists("/usr/bin/socat") || !std::filesystem::exists("/usr/bin/mbpoll"))
        GTEST_SKIP() << "socat or mbpoll is missing";
    // The process id in the directory name keeps concurrent runs from sharing links.
    const std::string dir = ::testing::TempDir() + "pymodbus-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    ChildProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + dir + "/a", "pty,raw,echo=0,link=" + dir + "/b"});
    ASSERT_TRUE(socat.Started());
    const std::string ours = WaitForLink(dir + "/a");
    const std::string theirs = WaitForLink(dir + "/b");
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(theirs.empty());
    ChildProcess slave({"/usr/bin/python3", QUEL_TEST_SOURCE_DIR "/modbus_slave.py", theirs});
    // The master only opens once the slave has printed its ready line.
    ASSERT_NE(slave.Output("ready").find("ready"), std::string::npos) << "pymodbus did not start";

    ModbusRtu master;
    std::string error;
    ASSERT_TRUE(master.Open(ours, LineSettings{9600, 8, 0, 0}, 1, 1000ms, &error)) << error;
    double value = 0;
    bool ok = false;
    for (int i = 0; i < 50 && !ok; ++i) ok = master.ReadValue(3, 2, 1, &value);  // the server needs a moment
    ASSERT_TRUE(ok) << master.LastError();
    EXPECT_EQ(value, 1);
    // The values 3 and 4 land in registers 5 and 6, which mbpoll reads back below with -r 5 -c 2.
    ASSERT_TRUE(master.WriteValues(16, 2, 5, {3, 4})) << master.LastError();
    ASSERT_TRUE(master.WriteValues(6, 4, 10, {1234.0, -0.5})) << master.LastError();
    ASSERT_TRUE(master.WriteValues(5, 0, 2, {1, 1})) << master.LastError();
    ASSERT_TRUE(master.ReadValue(3, 2, 6, &value));
    EXPECT_EQ(value, 4);
    ASSERT_TRUE(master.ReadValue(3, 4, 12, &value));
    EXPECT_EQ(value, -0.5);
    ASSERT_TRUE(master.ReadValue(1, 0, 3, &value));
    EXPECT_EQ(value, 1);
    // Closing frees the port so the mbpoll runs below can open it.
    master.Close();

    // -t 4 reads holding registers, -0 makes references zero-based so register 5 is the one
    // written above, -1 polls once, and -o 2 sets a 2 s timeout.
    ChildProcess mbpoll({"/usr/bin/mbpoll", "-m", "rtu", "-b", "9600", "-P", "none", "-a", "1", "-t", "4", "-0",
                         "-r", "5", "-c", "2", "-1", "-o", "2", ours});
    ASSERT_TRUE(mbpoll.Started());
    const std::string out = mbpoll.Output();
    EXPECT_NE(out.find("[5]: \t3"), std::string::npos) << out;
    EXPECT_NE(out.find("[6]: \t4"), std::string::npos) << out;
    // 4:float with -B reads registers 10 and 11 as one 32-bit float in big-endian word order,
    // which should give the 1234.0 written above.
    ChildProcess mbfloat({"/usr/bin/mbpoll", "-m", "rtu", "-b", "9600", "-P", "none", "-a", "1", "-t", "4:float", "-B",
                          "-0", "-r", "10", "-c", "1", "-1", "-o", "2", ours});
    const std::string floats = mbfloat.Output();
    EXPECT_NE(floats.find("1234"), std::string::npos) << floats;
    std::filesystem::remove_all(dir);
}
