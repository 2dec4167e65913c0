// Modbus RTU against libmodbus's own server on a pty: frames byte for byte, the writers' address
// rules, and late, silent and corrupt slaves.
#include "ModbusRtu.h"
#include "LinkTestHelpers.h"
#include "PtyPair.h"
#include "RtuPeer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

class ModbusRtuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed pty stops the test here, before a peer or master exists, so no test body runs
        // on a broken link.
        ASSERT_TRUE(m_pty.Ok());
        // The peer serves on the pty's master end while ModbusRtu opens the path of the other end,
        // so every request crosses a real tty line.
        m_peer = std::make_unique<RtuPeer>(m_pty.Master());
        std::string error;
        // Station 1 and a 300 ms timeout; the Late test's 450 ms delay is chosen to exceed this
        // timeout.
        ASSERT_TRUE(m_master.Open(m_pty.Path(), LineSettings{9600, 8, 0, 1}, 1, 300ms, &error)) << error;
    }
    // Every request the peer has received, oldest first, each as space-separated hex bytes with
    // the two CRC bytes at the end.
    std::vector<std::string> HexFrames()
    {
        std::vector<std::string> out;
        for (const std::string& f : m_peer->Frames()) out.push_back(HexBytes(f));
        return out;
    }
    // Reads holding register `at` from the peer's map through WithMap, the same way the tests
    // change that map.
    unsigned short Register(int at)
    {
        unsigned short v = 0;
        m_peer->WithMap([&](modbus_mapping_t& m) { v = m.tab_registers[at]; });
        return v;
    }
    PtyPair m_pty;
    std::unique_ptr<RtuPeer> m_peer;
    ModbusRtu m_master;
};

}  // namespace

TEST_F(ModbusRtuTest, PinnedFrames)
{
    m_peer->WithMap([](modbus_mapping_t& m) { m.tab_registers[0] = 1; });
    double trigger = 0;
    // Data type 2 at address 0 becomes function 03 for one register, the first pinned frame;
    // register 0 was set to 1 just above.
    ASSERT_TRUE(m_master.ReadValue(3, 2, 0, &trigger)) << m_master.LastError();
    EXPECT_EQ(trigger, 1);
    // Two shorts at 1 + 4 = 5 go in one function-16 request: address 00 05, count 00 02, byte
    // count 04, then 00 03 and 00 04, which land in registers 5 and 6.
    ASSERT_TRUE(m_master.WriteValues(16, 2, 1 + 4, {3, 4})) << m_master.LastError();
    ASSERT_TRUE(m_master.WriteValues(16, 2, 1, {2}));
    ASSERT_TRUE(m_master.WriteValues(16, 2, 1, {0}));
    EXPECT_EQ(HexFrames(), (std::vector<std::string>{
                               "01 03 00 00 00 01 84 0A",
                               "01 10 00 05 00 02 04 00 03 00 04 C2 53",
                               "01 10 00 01 00 01 02 00 02 26 40",
                               "01 10 00 01 00 01 02 00 00 A7 81",
                           }));
    EXPECT_EQ(Register(5), 3);
    EXPECT_EQ(Register(6), 4);
}

TEST_F(ModbusRtuTest, WritersUseConsecutiveAddresses)
{
    // Function code 6: one request per short; an int goes as two registers, high word first, through 16.
    ASSERT_TRUE(m_master.WriteValues(6, 2, 10, {-1, 7}));
    // Data type 3 takes two registers per value, so the second value goes to 20 + 2 = 22 (0x16),
    // and -2 is sent as FF FF FF FE.
    ASSERT_TRUE(m_master.WriteValues(6, 3, 20, {0x12345678, -2}));
    // 1234.0 goes as the 32-bit float 0x449A4000, high word first, in one function-16 request of
    // two registers.
    ASSERT_TRUE(m_master.WriteValues(16, 4, 30, {1234.0}));
    const std::vector<std::string> frames = HexFrames();
    // Two function-06 requests, two function-16 requests for the ints and one for the float.
    ASSERT_EQ(frames.size(), 5u);
    // Seventeen characters cover the first six bytes, and 32 cover eleven, so the comparisons
    // leave out the CRC.
    EXPECT_EQ(frames[0].substr(0, 17), "01 06 00 0A FF FF");
    EXPECT_EQ(frames[1].substr(0, 17), "01 06 00 0B 00 07");
    EXPECT_EQ(frames[2].substr(0, 32), "01 10 00 14 00 02 04 12 34 56 78");
    EXPECT_EQ(frames[3].substr(0, 32), "01 10 00 16 00 02 04 FF FF FF FE");
    EXPECT_EQ(frames[4].substr(0, 32), "01 10 00 1E 00 02 04 44 9A 40 00");
    double value = 0;
    ASSERT_TRUE(m_master.ReadValue(3, 4, 30, &value));
    EXPECT_EQ(value, 1234.0);
    // Reads with the writers' codes 16 and 6 also reach holding registers, and the short at 10
    // comes back signed, as -1.
    ASSERT_TRUE(m_master.ReadValue(16, 3, 22, &value));
    EXPECT_EQ(value, -2);
    ASSERT_TRUE(m_master.ReadValue(6, 2, 10, &value));
    EXPECT_EQ(value, -1);

    // Coils take bits and bytes only; 2 and 4 are read-only.
    ASSERT_TRUE(m_master.WriteValues(5, 0, 3, {1, 0, 5}));
    ASSERT_TRUE(m_master.WriteValues(15, 1, 8, {0, 1}));
    m_peer->WithMap([](modbus_mapping_t& m) {
        EXPECT_EQ(m.tab_bits[3], 1);
        EXPECT_EQ(m.tab_bits[4], 0);
        EXPECT_EQ(m.tab_bits[5], 1);
        EXPECT_EQ(m.tab_bits[9], 1);
    });
    m_peer->ClearFrames();
    // Coils refuse data types 2, 3 and 4, memory types 2 and 4 refuse writes, and the unknown 7
    // and data type 9 are refused too.
    for (auto [memType, dataType] : {std::pair{5, 2}, {5, 3}, {15, 4}, {2, 0}, {4, 2}, {7, 2}, {16, 9}})
        EXPECT_FALSE(m_master.WriteValues(memType, dataType, 0, {1})) << memType << "/" << dataType;
    EXPECT_FALSE(m_master.WriteValues(16, 2, 0, {}));
    // Each refusal happens before anything goes on the line.
    EXPECT_TRUE(m_peer->Frames().empty());
    // Memory type 1 reads coil 5 back; the earlier write of 5 left it at 1.
    ASSERT_TRUE(m_master.ReadValue(1, 0, 5, &value));
    EXPECT_EQ(value, 1);
}

TEST_F(ModbusRtuTest, SilentLateAndCorruptSlaves)
{
    double value = 0;
    m_peer->WithMap([](modbus_mapping_t& m) { m.tab_registers[0] = 111; });
    m_peer->SetMode(RtuPeer::Mode::Silent);
    // With no reply, the read fails once the 300 ms timeout runs out.
    EXPECT_FALSE(m_master.ReadValue(3, 2, 0, &value));

    m_peer->SetMode(RtuPeer::Mode::Late, 450ms);
    EXPECT_FALSE(m_master.ReadValue(3, 2, 0, &value));
    // Waits up to 200 × 10 ms = 2 s for the peer to send the reply the master has already given up
    // on.
    for (int i = 0; i < 200 && m_peer->LateRepliesSent() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(m_peer->LateRepliesSent(), 1);
    // The late reply (111) now waits in our input; the next request must not take it for its own.
    m_peer->WithMap([](modbus_mapping_t& m) { m.tab_registers[0] = 222; });
    m_peer->SetMode(RtuPeer::Mode::Reply);
    ASSERT_TRUE(m_master.ReadValue(3, 2, 0, &value)) << m_master.LastError();
    EXPECT_EQ(value, 222);

    // A reply whose CRC fails the check is refused, and the following good reply shows the link
    // still works.
    m_peer->SetMode(RtuPeer::Mode::BadCrc);
    EXPECT_FALSE(m_master.ReadValue(3, 2, 0, &value));
    m_peer->SetMode(RtuPeer::Mode::Reply);
    ASSERT_TRUE(m_master.ReadValue(3, 2, 0, &value));
    EXPECT_EQ(value, 222);
}

TEST(ModbusRtu, RefusesBadStationsAndClosesTwice)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ModbusRtu master;
    std::string error;
    // Stations 248 and -1 are refused while 247 is accepted, and 4 data bits are refused too.
    EXPECT_FALSE(master.Open(pty.Path(), LineSettings{}, 248, 100ms, &error));
    EXPECT_FALSE(master.Open(pty.Path(), LineSettings{}, -1, 100ms, &error));
    EXPECT_FALSE(master.Open(pty.Path(), LineSettings{9600, 4, 0, 0}, 1, 100ms, &error));
    ASSERT_TRUE(master.Open(pty.Path(), LineSettings{14400, 8, 2, 0}, 247, 100ms, &error)) << error;
    // The tty itself reports the requested 14400 baud, so the settings reached the line.
    EXPECT_EQ(ReadLineBaud(pty.SlaveFd()), 14400);
    master.Close();
    // A second Close is allowed, and after it the master reports closed and refuses reads.
    master.Close();
    EXPECT_FALSE(master.IsOpen());
    double value;
    EXPECT_FALSE(master.ReadValue(3, 2, 0, &value));
}
