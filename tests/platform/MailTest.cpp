// The mail layer: header lines, and sends against an aiosmtpd peer with and without TLS.
#include "MailHeaders.h"
#include "PostRunner.h"
#include "SmtpPeer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace {

// The login is checked in three places: as the From address, as the login the peer records, and as
// the domain that ends each Message-ID.
const char* const kLogin = "alarm@line.test";
const char* const kCode = "s3cret-code";

// Lets std::unique_ptr release an agent through pwDestroy, so each test's agent is destroyed when
// it leaves scope, even when a failed ASSERT returns early.
struct AgentDeleter {
    void operator()(PwAgentRec* a) const noexcept
    {
        PwAgent agent = a;
        pwDestroy(agent);
    }
};
using Agent = std::unique_ptr<PwAgentRec, AgentDeleter>;

// Points a new agent at the loopback peer on `port` with the given security mode and CA file, then
// starts its service. The CA and start results are checked with EXPECT, so a failure there is
// reported but the agent is still returned.
Agent MakeAgent(int port, int security, const std::string& ca)
{
    Agent agent(pwCreate(kLogin, kCode));
    pwSetOptions(agent.get(), "127.0.0.1", port, security);
    EXPECT_TRUE(pwSetCaFile(agent.get(), ca.c_str()));
    // A send needs a started service: the stall test shows pwSend failing after pwStopService
    // until the next start.
    EXPECT_TRUE(pwStartService(agent.get()));
    return agent;
}

// A small file that starts like a JPEG, as the alert centre's pictures do.
std::string MakeAttachment()
{
    // The file goes into the certificate folder. The send test expects its base name, fj12345.jpg,
    // as the attachment's filename.
    const std::string path = TestCertificates::Get().folder + "/fj12345.jpg";
    std::ofstream out(path, std::ios::binary);
    // 4 header bytes plus 2000 filler bytes give the 2004 the send test expects as the part size.
    out << std::string("\xff\xd8\xff\xe0", 4) << std::string(2000, 'x');
    return path;
}

}  // namespace

TEST(MailHeaders, EncodesTextsAndRefusesAddressesThatWouldAddLines)
{
    // Plain ASCII passes through unchanged.
    EXPECT_EQ(EncodeHeaderText("Line 3 alarm"), "Line 3 alarm");
    EXPECT_EQ(EncodeHeaderText("温度"), "=?UTF-8?B?5rip5bqm?=");
    // a long text folds into words of at most 75 characters, never inside a character
    const std::string longText(60, 'a');
    // The input is 40 ASCII bytes, a three-byte UTF-8 character, a CR LF with a Bcc line, then 60
    // more bytes. Every resulting line must be an encoded word, so the CR LF can never surface as
    // a raw header line.
    const std::string folded = EncodeHeaderText(std::string(40, 'x') + "\xE6\xB8\xA9\r\nBcc: x@y" + longText);
    for (const QString& line : QString::fromStdString(folded).split(QStringLiteral("\r\n"))) {
        // 76 allows one leading fold space plus a 75-character encoded word; trimmed() drops that
        // space before the prefix check.
        EXPECT_LE(line.size(), 76);
        EXPECT_TRUE(line.trimmed().startsWith(QStringLiteral("=?UTF-8?B?"))) << line.toStdString();
    }
    // Each must be refused: empty, a space, a list, an embedded CR LF command, angle brackets, a
    // missing or doubled '@', an empty local part or domain, a non-ASCII domain, and a DEL byte.
    for (const char* bad : {"", "a b@c", "a@b,c@d", "a@b\r\nRCPT TO:<x@y>", "<a@b>", "ab", "a@@b", "@b", "a@",
                            "ops@pl\xC3\xA4nt.test", "a@b\x7F"})
        EXPECT_FALSE(IsSingleMailAddress(bad)) << bad;
    // Dots and a plus sign in the local part remain acceptable.
    EXPECT_TRUE(IsSingleMailAddress("line.3+alarm@plant.example"));
    // The sender name holds a comma and angle brackets, and the last field holds CR LF. The
    // expected lines show the name encoded as a whole ahead of the login address, and the CR LF
    // dropped from the Message-ID.
    MailHeaderFields fields{"a, <evil@x>", kLogin, "to@x.test", "s", 0, "t\r\n1"};
    const std::vector<std::string> lines = BuildMailHeaders(fields);
    // Five lines are built; only From, Date and Message-ID are checked by position.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "From: =?UTF-8?B?YSwgPGV2aWxAeD4=?= <alarm@line.test>");
    EXPECT_EQ(lines[3], "Date: Thu, 01 Jan 1970 00:00:00 +0000");
    EXPECT_EQ(lines[4], "Message-ID: <t1@line.test>");
    // A recipient that would add a Bcc line makes BuildMailHeaders return no lines at all, not a
    // partial header.
    fields.recipient = "to@x.test\r\nBcc: y@z";
    EXPECT_TRUE(BuildMailHeaders(fields).empty());
}

TEST(MailSend, EachSecurityTypeDeliversWhatWasSent)
{
    ASSERT_FALSE(TestCertificates::Get().folder.empty());
    // Each case pairs a peer mode with the agent's security setting and whether the peer should
    // see AUTH. NOTSET against a STARTTLS peer must behave like STARTTLS, and the plain case must
    // send without authenticating.
    struct Case {
        const char* mode;
        int security;
        bool auth;
    } cases[] = {{"plain", PW_SECURITY_NONE, false},
                 {"starttls", PW_SECURITY_STARTTLS, true},
                 {"starttls", PW_SECURITY_NOTSET, true},
                 {"smtps", PW_SECURITY_SSL, true}};
    // The non-ASCII subject is also set as the sender name, so the From display name must come
    // back quoted with the same text.
    const std::string subject = "报警: 温度过高 — line 3";
    const std::string body = "第一行\r\n第二行 with ASCII\r\n";
    const std::string attachment = MakeAttachment();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.security));
        SmtpPeer peer(c.mode);
        ASSERT_TRUE(peer.Ready());
        Agent agent = MakeAgent(peer.Port(), c.security, TestCertificates::Get().ca());
        pwSetSenderName(agent.get(), subject.c_str());
        ASSERT_TRUE(pwSend(agent.get(), "ops@plant.test", subject.c_str(), body.c_str(), attachment.c_str()))
            << pwGetLastError(agent.get());
        std::vector<QJsonObject> records = peer.Records("mail");
        bool sawAuth = false;
        for (const QJsonObject& r : records)
            if (r.contains(QStringLiteral("auth"))) {
                sawAuth = true;
                EXPECT_TRUE(r[QStringLiteral("tls")].toBool());  // never a code in the clear
                EXPECT_EQ(r[QStringLiteral("login")].toString(), QString::fromLatin1(kLogin));
            }
        // sawAuth must equal c.auth exactly, so the plain case fails if the agent authenticates
        // anyway.
        EXPECT_EQ(sawAuth, c.auth);
        ASSERT_FALSE(records.empty());
        // The last record is taken as the delivered mail.
        const QJsonObject mail = records.back();
        ASSERT_TRUE(mail[QStringLiteral("mail")].toBool());
        EXPECT_EQ(mail[QStringLiteral("authenticated")].toBool(), c.auth);
        EXPECT_EQ(mail[QStringLiteral("subject")].toString().toStdString(), subject);
        EXPECT_EQ(mail[QStringLiteral("sender")].toString().toStdString(), "\"" + subject + "\" <alarm@line.test>");
        EXPECT_EQ(mail[QStringLiteral("from")].toString(), QStringLiteral("alarm@line.test"));
        EXPECT_TRUE(mail[QStringLiteral("date")].toBool());
        EXPECT_TRUE(mail[QStringLiteral("message_id")].toString().endsWith(QStringLiteral("@line.test>")));
        QStringList names;
        for (const QJsonValue& v : mail[QStringLiteral("header_names")].toArray())
            names << v.toString();
        names.sort();
        // The sorted names must be exactly these seven, so any extra header, such as one smuggled
        // in through the subject or sender name, fails the test.
        EXPECT_EQ(names, (QStringList{"content-type", "date", "from", "message-id", "mime-version", "subject", "to"}));
        const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0].toObject()[QStringLiteral("text")].toString().toStdString(), body);
        EXPECT_TRUE(parts[1].toObject()[QStringLiteral("jpeg")].toBool());
        EXPECT_EQ(parts[1].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("fj12345.jpg"));
        EXPECT_EQ(parts[1].toObject()[QStringLiteral("size")].toInt(), 2004);
    }
}

TEST(MailSend, AttachmentNamesReachTheReaderAsGiven)
{
    SmtpPeer peer("plain");
    ASSERT_TRUE(peer.Ready());
    Agent agent = MakeAgent(peer.Port(), PW_SECURITY_NONE, TestCertificates::Get().ca());
    std::string longName;
    for (int i = 0; i < 40; ++i)
        longName += "报警";
    // The expected type follows the name's final extension, although every file holds the same
    // bytes. The fourth name's last extension is .png.
    const std::pair<std::string, const char*> cases[] = {
        {"报警 图片.jpg", "image/jpeg"},
        {longName + ".jpg", "image/jpeg"},                      // folds over several words
        {"a\"b\\c.txt", "text/plain"},                           // nothing for the quoted name to unquote
        {"x.jpg\r\nContent-Type: text-html; x=.png", "image/png"},  // a line end in a file name adds no header
    };
    // The peer adds one record per mail, so after each send the loop below waits until the record
    // count equals this counter.
    std::size_t sent = 0;
    for (const auto& [name, type] : cases) {
        const std::string path = TestCertificates::Get().folder + "/" + name;
        std::ofstream(path, std::ios::binary) << "\xff\xd8\xff\xe0 picture";
        ASSERT_TRUE(pwSend(agent.get(), "ops@plant.test", "s", "b", path.c_str())) << pwGetLastError(agent.get());
        ++sent;
        std::vector<QJsonObject> records;
        // Up to 100 polls of 50 ms each, about 5 s, before the size check gives up.
        for (int i = 0; i < 100 && records.size() < sent; ++i)  // all the peer's records so far: one per mail
            records = peer.Records("no such key", std::chrono::milliseconds(50));
        ASSERT_EQ(records.size(), sent);
        const QJsonArray parts = records.back()[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 2) << name;
        EXPECT_EQ(parts[1].toObject()[QStringLiteral("filename")].toString().toStdString(), name);
        EXPECT_EQ(parts[1].toObject()[QStringLiteral("type")].toString(), QString::fromLatin1(type)) << name;
    }
}

TEST(MailSend, RefusesAWrongCaAndAServerWithoutStartTls)
{
    {
        SmtpPeer peer("smtps");
        ASSERT_TRUE(peer.Ready());
        // Checking the peer against otherCa instead of ca must make the send fail and leave a
        // non-empty error text.
        Agent agent = MakeAgent(peer.Port(), PW_SECURITY_SSL, TestCertificates::Get().otherCa());
        EXPECT_FALSE(pwSend(agent.get(), "ops@plant.test", "s", "b", nullptr));
        EXPECT_FALSE(std::string(pwGetLastError(agent.get())).empty());
    }
    // A STARTTLS agent facing a server that does not offer STARTTLS must fail rather than go on in
    // plain text.
    SmtpPeer peer("nostarttls");
    ASSERT_TRUE(peer.Ready());
    Agent agent = MakeAgent(peer.Port(), PW_SECURITY_STARTTLS, TestCertificates::Get().ca());
    EXPECT_FALSE(pwSend(agent.get(), "ops@plant.test", "s", "b", nullptr));
    // the server offered AUTH in the clear: nothing of the login may have reached it
    for (const QJsonObject& r : peer.Records("auth", std::chrono::milliseconds(300)))
        EXPECT_FALSE(r.contains(QStringLiteral("auth")));
}

TEST(MailSend, StopEndsASendToAStalledServerAtOnce)
{
    SmtpPeer peer("stall");
    ASSERT_TRUE(peer.Ready());
    Agent agent = MakeAgent(peer.Port(), PW_SECURITY_STARTTLS, TestCertificates::Get().ca());
    // The send runs on its own thread, so the test can stop the service while the send is blocked
    // on the stalled peer.
    auto send = std::async(std::launch::async, [&] { return pwSend(agent.get(), "ops@plant.test", "s", "b", nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(send.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);  // still waiting for a greeting
    const auto stop = std::chrono::steady_clock::now();
    pwStopService(agent.get());
    // The 5 s wait only bounds a hang; the real limit is the 100 ms check below.
    ASSERT_EQ(send.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::milliseconds(100));
    // A stopped send returns 0, and its last error reads "stopped".
    EXPECT_EQ(send.get(), 0);
    EXPECT_STREQ(pwGetLastError(agent.get()), "stopped");
    EXPECT_FALSE(pwSend(agent.get(), "ops@plant.test", "s", "b", nullptr));  // until the next start
}
