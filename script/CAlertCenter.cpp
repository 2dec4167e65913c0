// The alert centre's throttle, queue and sending worker.
#include "CAlertCenter.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "LogLine.h"
#include "MailAccountCode.h"
#include "PostRunner.h"
#include "TextCodec.h"

#include <QDir>
#include <QRegularExpression>

#include <chrono>
#include <cstring>
#include <unistd.h>

namespace {

// The worker wakes at least every 20 ms to look for queued mail, since queuing does not notify it.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

class SteadyAlertClock final : public AlertClock {
public:
    std::int64_t NowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

const SteadyAlertClock& SteadyClock()
{
    static const SteadyAlertClock clock;
    return clock;
}

QString PictureFolder() { return AppFolder + QStringLiteral("/tmp"); }

void DeleteOldPictures()
{
    QDir folder(PictureFolder());
    static const QRegularExpression picture(QStringLiteral("^fj\\d+\\.jpg$"));
    // The glob also admits names such as fj-x.jpg; the pattern keeps only fj plus digits.
    for (const QString& name : folder.entryList({QStringLiteral("fj*.jpg")}, QDir::Files))
        if (picture.match(name).hasMatch())
            folder.remove(name);
}

}  // namespace

// With a null clock the steady clock is used; another clock lets the throttle's time be
// controlled.
CAlertCenter::CAlertCenter(const AlertClock* clock) : m_clock(clock ? clock : &SteadyClock()) {}

CAlertCenter::~CAlertCenter()
{
    Stop();
    pwDestroy(m_agent);
    ClearQueue();
}

std::int64_t CAlertCenter::Now() const { return m_clock->NowMs(); }

void CAlertCenter::Log(int level, const QString& text) const
{
    if (m_notify)
        PostAppMessage(m_notify, MsgLogLine, 0, 0, std::make_unique<LogLine>(level, text));
}

bool CAlertCenter::IsOwnPicture(const std::string& path)
{
    static const QRegularExpression picture(QStringLiteral("^fj\\d+\\.jpg$"));
    const QString text = QString::fromStdString(path);
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    // The path must be exactly the picture folder, a slash and fjN.jpg; only such files are
    // deleted once their mail is handled.
    return slash > 0 && text.left(slash) == PictureFolder() && picture.match(text.mid(slash + 1)).hasMatch();
}

bool CAlertCenter::LoadAccount(QObject* notifyWindow)
{
    if (m_agent || m_ready)
        return false;
    std::optional<MailAccount> account = MailAccountFile::Read(MailAccountFile::Path());
    if (!account)
        return false;
    const MailCodeLookup lookup = ReadMailCode(*account);
    // Only a locked keyring stops loading; a code that is otherwise missing goes on as an empty
    // code.
    if (!lookup.code && lookup.keyringLocked) {
        m_notify = notifyWindow;
        Log(-1, QStringLiteral("密钥环已锁定，无法读取邮件授权码：报警邮件不会发送"));
        return false;
    }
    account->code = lookup.code.value_or(std::string());
    return LoadAccount(notifyWindow, *account);
}

bool CAlertCenter::LoadAccount(QObject* notifyWindow, const MailAccount& account)
{
    if (m_agent || m_ready)
        return false;
    m_agent = pwCreate(account.account.c_str(), account.code.c_str());
    if (m_agent)
        pwSetOptions(m_agent, account.server.c_str(), account.port, account.security);
    m_notify = notifyWindow;
    // A failed pwCreate leaves m_agent null and m_ready false, so Start and QueueMail then refuse.
    m_ready = m_agent != nullptr;
    return m_ready;
}

void CAlertCenter::Uninit()
{
    if (m_running)
        Stop();
    pwDestroy(m_agent);
    m_ready = false;
}

bool CAlertCenter::Start()
{
    if (!m_ready || m_running || !m_agent || !pwStartService(m_agent))
        return false;
    DeleteOldPictures();
    // Throttle keys and refusal notes start empty for each run.
    for (AlertKey& key : m_keys)
        key = AlertKey{};
    m_refusedKeys.clear();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_wakeStop is reset under the mutex so a worker predicate from an earlier stop does not
        // end the new wait at once.
        m_wakeStop = false;
    }
    m_running = true;
    try {
        m_worker = std::thread([this] { WorkerLoop(); });
    } catch (...) {
        // When the thread cannot be made, Start reports failure and the centre stays stopped.
        m_running = false;
    }
    return m_running;
}

void CAlertCenter::Stop()
{
    // m_running is cleared before the wake so the worker leaves its loop after the wait returns.
    m_running = false;
    if (m_agent)
        pwStopService(m_agent);  // first, so a send in flight ends now rather than at its timeout
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeStop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    for (const std::string& subject : ClearQueue())  // dropped unsent: said, as a throttled one is
        Log(-1, QStringLiteral("运行已停止，报警邮件未发送: %1").arg(QString::fromStdString(subject)));
}

CAlertCenter::AlertKey* CAlertCenter::FindAlertKey(const std::string& key)
{
    for (AlertKey& entry : m_keys) {
        // Keys fill slots from the front and none are removed during a run, so the first empty
        // slot ends the search.
        if (entry.key[0] == '\0')
            return nullptr;
        if (key == entry.key.data())
            return &entry;
    }
    return nullptr;
}

CAlertCenter::AlertKey* CAlertCenter::AddAlertKey(const std::string& key, int* error)
{
    if (key.empty() || key.size() > kMaxKeyBytes) {
        if (error)
            *error = kAlertNoKey;
        return nullptr;
    }
    for (AlertKey& entry : m_keys)
        if (entry.key[0] == '\0') {
            // The terminator is copied too, so a later key shorter than the slot's old one
            // compares correctly.
            std::memcpy(entry.key.data(), key.c_str(), key.size() + 1);
            return &entry;
        }
    if (error)
        *error = kAlertFull;
    return nullptr;
}

std::optional<std::string> CAlertCenter::StoredKey(const char* key)
{
    // the key field holds GBK, as the mail's subject is stored: 31 Chinese characters fit
    const std::string gbk = TextCodec::Utf8ToGbk(key);
    // The round trip catches characters GBK cannot hold: such a key would not come back equal.
    if (gbk.size() <= kMaxKeyBytes && TextCodec::GbkToUtf8(gbk) == key)
        return gbk;
    // too long, or a character GBK cannot hold (two such keys would share one entry): said once
    // per key and run, since ac_mail asks every cycle
    if (m_refusedKeys.insert(key).second)
        Log(-1, QStringLiteral("报警主题过长或含有无法保存的字符，报警邮件不发送: %1").arg(QString::fromUtf8(key)));
    return std::nullopt;
}

bool CAlertCenter::CheckAlert(int kind, const char* key, double seconds, int state, int* error)
{
    auto fail = [error](int code) {
        if (error)
            *error = code;
        return false;
    };
    if (!key || !*key)
        return fail(kAlertNoKey);
    if (!m_running)
        return fail(kAlertNotRunning);
    if (kind != 0)
        return false;
    const std::optional<std::string> stored = StoredKey(key);
    if (!stored)
        return fail(kAlertFull);
    AlertKey* entry = FindAlertKey(*stored);
    if (!entry)
        entry = AddAlertKey(*stored, nullptr);
    if (!entry)
        return fail(kAlertFull);
    const std::int64_t now = Now();
    // Example: seconds 5 and state 1 first seen at t=0 give not due; at 3 s still not due; at 5.2
    // s true and fired; further calls with state 1 give false until the state changes.
    if (state == entry->state) {
        if (entry->fired)
            return false;
        if (static_cast<double>(now - entry->startMs) / 1000.0 >= seconds) {
            entry->fired = true;
            return true;
        }
        return fail(kAlertNotDue);
    }
    entry->state = state;
    entry->startMs = now;
    // With no delay an alert fires on the state change itself.
    if (seconds <= 0) {
        entry->fired = true;
        return true;
    }
    entry->fired = false;
    return fail(kAlertNotDue);
}

int CAlertCenter::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

bool CAlertCenter::QueueMail(int kind, const std::string& recipient, const std::string& subject,
                             const std::string& body, const std::string& attachment, int* error)
{
    if (!m_ready)
        return false;
    if (error)
        *error = kAlertRefused;
    // The queue is full once it holds kQueueLimit mails.
    if (QueuedCount() > kQueueLimit - 1) {
        if (error)
            *error = kAlertFull;
        return false;
    }
    if (!m_running) {
        if (error)
            *error = kAlertNotRunning;
        return false;
    }
    if (kind != 0)
        return false;
    auto mail = std::make_unique<AlertMail>();
    mail->kind = kind;
    mail->recipient = recipient;
    mail->subject = subject;
    mail->body = body;
    mail->attachment = attachment;
    // Only a picture of the centre's own is marked for deletion; other attachments are left alone.
    mail->ownsAttachment = IsOwnPicture(attachment);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(mail));
    return true;
}

std::vector<std::string> CAlertCenter::ClearQueue()
{
    std::vector<std::string> subjects;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& mail : m_queue) {
        if (mail->ownsAttachment)
            unlink(mail->attachment.c_str());
        subjects.push_back(mail->subject);
    }
    m_queue.clear();
    return subjects;
}

std::unique_ptr<AlertMail> CAlertCenter::PopMail()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return nullptr;
    std::unique_ptr<AlertMail> mail = std::move(m_queue.front());
    m_queue.pop_front();
    return mail;
}

bool CAlertCenter::SendWithAgent(const AlertMail& mail, std::string& error)
{
    pwSetSenderName(m_agent, mail.subject.c_str());
    if (pwSend(m_agent, mail.recipient.c_str(), mail.subject.c_str(), mail.body.c_str(), mail.attachment.c_str()))
        return true;
    error = pwGetLastError(m_agent);
    return false;
}

void CAlertCenter::Handle(AlertMail& mail, std::optional<std::int64_t>& lastSendMs)
{
    const std::int64_t now = Now();
    // no send before the first: an alarm raised at run start is mailed, not dropped
    if (!lastSendMs || now - *lastSendMs >= kSendIntervalMs) {
        // The time is taken even when the send fails, so a mail within kSendIntervalMs of any
        // attempt is dropped, not delayed.
        lastSendMs = now;
        std::string error;
        // A set m_send replaces the agent's send.
        const bool sent = m_send ? m_send(mail, error) : SendWithAgent(mail, error);
        if (!sent)
            Log(-2, QStringLiteral("发送邮件错误: %1").arg(QString::fromStdString(error)));
    } else {
        Log(-1, QStringLiteral("报警邮件发送过于频繁，已丢弃: %1").arg(QString::fromStdString(mail.subject)));
    }
    // The own picture is deleted whether the mail was sent, failed or dropped.
    if (mail.ownsAttachment)
        unlink(mail.attachment.c_str());
}

void CAlertCenter::WorkerLoop()
{
    try {
        std::optional<std::int64_t> lastSendMs;
        while (m_running) {
            if (std::unique_ptr<AlertMail> mail = PopMail())
                Handle(*mail, lastSendMs);
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate ends the wait early when Stop sets m_wakeStop; otherwise the loop
            // polls again after 20 ms.
            m_wake.wait_for(lock, kPollInterval, [this] { return m_wakeStop; });
        }
    } catch (...) {
        Log(-1, QStringLiteral("报警邮件线程异常结束"));
    }
}

bool CAlertCenter::SendNow(const std::string& recipient, const std::string& senderName, const std::string& subject,
                           const std::string& body, const std::string& attachment, int* error)
{
    if (!m_ready || !m_agent)
        return false;
    const std::string oldName = pwGetSenderName(m_agent);
    if (!senderName.empty())
        pwSetSenderName(m_agent, senderName.c_str());
    const int oldFlags = pwGetFlags(m_agent);
    // Bit 0 of the agent's flags is cleared for this send only.
    pwSetFlags(m_agent, oldFlags & ~1);
    const bool sent = pwSend(m_agent, recipient.c_str(), subject.c_str(), body.c_str(), attachment.c_str()) != 0;
    if (!sent) {
        if (error)
            *error = kAlertRefused;
        Log(-2, QStringLiteral("发送邮件错误: %1").arg(QString::fromUtf8(pwGetLastError(m_agent))));
    }
    // The flags and sender name are put back whatever the outcome, so later queued sends see the
    // agent as before.
    pwSetFlags(m_agent, oldFlags);
    pwSetSenderName(m_agent, oldName.c_str());
    return sent;
}
