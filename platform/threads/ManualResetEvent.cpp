// The manual-reset event over a mutex and a condition variable.
#include "ManualResetEvent.h"

void ManualResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    // Notifying after the lock is released spares woken waiters from blocking on a mutex that is
    // still held.
    m_changed.notify_all();
}

void ManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Waiters only wait for a set signal, so clearing it wakes nobody.
    m_signalled = false;
}

bool ManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled;
}

bool ManualResetEvent::Wait(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before any wait and after each wakeup; an event that is already set
    // returns true at once.
    return m_changed.wait_for(lock, timeout, [this] { return m_signalled; });
}
