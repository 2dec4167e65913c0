// The device trigger sources: poll an input for edges, one pending trigger at a time.
#pragma once

#include "TriggerSource.h"

#include <functional>

/// Polls about every 100 ms; an edge while a result is pending is consumed and dropped. After
/// each result-done the result is written by `write` (the link's output when empty), then the
/// cycle ok flag is cleared. Thread: the trigger thread.
class DeviceTriggerWatcher : public TriggerSource {
public:
    using Poll = std::function<int()>;
    using WriteResult = std::function<void(TriggerLink&)>;
    explicit DeviceTriggerWatcher(Poll poll, WriteResult write = {}) : m_poll(std::move(poll)), m_write(std::move(write)) {}
    void Run(TriggerLink& link) override;

private:
    Poll m_poll;
    WriteResult m_write;
};
