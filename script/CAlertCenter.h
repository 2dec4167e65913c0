// The alert centre: throttles alarms per key and sends their mails on a worker thread.
#pragma once

#include "MailAccount.h"

#include <QString>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class QObject;
struct PwAgentRec;

/// Milliseconds of a monotonic clock; tests inject their own. Thread: any.
class AlertClock {
public:
    virtual ~AlertClock() = default;
    virtual std::int64_t NowMs() const = 0;
};

/// One queued mail.
struct AlertMail {
    int kind = 0;
    std::string recipient;
    std::string subject;
    std::string body;
    std::string attachment;        ///< may be empty
    bool ownsAttachment = false;   ///< a picture the centre made: deleted once the mail is handled
};

/// Result codes written to the caller's error variable.
enum AlertError { kAlertRefused = -1, kAlertNoKey = -3, kAlertNotRunning = -12, kAlertNotDue = -17, kAlertFull = -24 };

/// Throttles alarms per key (17 keys; an alarm state fires once after lasting its seconds) and
/// queues at most 28 mails, which a worker sends at most one a second; later ones in the same
/// second are dropped with a log line. Log lines go to the notify window.
/// Thread: CheckAlert and QueueMail on the thread that runs the script; LoadAccount, Start,
/// Stop and Uninit on the GUI thread; the worker sends.
class CAlertCenter {
public:
    static constexpr int kKeyCount = 17;
    static constexpr std::size_t kMaxKeyBytes = 63;  ///< GBK bytes of a key (its field holds 64)
    static constexpr int kQueueLimit = 28;
    static constexpr std::int64_t kSendIntervalMs = 1000;

    /// `clock` is borrowed (null: the steady clock).
    explicit CAlertCenter(const AlertClock* clock = nullptr);
    virtual ~CAlertCenter();
    CAlertCenter(const CAlertCenter&) = delete;
    CAlertCenter& operator=(const CAlertCenter&) = delete;

    /// Reads the account file and its code (keyring, code file, legacy field) and makes the
    /// agent; false, nothing changed, without a usable account. A code that a locked keyring
    /// keeps gives a level -1 log line and false.
    bool LoadAccount(QObject* notifyWindow);
    /// The same with an account already read (its code included).
    bool LoadAccount(QObject* notifyWindow, const MailAccount& account);
    /// Stops when running, destroys the agent; not ready.
    void Uninit();
    /// Deletes the old mail pictures in tmp, resets the keys (state 0, fired), starts the worker.
    bool Start();
    /// Wakes a send in flight, refuses further mails, joins the worker, empties the queue with a
    /// level -1 log line for each mail it drops unsent.
    void Stop();

    /// `key` is the UTF-8 subject; it is kept as GBK bytes, at most 63 (-24 with one log line per
    /// key and run when it does not fit).
    bool CheckAlert(int kind, const char* key, double seconds, int state, int* error);
    bool QueueMail(int kind, const std::string& recipient, const std::string& subject, const std::string& body,
                   const std::string& attachment, int* error);
    /// A synchronous send with a sender name of its own; nothing in the program calls it.
    bool SendNow(const std::string& recipient, const std::string& senderName, const std::string& subject,
                 const std::string& body, const std::string& attachment, int* error);

    bool IsReady() const { return m_ready; }
    bool IsRunning() const { return m_running; }
    /// Mails waiting, read under the queue lock. Thread: any.
    int QueuedCount() const;

    /// Replaces the send step (tests); the default sends through the agent. Before Start.
    using SendFunction = std::function<bool(const AlertMail& mail, std::string& error)>;
    void SetSendFunction(SendFunction send) { m_send = std::move(send); }
    /// Whether `path` is a picture this centre makes: "<program folder>/tmp/fj<digits>.jpg".
    static bool IsOwnPicture(const std::string& path);

private:
    struct AlertKey {
        std::array<char, 64> key{};
        int state = 0;
        bool fired = true;
        std::int64_t startMs = 0;
    };

    /// Keys are the GBK bytes of the subject, at most kMaxKeyBytes of them.
    AlertKey* FindAlertKey(const std::string& key);
    AlertKey* AddAlertKey(const std::string& key, int* error);
    /// The key field's GBK bytes of a UTF-8 subject; nothing, with one log line per key and run,
    /// when it does not fit or holds a character GBK cannot hold.
    std::optional<std::string> StoredKey(const char* key);
    /// Empties the queue, deleting the centre's pictures; the subjects of the mails it dropped.
    std::vector<std::string> ClearQueue();
    std::unique_ptr<AlertMail> PopMail();
    void WorkerLoop();
    void Handle(AlertMail& mail, std::optional<std::int64_t>& lastSendMs);
    bool SendWithAgent(const AlertMail& mail, std::string& error);
    void Log(int level, const QString& text) const;
    std::int64_t Now() const;

    bool m_ready = false;
    QObject* m_notify = nullptr;
    std::array<AlertKey, kKeyCount> m_keys{};
    std::set<std::string> m_refusedKeys;  // keys refused this run, each logged once
    const AlertClock* m_clock;
    PwAgentRec* m_agent = nullptr;
    std::atomic<bool> m_running{false};
    std::thread m_worker;
    SendFunction m_send;
    mutable std::mutex m_mutex;  // guards m_queue and m_wakeStop
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<AlertMail>> m_queue;
    bool m_wakeStop = false;
};
