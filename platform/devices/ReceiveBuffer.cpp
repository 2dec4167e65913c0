// Receive buffer of the free slaves.
#include "ReceiveBuffer.h"

#include <algorithm>
#include <cstring>

void ReceiveBuffer::Append(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A block larger than the whole buffer keeps only its last kCapacity bytes: 600 bytes skip
    // their first 88 and copy the remaining 512.
    if (size > kCapacity) {
        bytes += size - kCapacity;
        size = kCapacity;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int n = static_cast<int>(size);
        // Room is made by shifting out the oldest held bytes. With 500 held and 20 arriving, drop
        // is 8, leaving 492 bytes before the copy and 512 after.
        const int drop = std::max(0, m_used + n - kCapacity);
        if (drop > 0) {
            std::memmove(m_bytes, m_bytes + drop, static_cast<std::size_t>(m_used - drop));
            m_used -= drop;
        }
        std::memcpy(m_bytes + m_used, bytes, size);
        m_used += n;
    }
    // The notify runs after the lock is released. Every waiter is woken because ReadTimed and
    // ReadDelimited callers may be waiting at the same time.
    m_arrived.notify_all();
}

void ReceiveBuffer::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_used = 0;
    // Bumping the generation lets a ReadTimed that is still gathering see that its earlier bytes
    // belonged to a previous peer.
    ++m_generation;
}

unsigned ReceiveBuffer::Generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

int ReceiveBuffer::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_used;
}

// The caller must hold m_mutex. It copies from the front and shifts the remainder down, returning
// 0 when nothing is held or n is 0 or less.
int ReceiveBuffer::TakeLocked(char* out, int n)
{
    const int count = std::min(n, m_used);
    if (count <= 0) return 0;
    std::memcpy(out, m_bytes, static_cast<std::size_t>(count));
    std::memmove(m_bytes, m_bytes + count, static_cast<std::size_t>(m_used - count));
    m_used -= count;
    return count;
}

int ReceiveBuffer::Take(char* out, int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return TakeLocked(out, n);
}

int ReceiveBuffer::FindDelimiterLocked(int code) const
{
    for (int i = 0; i < m_used; ++i) {
        if (code == kDelimiterCrLf) {
            // For CR LF both bytes must be held, so a trailing lone CR is not a match until its LF
            // arrives.
            if (m_bytes[i] == '\r' && i + 1 < m_used && m_bytes[i + 1] == '\n') return i;
        } else if (m_bytes[i] == static_cast<unsigned char>(code)) {
            return i;
        }
    }
    return -1;
}

int ReceiveBuffer::TakeUntilDelimiter(char* out, int max, int code, bool* found)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return TakeUntilDelimiterLocked(out, max, code, found);
}

int ReceiveBuffer::TakeUntilDelimiterLocked(char* out, int max, int code, bool* found)
{
    *found = false;
    if (m_used == 0 || max <= 0) return 0;
    const int at = FindDelimiterLocked(code);
    if (at < 0) return 0;
    *found = true;
    // The message and its delimiter are removed in full even when fewer bytes are copied. A
    // delimiter at 150 with max 128 copies 128 bytes and removes 151.
    const int copied = std::min(at, max);
    std::memcpy(out, m_bytes, static_cast<std::size_t>(copied));
    const int removed = at + (code == kDelimiterCrLf ? 2 : 1);
    std::memmove(m_bytes, m_bytes + removed, static_cast<std::size_t>(m_used - removed));
    m_used -= removed;
    return copied;
}

int ReceiveBuffer::ReadTimed(char* out, int n, std::chrono::milliseconds limit, unsigned* generation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // This snapshot of the interrupt counter means only an Interrupt made after the call began
    // ends the wait.
    const unsigned interrupt = m_interrupt;
    // Returns 0 on a timeout, and also when Interrupt woke the wait while nothing was held.
    if (!m_arrived.wait_for(lock, limit, [&] { return m_used > 0 || m_interrupt != interrupt; }) || m_used == 0)
        return 0;
    // A call can therefore last up to twice `limit`: once waiting for the first byte, once
    // gathering.
    auto deadline = std::chrono::steady_clock::now() + limit;  // the window starts at the first byte
    unsigned taken = m_generation;
    int got = TakeLocked(out, n);
    while (got < n && m_interrupt == interrupt) {
        // A timeout ends the gathering and keeps what was collected so far.
        if (!m_arrived.wait_until(lock, deadline, [&] { return m_used > 0 || m_interrupt != interrupt; })) break;
        if (m_generation != taken) {  // another peer's bytes: start over with them
            taken = m_generation;
            got = 0;
            deadline = std::chrono::steady_clock::now() + limit;
        }
        got += TakeLocked(out + got, n - got);
    }
    if (generation) *generation = taken;
    return got;
}

int ReceiveBuffer::ReadDelimited(char* out, int n, int code, std::chrono::milliseconds limit, unsigned* generation)
{
    const int max = std::min(n, kMaxMessage);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> lock(m_mutex);
    const unsigned interrupt = m_interrupt;
    while (true) {
        if (m_used > 0 && FindDelimiterLocked(code) >= 0) {
            if (generation) *generation = m_generation;
            bool found = false;
            return TakeUntilDelimiterLocked(out, max, code, &found);  // under the same lock: no Clear between
        }
        // Either an Interrupt or the deadline ends the wait. The recheck catches a delimiter that
        // arrived as the wait ended, and the loop also absorbs spurious wakeups.
        if (m_interrupt != interrupt || m_arrived.wait_until(lock, deadline) == std::cv_status::timeout) {
            if (m_used > 0 && FindDelimiterLocked(code) >= 0) continue;
            return 0;
        }
    }
}

void ReceiveBuffer::Interrupt()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_interrupt;
    }
    m_arrived.notify_all();
}
