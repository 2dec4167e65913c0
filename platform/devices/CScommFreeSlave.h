// The free slave on a serial port: a receive thread fills the buffer, replies go out on the port.
#pragma once

#include "ReceiveBuffer.h"
#include "SerialPort.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

/// The passive side of a text link. Open starts a receive thread that appends every byte to the
/// buffer; Close ends it before it returns. Configure, Open and Close on the owner's thread;
/// the reads and WriteBuffer on any one other thread.
class CScommFreeSlave {
public:
    /// Receives a log line (level, UTF-8 text) from the receive thread.
    using LogSink = std::function<void(int level, const std::string& text)>;

    CScommFreeSlave();
    virtual ~CScommFreeSlave();
    CScommFreeSlave(const CScommFreeSlave&) = delete;
    CScommFreeSlave& operator=(const CScommFreeSlave&) = delete;

    void SetSerial(const std::string& path, const LineSettings& settings);
    void SetLog(LogSink log) { m_log = std::move(log); }
    /// Called on the receive thread after each reception while notify is on.
    void SetNotify(std::function<void()> notify) { m_notify = std::move(notify); }
    void EnableNotify(bool on) { m_notifyOn = on; }
    bool IsNotifyEnabled() const { return m_notifyOn; }

    /// False when already open or when the link cannot be opened (`error` says why); empties
    /// the buffer first.
    virtual bool Open(std::string* error);
    /// Idempotent; the receive thread has ended when it returns.
    virtual void Close();
    virtual bool IsOpen() const;
    /// Sends all bytes; false when the link is closed, the peer left or the time ran out.
    virtual bool WriteBuffer(const void* data, std::size_t size);
    /// Sends a reply to the peer whose bytes carried the buffer generation `generation` (as a
    /// read reported it); false, nothing sent, when that peer has gone. A serial link has one peer.
    virtual bool WriteReply(const void* data, std::size_t size, unsigned generation);
    /// The reader found no message and owes no reply: a peer that ended its sending side with
    /// nothing left in the buffer can go. Nothing for a serial link.
    virtual void NothingToRead() {}

    ReceiveBuffer& Buffer() { return m_buffer; }
    int GetReceivedCount() const { return m_buffer.Count(); }

protected:
    void Received(const void* data, std::size_t size);
    void Log(int level, const std::string& text) const;
    void StartReceiver(std::function<void()> body);
    void StopReceiver(const std::function<void()>& wake);
    bool Stopping() const { return m_stop; }

private:
    void ReceiveSerial();

    std::string m_path;
    LineSettings m_settings;
    SerialPort m_port;
    ReceiveBuffer m_buffer;
    LogSink m_log;
    std::function<void()> m_notify;
    std::atomic<bool> m_notifyOn{false};
    std::atomic<bool> m_stop{false};
    std::thread m_receiver;  // joined in Close
};
