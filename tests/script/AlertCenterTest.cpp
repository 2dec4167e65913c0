// The alert centre on an injected clock: the throttle per key, the queue limit and the sending worker.
#include "AppGlobals.h"
#include "CAlertCenter.h"
#include "LogRecorder.h"
#include "../platform/SmtpPeer.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class ManualClock final : public AlertClock {
public:
    // The worker thread reads the time while the test sets it, hence the atomic. Starting at
    // 100000 keeps every offset the tests add positive.
    std::int64_t NowMs() const override { return now.load(); }
    std::atomic<std::int64_t> now{100000};
};

// What the fake send step saw, and a gate that can hold it.
struct SentMails {
    std::mutex mutex;  // guards subjects, open
    std::condition_variable changed;
    std::vector<std::string> subjects;
    bool open = true;

    // Send blocks while the gate is closed, so a test can hold the worker inside one send. It
    // records each mail's subject, wakes any waiters and always reports success.
    bool Send(const AlertMail& mail)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return open; });
        subjects.push_back(mail.subject);
        changed.notify_all();
        return true;
    }
    // Waits up to five seconds for at least count subjects and returns false on timeout.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return subjects.size() >= count; });
    }
    // Reopening the gate wakes a Send held at it.
    void SetOpen(bool value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = value;
        changed.notify_all();
    }
};

// The centre never reaches this address, because SetUp replaces the send step before the account
// is loaded.
MailAccount TestAccount() { return {"alarm@line.test", "", "127.0.0.1", 25, 0}; }

class AlertCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mail pictures are kept in the tmp folder under AppFolder, which Picture below writes
        // into.
        AppFolder = QString::fromStdString(m_dir.Path());
        QDir().mkpath(AppFolder + QStringLiteral("/tmp"));
        m_center.SetSendFunction([this](const AlertMail& mail, std::string&) { return m_sent.Send(mail); });
        ASSERT_TRUE(m_center.LoadAccount(&m_log, TestAccount()));
    }
    void TearDown() override
    {
        // The gate is opened before Stop so that a worker held in Send can finish.
        m_sent.SetOpen(true);
        m_center.Stop();
    }
    int Check(const char* key, double seconds, int state, bool* fired)
    {
        // Every alarm checked here is kind 0, and the returned code is 0 when CheckAlert writes
        // none.
        int error = 0;
        *fired = m_center.CheckAlert(0, key, seconds, state, &error);
        return error;
    }
    std::string Picture(const std::string& name)
    {
        const std::string path = m_dir.Path() + "/tmp/" + name;
        std::ofstream(path) << "jpg";
        return path;
    }
    // Waits until the worker took every mail.
    bool QueueDrained()
    {
        // Polls for up to 250 × 20 ms, five seconds in all. An empty queue only means the worker
        // has taken the last mail.
        for (int i = 0; i < 250 && m_center.QueuedCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the last one handled
        return m_center.QueuedCount() == 0;
    }

    ScratchDir m_dir;
    ManualClock m_clock;
    LogRecorder m_log;
    SentMails m_sent;
    CAlertCenter m_center{&m_clock};
};

}  // namespace

TEST_F(AlertCenterTest, AnAlarmFiresOnceAfterLastingItsSeconds)
{
    bool fired = false;
    // Before Start the alarm is refused with kAlertNotRunning and does not fire.
    EXPECT_EQ(Check("k", 5, 1, &fired), kAlertNotRunning);  // before Start
    ASSERT_TRUE(m_center.Start());
    // Worked trace: state 1 from 0 ms must last 5 s, so it is not due at 0 or 4000 and fires at
    // 5000. It stays quiet with no code at 6000 and 60000. State 0 at 61000 ends the run, and
    // state 1 from 62000 is still not due at 66999 and fires at 67000. A new key in state 0 writes
    // no code, 0 seconds fires at once, and an empty key gives kAlertNoKey.
    struct Step {
        std::int64_t atMs;
        const char* key;
        double seconds;
        int state;
        bool fires;
        int error;  // 0: no code written
    } steps[] = {
        {0, "k", 5, 1, false, kAlertNotDue},    {4000, "k", 5, 1, false, kAlertNotDue},
        {5000, "k", 5, 1, true, 0},             {6000, "k", 5, 1, false, 0},
        {60000, "k", 5, 1, false, 0},           {61000, "k", 5, 0, false, kAlertNotDue},
        {62000, "k", 5, 1, false, kAlertNotDue}, {66999, "k", 5, 1, false, kAlertNotDue},
        {67000, "k", 5, 1, true, 0},            {67000, "new", 5, 0, false, 0},
        {67000, "zero", 0, 1, true, 0},         {67000, "", 0, 1, false, kAlertNoKey},
    };
    const std::int64_t start = m_clock.now;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.atMs) + " " + s.key);
        m_clock.now = start + s.atMs;
        EXPECT_EQ(Check(s.key, s.seconds, s.state, &fired), s.error);
        EXPECT_EQ(fired, s.fires);
    }
    // Kinds other than 0 are answered false, and a null error pointer is accepted there.
    EXPECT_FALSE(m_center.CheckAlert(1, "k", 0, 0, nullptr));  // other kinds are not alarms
}

TEST_F(AlertCenterTest, SeventeenKeysAtMostAndKeysUpTo63Characters)
{
    ASSERT_TRUE(m_center.Start());
    bool fired = false;
    // A 64-character key is refused before any key is stored, so it takes no slot.
    EXPECT_EQ(Check(std::string(64, 'x').c_str(), 0, 1, &fired), kAlertFull);
    // kKeyCount - 1 keys plus the 63-character key fill every slot, and the last of them still
    // fires.
    for (int i = 0; i < CAlertCenter::kKeyCount - 1; ++i)
        EXPECT_EQ(Check(("key" + std::to_string(i)).c_str(), 0, 1, &fired), 0);
    EXPECT_EQ(Check(std::string(63, 'y').c_str(), 0, 1, &fired), 0);
    EXPECT_TRUE(fired);
    EXPECT_EQ(Check("one-more", 0, 1, &fired), kAlertFull);
    EXPECT_FALSE(fired);
    // Once the table is full, only new keys are refused.
    EXPECT_EQ(Check("key3", 0, 0, &fired), 0);  // a known key still works
    EXPECT_TRUE(fired);
}

TEST_F(AlertCenterTest, QueueRefusesBeforeStartAndBeyond28Mails)
{
    int error = 0;
    EXPECT_FALSE(m_center.QueueMail(0, "a@b.c", "s", "b", "", &error));
    EXPECT_EQ(error, kAlertNotRunning);
    // A centre whose account was never loaded refuses the mail and writes no code, so the 7 put in
    // error stays.
    CAlertCenter unloaded(&m_clock);
    error = 7;
    EXPECT_FALSE(unloaded.QueueMail(0, "a@b.c", "s", "b", "", &error));
    EXPECT_EQ(error, 7);  // without an account the error is left alone

    // With the gate closed, the worker blocks on the first mail it takes, so the queue can then be
    // filled to its limit with nothing draining it.
    m_sent.SetOpen(false);  // the worker takes the first mail and holds it
    ASSERT_TRUE(m_center.Start());
    ASSERT_TRUE(m_center.QueueMail(0, "a@b.c", "held", "b", "", &error));
    // Waits up to one second for the worker to take the held mail out of the queue.
    for (int i = 0; i < 100 && m_center.QueuedCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < CAlertCenter::kQueueLimit; ++i)
        ASSERT_TRUE(m_center.QueueMail(0, "a@b.c", "m" + std::to_string(i), "b", "", &error));
    EXPECT_FALSE(m_center.QueueMail(0, "a@b.c", "29th", "b", "", &error));
    EXPECT_EQ(error, kAlertFull);
    // A mail of kind 1 is refused as well and leaves the count at the limit.
    EXPECT_FALSE(m_center.QueueMail(1, "a@b.c", "kind 1", "b", "", &error));
    EXPECT_EQ(m_center.QueuedCount(), CAlertCenter::kQueueLimit);
    m_sent.SetOpen(true);
    m_center.Stop();  // whatever still waits is emptied, each mail with its line
    EXPECT_EQ(m_center.QueuedCount(), 0);
    // The held mail had already left the queue, so only the kQueueLimit waiting mails are logged.
    EXPECT_EQ(m_log.Count(-1), CAlertCenter::kQueueLimit);
}

TEST_F(AlertCenterTest, FirstMailAfterStartGoesOutAndLaterOnesInTheSameSecondAreDropped)
{
    ASSERT_TRUE(m_center.Start());
    const std::string first = Picture("fj1.jpg"), second = Picture("fj2.jpg"), users = Picture("report.jpg");
    int error = 0;
    ASSERT_TRUE(m_center.QueueMail(0, "a@b.c", "first", "b", first, &error));
    // The first mail is sent before the next two are queued, so they fall in the same clock second
    // and are dropped.
    ASSERT_TRUE(m_sent.WaitFor(1));
    ASSERT_TRUE(m_center.QueueMail(0, "a@b.c", "second", "b", second, &error));
    ASSERT_TRUE(m_center.QueueMail(0, "a@b.c", "third", "b", users, &error));
    ASSERT_TRUE(QueueDrained());
    EXPECT_EQ(m_log.Count(-1), 2);  // one line per dropped mail
    // One second later on the clock, a mail goes out again.
    m_clock.now += 1000;
    ASSERT_TRUE(m_center.QueueMail(0, "a@b.c", "fourth", "b", "", &error));
    ASSERT_TRUE(m_sent.WaitFor(2));
    EXPECT_EQ(m_sent.subjects, (std::vector<std::string>{"first", "fourth"}));
    // The fj1 and fj2 pictures are both removed, the sent one and the dropped one alike, while
    // report.jpg stays.
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_TRUE(std::filesystem::exists(users));  // never a file the centre did not make
}

TEST_F(AlertCenterTest, StartDeletesOnlyOldMailPictures)
{
    // Of two older fj pictures, Start removes fj123.jpg but keeps fj12x.jpg.
    const std::string old = Picture("fj123.jpg"), other = Picture("fj12x.jpg");
    ASSERT_TRUE(m_center.Start());
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(AlertCenterTest, KeysAreCountedInTheGbkBytesTheyAreKeptIn)
{
    ASSERT_TRUE(m_center.Start());
    // Worked sizes: 31 × 温 is 62 GBK bytes, adding "x" gives 63, the limit, and adding "xy" gives
    // 64. 32 × 温 is also 64. The UTF-8 lengths, 93 bytes and more, play no part.
    const QString thirtyOne = QString(31, QChar(0x6E29));  // 温: two GBK bytes, three UTF-8 bytes
    struct Case {
        std::string key;
        int error;  // 0: taken (and fired), kAlertFull: refused
    } cases[] = {
        {thirtyOne.toStdString(), 0},
        {(thirtyOne + QLatin1Char('x')).toStdString(), 0},   // 63 bytes
        {(thirtyOne + QStringLiteral("xy")).toStdString(), kAlertFull},
        {QString(32, QChar(0x6E29)).toStdString(), kAlertFull},
        {"alarm \xF0\x9F\x94\xA5", kAlertFull},              // no GBK for it: it would share "alarm ?"
        {"alarm ?", 0},
    };
    // Three rounds with states 1, 2 and 1 ask for each key again. Taken keys fire every time, and
    // refused keys are refused every time.
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            bool fired = false;
            EXPECT_EQ(Check(c.key.c_str(), 0, 1 + round % 2, &fired), c.error);
            EXPECT_EQ(fired, c.error == 0);
        }
    // The three refused keys (two of 64 bytes and the one without a GBK form) are each logged once
    // per run.
    EXPECT_EQ(m_log.Count(-1), 3);  // one line for each refused key, however often it is asked
    m_center.Stop();
    ASSERT_TRUE(m_center.Start());
    bool fired = false;
    // After Stop and Start, the same refused key is logged once more.
    EXPECT_EQ(Check(cases[3].key.c_str(), 0, 1, &fired), kAlertFull);
    EXPECT_EQ(m_log.Count(-1), 4);  // and again in the next run
}

TEST(AlertCenterMail, AThirtyCharacterChineseSubjectIsMailed)
{
    ScratchDir dir;
    AppFolder = QString::fromStdString(dir.Path());
    QDir().mkpath(AppFolder + QStringLiteral("/tmp"));
    // A local SMTP peer receives a real mail, so this test goes through the real send step and not
    // through SentMails.
    SmtpPeer peer("plain");
    ASSERT_TRUE(peer.Ready());
    LogRecorder log;
    CAlertCenter center;
    ASSERT_TRUE(center.LoadAccount(&log, MailAccount{"alarm@line.test", "s3cret-code", "127.0.0.1", peer.Port(), 0}));
    ASSERT_TRUE(center.Start());
    const std::string subject = QString(30, QChar(0x62A5)).toStdString();  // 报 x 30: 90 UTF-8 bytes, 60 GBK
    int error = 0;
    // The subject also serves as the alarm key: its 60 GBK bytes fit the 63-byte limit, although
    // its UTF-8 form is 90 bytes.
    ASSERT_TRUE(center.CheckAlert(0, subject.c_str(), 0, 1, &error)) << error;
    ASSERT_TRUE(center.QueueMail(0, "ops@plant.test", subject, "body", "", &error)) << error;
    const std::vector<QJsonObject> records = peer.Records("mail");
    center.Stop();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()[QStringLiteral("subject")].toString().toStdString(), subject);
    // Neither log level -1 nor -2 received a line.
    EXPECT_EQ(log.Count(-1) + log.Count(-2), 0);
    // AppFolder is a global, and clearing it keeps this scratch folder from reaching later tests.
    AppFolder.clear();
}
