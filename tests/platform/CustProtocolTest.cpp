// The custom serial protocol: its file, its templates and its transactions with a pty peer.
#include "PtyPair.h"
#include "TextPeer.h"

#include "CCustProtocol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace {

CustScommCmd Command(int id, int kind, int dataType, const char* request, const char* reply)
{
    CustScommCmd c;
    c.id = id;
    c.kind = kind;
    c.dataType = dataType;
    c.name = "指令" + std::to_string(id);
    c.request = request;
    c.reply = reply;
    return c;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(CustProtocolFile, RoundTripsEveryByteAndRefusesBrokenFilesWhole)
{
    CCustProtocol protocol;
    // This read request contains an STX byte, a tab, a backslash and a CR, all of which the
    // tab-separated file has to escape and restore.
    ASSERT_TRUE(protocol.SetCommands(kCustReadCommand, {Command(1, 1, 2, "\x02RD {addr}\t\\\r", "OK {value}\r\n")}));
    ASSERT_TRUE(protocol.SetCommands(kCustWriteCommand, {Command(7, 2, 4, "WR{{{station}}} {addr}={value}\r", "")}));
    // mkdtemp replaces XXXXXX in place; the folder and the file in it are removed at the end.
    char folder[] = "/tmp/quel-ptcl-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/custscomm.ptcl";
    ASSERT_TRUE(protocol.Save(path));
    CCustProtocol reread;
    ASSERT_TRUE(reread.Read(path));
    ASSERT_EQ(reread.GetCmdCount(kCustReadCommand), 1);
    ASSERT_EQ(reread.GetCmdCount(kCustWriteCommand), 1);
    EXPECT_EQ(reread.GetCmdAt(kCustReadCommand, 0)->request, "\x02RD {addr}\t\\\r");
    EXPECT_EQ(reread.GetCmdAt(kCustReadCommand, 0)->name, "指令1");
    EXPECT_EQ(reread.GetCmdAt(kCustWriteCommand, 0)->dataType, 4);
    // Comparing the whole serialised text shows that no field of either list was lost in the round
    // trip.
    EXPECT_EQ(reread.ToText(), protocol.ToText());
    // An index past the end of a list yields nullptr.
    EXPECT_EQ(reread.GetCmdAt(kCustWriteCommand, 1), nullptr);

    const std::string good = FileText(path);
    // Every entry is malformed in exactly one way, so each must be refused in its entirety,
    // including the last one, whose identifier is not a number.
    const char* broken[] = {
        "",                                              // no header
        "custscomm.ptcl 2\n",                            // a newer version
        "custscomm.ptcl 1\n1\t1\t0\tr\tRD\r\n",           // five fields
        "custscomm.ptcl 1\n1\t1\t0\tr\tRD\tOK\\r\n",      // a read without {value}
        "custscomm.ptcl 1\n1\t1\t0\tr\tRD\tOK {value}\n", // nothing fixed after the value
        "custscomm.ptcl 1\n1\t2\t0\tw\tW {bad}\t\n",      // unknown field
        "custscomm.ptcl 1\n1\t2\t9\tw\tW\t\n",            // unknown data type
        "custscomm.ptcl 1\n1\t2\t0\tw\tW\\q\t\n",         // unknown escape
        "custscomm.ptcl 1\n1\t2\t0\tw\tW\\x4\t\n",        // short hex escape
        "custscomm.ptcl 1\n1\t2\t0\tw\tW\t\n1\t2\t0\tv\tV\t\n",  // the same identifier twice
        "custscomm.ptcl 1\nx\t2\t0\tw\tW\t\n",
    };
    for (const char* text : broken) {
        std::vector<CustScommCmd> commands;
        std::string error;
        // A refusal must also fill in a non-empty error message.
        EXPECT_FALSE(CCustProtocol::FromText(text, &commands, &error)) << text;
        EXPECT_FALSE(error.empty());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(reread.Read(path)) << text;
        EXPECT_EQ(FileText(path), text);  // a refused file is left as it is
    }
    EXPECT_EQ(reread.GetCmdCount(kCustReadCommand), 1);  // and the lists are kept
    EXPECT_FALSE(reread.Read(std::string(folder) + "/missing.ptcl"));
    std::remove(path.c_str());
    rmdir(folder);
}

TEST(CustProtocolFile, EditsKeepTheOtherKindAndRefuseDuplicates)
{
    CCustProtocol protocol;
    ASSERT_TRUE(protocol.SetCommands(kCustReadCommand, {Command(1, 1, 0, "R\r", "{value}\r")}));
    ASSERT_TRUE(protocol.SetCommands(kCustWriteCommand, {Command(2, 2, 0, "W\r", "")}));
    std::string error;
    // Identifier 1 is already taken by a read command, so identifiers must be unique across both
    // kinds.
    EXPECT_FALSE(protocol.SetCommands(kCustWriteCommand, {Command(1, 2, 0, "W\r", "")}, &error));
    // A command with an empty request is refused as well.
    EXPECT_FALSE(protocol.SetCommands(kCustWriteCommand, {Command(3, 2, 0, "", "")}, &error));
    // Neither refused call changed the write list.
    EXPECT_EQ(protocol.GetCmdAt(kCustWriteCommand, 0)->id, 2);
    // Clearing the read list leaves the write list untouched.
    ASSERT_TRUE(protocol.SetCommands(kCustReadCommand, {}));
    EXPECT_EQ(protocol.GetCmdCount(kCustReadCommand), 0);
    EXPECT_EQ(protocol.GetCmdCount(kCustWriteCommand), 1);
    // IsReadable and IsWritable look an id up only in their own kind, so id 1 is now neither
    // readable nor writable.
    EXPECT_FALSE(protocol.IsReadable(1, nullptr));
    EXPECT_TRUE(protocol.IsWritable(2, nullptr));
    EXPECT_FALSE(protocol.IsWritable(1, nullptr));
}

TEST(CustProtocolTemplates, FormatsAndMatches)
{
    const struct {
        int dataType;
        double value;
        const char* expected;
    } formats[] = {
        {0, 0.5, "S3 A12 V1;"}, {0, -1, "S3 A12 V0;"}, {1, 300, "S3 A12 V44;"}, {2, -7.9, "S3 A12 V-7;"},
        {3, 123456789, "S3 A12 V123456789;"}, {4, 2.5, "S3 A12 V2.5;"}, {4, 0.1, "S3 A12 V0.1;"},
    };
    // Type 0 turns 0.5 into 1 and -1 into 0; type 1 wraps 300 to 44 (300 − 256); type 2 truncates
    // -7.9 to -7; type 3 keeps nine digits; type 4 prints decimals without trailing zeros.
    for (const auto& f : formats) {
        const CustScommCmd c = Command(1, 2, f.dataType, "S{station} A{addr} V{value};", "");
        EXPECT_EQ(FormatCustRequest(c, 3, 12, f.value), f.expected) << f.dataType << ' ' << f.value;
    }
    const struct {
        const char* received;
        ReplyMatch match;
        double value;
    } replies[] = {
        {"", ReplyMatch::Partial, 0},          {"#3:1", ReplyMatch::Partial, 0},
        {"#3:12=-2.5\r", ReplyMatch::Complete, -2.5}, {"#3:12=+4e1\r", ReplyMatch::Complete, 40},
        {"#4:12=1\r", ReplyMatch::Mismatch, 0},  {"#3:12=\r", ReplyMatch::Mismatch, 0},
        {"#3:12=1-\r", ReplyMatch::Mismatch, 0}, {"#3:12=1\rX", ReplyMatch::Mismatch, 0},
    };
    for (const auto& r : replies) {
        double value = 0;
        // Empty input and a prefix of the reply are Partial because more bytes may still arrive. A
        // wrong station, an empty value, junk inside the value, or an extra byte after the
        // terminator are Mismatch. A leading + and an exponent are accepted, so +4e1 is 40.
        EXPECT_EQ(MatchCustReply("#{station}:{addr}={value}\r", 3, 12, r.received, &value), r.match) << r.received;
        if (r.match == ReplyMatch::Complete) {
            // The parsed value is checked only for Complete replies.
            EXPECT_EQ(value, r.value) << r.received;
        }
    }
}

TEST(CustProtocolLink, ReadsWritesAndReportsFailuresOnAPty)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // The flag is atomic because the test changes it between transactions while the peer's
    // callback reads it.
    std::atomic<int> mode{0};  // 0 answers, 1 stays silent, 2 answers wrongly, 3 answers late and then right
    TextPeer peer(pty.Master(), [&mode](const std::string& request) -> std::string {
        if (mode == 1) return {};
        if (mode == 2) return "NG\r";
        if (mode == 3) {
            std::this_thread::sleep_for(250ms);
            mode = 0;
            return "OK 99\r";
        }
        // rfind(prefix, 0) == 0 is a starts-with test.
        if (request.rfind("RD 5", 0) == 0) return "OK 2.5\r";
        if (request.rfind("WR", 0) == 0) return "OK\r";
        return "NG\r";
    });
    CCustProtocol protocol;
    ASSERT_TRUE(protocol.SetCommands(kCustReadCommand, {Command(1, 1, 4, "RD {addr}\r", "OK {value}\r")}));
    ASSERT_TRUE(protocol.SetCommands(kCustWriteCommand, {Command(2, 2, 2, "WR {addr} {value}\r", "OK\r")}));
    double value = 0;
    std::string reply;
    // Before Open, SendCmd2 fails and puts the reason into reply.
    EXPECT_FALSE(protocol.SendCmd2(kCustReadCommand, 1, 5, value, reply));
    EXPECT_EQ(reply, "端口未打开");
    std::string error;
    ASSERT_TRUE(protocol.Open(pty.Path(), LineSettings{}, 1, 150ms, &error)) << error;

    ASSERT_TRUE(protocol.SendCmd2(kCustReadCommand, 1, 5, value, reply)) << reply;
    EXPECT_EQ(value, 2.5);
    value = 300;
    EXPECT_TRUE(protocol.SendCmd2(kCustWriteCommand, 2, 9, value, reply)) << reply;
    // Id 1 is not in the write list, so the call fails without sending anything; the log holds
    // only one WR.
    EXPECT_FALSE(protocol.SendCmd2(kCustWriteCommand, 1, 9, value, reply));  // 1 is a read command
    mode = 1;
    EXPECT_FALSE(protocol.SendCmd2(kCustReadCommand, 1, 5, value, reply));
    EXPECT_EQ(reply, "超时无应答");
    mode = 2;
    EXPECT_FALSE(protocol.SendCmd2(kCustReadCommand, 1, 5, value, reply));
    EXPECT_EQ(reply, "应答不符");
    mode = 3;
    EXPECT_FALSE(protocol.SendCmd2(kCustReadCommand, 1, 5, value, reply));  // its reply comes too late
    // Together with the 150 ms timeout, this 200 ms pause outlasts the peer's 250 ms delay, so the
    // late answer is already waiting when the next request is sent.
    std::this_thread::sleep_for(200ms);
    value = 0;
    ASSERT_TRUE(protocol.SendCmd2(kCustReadCommand, 1, 5, value, reply)) << reply;
    EXPECT_EQ(value, 2.5);  // the late "OK 99" was flushed, not taken as this reply
    // Six requests reached the peer: the failed id-1 write never got there, and the log shows no
    // trailing CR.
    EXPECT_EQ(peer.Requests(), (std::vector<std::string>{"RD 5", "WR 9 300", "RD 5", "RD 5", "RD 5", "RD 5"}));
    protocol.Close();
    // A second Close is expected to be harmless.
    protocol.Close();
}
