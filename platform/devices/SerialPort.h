// A serial port on a plain fd: exclusive open, exact line settings, reads and writes with time limits.
#pragma once

#include "LineSettings.h"

#include <chrono>
#include <cstddef>
#include <string>

/// Owns one open tty. Open takes it exclusively (flock, then TIOCEXCL), so a second opener in
/// this or another process fails. Read, Write and WaitReadable may run on different threads
/// at once; Open and Close on the owner's thread while no other thread uses the port.
class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    /// Opens `path` (only under /dev/) with `settings`. False with `error` set when the path is
    /// refused, the port is missing or held, or the settings do not take; nothing stays open.
    bool Open(const std::string& path, const LineSettings& settings, std::string* error);
    /// Idempotent.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    /// The fd for libraries that speak on it (libmodbus); -1 when closed. The port keeps owning it.
    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }

    /// Writes all bytes within `limit`; false on an error or when the time ran out.
    bool Write(const void* data, std::size_t size, std::chrono::milliseconds limit);
    /// Reads what is there, waiting up to `limit` for the first byte. Returns the count,
    /// 0 when nothing came, -1 on an error (the port went away).
    int Read(void* out, std::size_t size, std::chrono::milliseconds limit);
    /// Waits up to `limit` for bytes; false when none came or Wake was called.
    bool WaitReadable(std::chrono::milliseconds limit);
    /// Ends a WaitReadable or Read on another thread at once. Thread: any.
    void Wake();
    /// Drops the bytes received and not yet read.
    void FlushInput();

private:
    int m_fd = -1;
    int m_wakeFd = -1;  // eventfd: lets Close end a receive thread's wait
    std::string m_path;
};
