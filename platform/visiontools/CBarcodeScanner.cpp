// The serial code scanner: a raw 8N1 port read into lines, one code per line.
#include "CBarcodeScanner.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

// Longer lines are discarded whole, and lines arriving while 256 are queued are dropped.
constexpr std::size_t kMaxLineBytes = 4096;
constexpr std::size_t kMaxQueuedLines = 256;

bool IsSafeDevicePath(const std::string& path)
{
    // The path must be longer than the prefix and hold no ".." anywhere; an embedded NUL is
    // refused because c_str() would cut the name short at it.
    return path.size() > 5 && path.compare(0, 5, "/dev/") == 0 && path.find("..") == std::string::npos &&
           path.find('\0') == std::string::npos;
}

speed_t BaudFor(int choice)
{
    const speed_t speeds[] = {B9600, B19200, B38400, B57600, B115200};
    // Index order matches the "baud" choices; an out-of-range choice falls back to 9600.
    return speeds[choice >= 0 && choice < 5 ? choice : 0];
}

bool MakeRaw(int fd, speed_t speed)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    // After cfmakeraw the frame is set explicitly to no parity, one stop bit and 8 data bits.
    // CLOCAL ignores the modem lines and CREAD enables the receiver.
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

CBarcodeScanner::CBarcodeScanner(int subclassType) : CVisionTool<CCaliber>(subclassType)
{
    m_params.AddText("port", "串口设备", "/dev/ttyS0");
    m_params.AddChoice("baud", "波特率", {"9600", "19200", "38400", "57600", "115200"}, 0);
    m_params.AddInt("timeout_ms", "超时(ms)", 10, 10000, 1000);
    m_result.Declare("count", ZRD_INT);
    m_result.Declare("text", ZRD_TEXT);
}

// Only the base and m_fd are copied in; the partial line, the drop flag and the queue start empty,
// so nothing read by the other tool is inherited.
CBarcodeScanner::CBarcodeScanner(const CBarcodeScanner& other) : CVisionTool<CCaliber>(other), m_fd(-1) {}

bool CBarcodeScanner::Open(int /*port*/)
{
    Close();
    const std::string path = ParamText("port");
    if (!IsSafeDevicePath(path))
        return false;
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A device that is not a terminal stays open without any line settings. A terminal whose
    // settings fail is closed, so Open returns false.
    if (m_fd >= 0 && ::isatty(m_fd) && !MakeRaw(m_fd, BaudFor(ParamInt("baud"))))
        Close();  // a serial port we cannot set up would read garbage
    return m_fd >= 0;
}

void CBarcodeScanner::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_partial.clear();
    m_dropping = false;
    m_lines.clear();
}

void CBarcodeScanner::Destroy(int flags)
{
    Close();
    CVisionTool<CCaliber>::Destroy(flags);
}

CBarcodeScanner::~CBarcodeScanner() { Close(); }

void CBarcodeScanner::Pump(int waitMs)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so all reads in this call share one waiting budget.
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    while (m_fd >= 0) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        pollfd p{m_fd, POLLIN, 0};
        // Once a line is queued, the poll timeout is 0: bytes already waiting are drained, but no
        // further time is spent.
        const int ready = ::poll(&p, 1, m_lines.empty() ? std::max(left, 0) : 0);
        if (ready <= 0)
            return;
        char buffer[512];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // With O_NONBLOCK, a read with nothing left returns -1; this and end of file both stop the
        // pump.
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            // CR and LF both end a line. The LF of a CR LF pair meets an empty partial, which is
            // skipped, so no empty lines are queued.
            if (c == '\r' || c == '\n') {
                if (!m_dropping && !m_partial.empty() && m_lines.size() < kMaxQueuedLines)
                    m_lines.push_back(m_partial);
                m_partial.clear();
                m_dropping = false;
            } else if (!m_dropping) {
                m_partial.push_back(c);
                // Past 4096 bytes the line is discarded and the rest is ignored up to the next CR
                // or LF, where m_dropping is cleared.
                if (m_partial.size() > kMaxLineBytes) {
                    m_partial.clear();
                    m_dropping = true;
                }
            }
        }
    }
}

void CBarcodeScanner::Shot(ZkImage image)
{
    CVisionTool<CCaliber>::Shot(image);
    // The wait applies only when no line is queued; otherwise the port is only drained.
    Pump(m_lines.empty() ? ParamInt("timeout_ms", 1000) : 0);
}

bool CBarcodeScanner::InspectShot(int* code)
{
    if (m_fd < 0 || m_lines.empty()) {
        *code = kToolNoInput;
        return false;
    }
    m_result.SetInt("count", 1);
    // Each inspection consumes one line, the oldest; any others stay queued for later shots.
    m_result.SetText("text", m_lines.front());
    m_lines.pop_front();
    return true;
}
