// Serial port over termios with exclusive access.
#include "SerialPort.h"

#include "ComPorts.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The message is built from errno at the time of the call, so it must be called before anything
// else can change errno.
std::string Errno(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Clamps to 0 once the deadline has passed, which Write treats as out of time.
int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

// The eventfd is non-blocking, so the draining loops stop on EAGAIN instead of hanging. If eventfd
// fails, m_wakeFd stays -1 and waits cannot be woken early.
SerialPort::SerialPort() : m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SerialPort::~SerialPort()
{
    Close();
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

bool SerialPort::Open(const std::string& path, const LineSettings& settings, std::string* error)
{
    Close();
    auto fail = [&](const std::string& why, int fd) {
        if (error) *error = path + ": " + why;
        if (fd >= 0) ::close(fd);
        return false;
    };
    if (!IsDevicePath(path)) return fail("only paths under /dev/ are serial ports", -1);
    const std::string bad = CheckLineSettings(settings);
    if (!bad.empty()) return fail(bad, -1);
    // O_NOCTTY keeps the tty from becoming the controlling terminal. O_NONBLOCK makes read and
    // write return EAGAIN, which Read and Write turn into poll waits.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(Errno("cannot open"), -1);
    if (!isatty(fd)) return fail("not a terminal", fd);
    // The non-blocking flock fails at once when another descriptor holds the lock, which is
    // reported as the port being in use.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? "the port is in use" : Errno("flock"), fd);
    if (ioctl(fd, TIOCEXCL) != 0) return fail(Errno("TIOCEXCL"), fd);
    std::string why;
    if (!ApplyLineSettings(fd, settings, &why)) {
        // The exclusive mode set just above is undone before the fd is closed.
        ioctl(fd, TIOCNXCL);
        return fail(why, fd);
    }
    // Discards bytes queued on the line before the new settings took effect.
    tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    m_path = path;
    if (m_wakeFd >= 0) {
        std::uint64_t drained;
        // Drains a Wake made while the port was closed, so the first WaitReadable is not ended at
        // once.
        while (::read(m_wakeFd, &drained, sizeof drained) > 0) {}
    }
    return true;
}

void SerialPort::Close()
{
    if (m_fd < 0) return;
    ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);  // also drops the flock
    m_fd = -1;
    m_path.clear();
}

bool SerialPort::Write(const void* data, std::size_t size, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // EAGAIN (a full output queue) and EINTR fall through to a poll for POLLOUT, bounded by
        // the deadline.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{m_fd, POLLOUT, 0};
        const int left = RemainingMs(deadline);
        if (left == 0 || (::poll(&p, 1, left) <= 0 && errno != EINTR)) return false;
    }
    return true;
}

bool SerialPort::WaitReadable(std::chrono::milliseconds limit)
{
    if (m_fd < 0) return false;
    pollfd p[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    const int n = ::poll(p, m_wakeFd >= 0 ? 2 : 1, static_cast<int>(limit.count()));
    if (n <= 0) return false;
    // The wake fd is checked first, so a Wake ends the wait even when data is ready. Draining the
    // counter makes it end only this one wait.
    if (p[1].revents & POLLIN) {
        std::uint64_t drained;
        while (::read(m_wakeFd, &drained, sizeof drained) > 0) {}
        return false;
    }
    // POLLHUP and POLLERR count as readable so that the following read reports the failure.
    return (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

int SerialPort::Read(void* out, std::size_t size, std::chrono::milliseconds limit)
{
    if (m_fd < 0) return -1;
    // A first read without waiting returns bytes that are already buffered at once.
    const ssize_t now = ::read(m_fd, out, size);
    if (now > 0) return static_cast<int>(now);
    if (now < 0 && errno != EAGAIN && errno != EINTR) return -1;
    if (!WaitReadable(limit)) return 0;
    const ssize_t n = ::read(m_fd, out, size);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;  // 0 after POLLIN, or EIO: the other side of the line went away
}

void SerialPort::Wake()
{
    const std::uint64_t one = 1;
    // Adds one to the eventfd counter, which makes the fd readable for WaitReadable's poll.
    if (m_wakeFd >= 0) (void)!::write(m_wakeFd, &one, sizeof one);
}

void SerialPort::FlushInput()
{
    if (m_fd >= 0) tcflush(m_fd, TCIFLUSH);
}
