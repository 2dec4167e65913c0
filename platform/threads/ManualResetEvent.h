// An event that stays signalled until it is reset, as the run's trigger and result-done events are.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

/// Created not signalled. Every method is thread-safe. A waiter waits in slices (a timeout per
/// call) so that it can look at its stop flag between them.
class ManualResetEvent {
public:
    ManualResetEvent() = default;
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    /// Signals the event and wakes every waiter; it stays signalled until Reset.
    void Set();
    /// Clears the signal.
    void Reset();
    /// True when signalled now.
    bool IsSet() const;
    /// Waits until the event is signalled or the timeout passes; true when it is signalled.
    /// The signal is not consumed.
    bool Wait(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;  // guards m_signalled
    mutable std::condition_variable m_changed;
    bool m_signalled = false;
};
