// The trigger thread: runs one trigger source for the length of an inspection run.
#pragma once

#include "TriggerSource.h"

#include <memory>
#include <thread>

/// Owned by the run control, which starts it and joins it first in its stop. The body catches
/// everything.
class TriggerThread {
public:
    TriggerThread() = default;
    ~TriggerThread() { Join(); }
    TriggerThread(const TriggerThread&) = delete;
    TriggerThread& operator=(const TriggerThread&) = delete;

    /// Runs `source` (owned from here) with `link` (borrowed) on a new thread; a null source is
    /// a thread that ends at once. False when the system cannot make a thread.
    bool Start(std::unique_ptr<TriggerSource> source, TriggerLink& link);
    /// Waits for the end once the link stopped running; idempotent.
    void Join();
    bool IsStarted() const { return m_thread.joinable(); }

private:
    std::unique_ptr<TriggerSource> m_source;
    std::thread m_thread;
};
