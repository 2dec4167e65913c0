// Serial free slave.
#include "CScommFreeSlave.h"

using namespace std::chrono_literals;

CScommFreeSlave::CScommFreeSlave() = default;

CScommFreeSlave::~CScommFreeSlave()
{
    CScommFreeSlave::Close();
}

// Only stores the settings; they take effect at the next Open.
void CScommFreeSlave::SetSerial(const std::string& path, const LineSettings& settings)
{
    m_path = path;
    m_settings = settings;
}

void CScommFreeSlave::Log(int level, const std::string& text) const
{
    if (m_log) m_log(level, text);
}

// Runs on the receiver thread; the notify callback fires only while `m_notifyOn` is set.
void CScommFreeSlave::Received(const void* data, std::size_t size)
{
    m_buffer.Append(data, size);
    if (m_notifyOn && m_notify) m_notify();
}

void CScommFreeSlave::StartReceiver(std::function<void()> body)
{
    m_stop = false;
    // Exceptions from the body are logged at level -1 instead of ending the program.
    m_receiver = std::thread([this, body = std::move(body)] {
        try {
            body();
        } catch (...) {
            Log(-1, "free slave: the receive thread failed");
        }
    });
}

// The order matters: set the flag, wake the blocked read, join the thread, then interrupt anyone
// waiting on the buffer.
void CScommFreeSlave::StopReceiver(const std::function<void()>& wake)
{
    m_stop = true;
    wake();
    if (m_receiver.joinable()) m_receiver.join();
    m_buffer.Interrupt();
}

bool CScommFreeSlave::Open(std::string* error)
{
    if (IsOpen()) {
        if (error) *error = "already open";
        return false;
    }
    m_buffer.Clear();
    if (!m_port.Open(m_path, m_settings, error)) return false;
    StartReceiver([this] { ReceiveSerial(); });
    return true;
}

void CScommFreeSlave::ReceiveSerial()
{
    char chunk[ReceiveBuffer::kCapacity];
    while (!Stopping()) {
        // The one-second read time-out means the stop flag is seen at least once a second.
        const int n = m_port.Read(chunk, sizeof chunk, 1000ms);
        if (n > 0) {
            Received(chunk, static_cast<std::size_t>(n));
        } else if (n < 0) {
            // A read error ends the thread, but the port stays open until Close.
            Log(-1, "free slave: " + m_port.Path() + " went away");
            return;
        }
    }
}

void CScommFreeSlave::Close()
{
    // Returns at once when neither the port nor a thread remains, so Close can run twice, and it
    // still joins a thread that ended on a read error.
    if (!m_port.IsOpen() && !m_receiver.joinable()) return;
    StopReceiver([this] { m_port.Wake(); });
    m_port.Close();
}

bool CScommFreeSlave::IsOpen() const
{
    return m_port.IsOpen();
}

bool CScommFreeSlave::WriteBuffer(const void* data, std::size_t size)
{
    return m_port.IsOpen() && m_port.Write(data, size, 1000ms);
}

// The generation is ignored, and replies go straight to the port.
bool CScommFreeSlave::WriteReply(const void* data, std::size_t size, unsigned /*generation*/)
{
    return WriteBuffer(data, size);
}
