// A trigger source on the trigger thread and the link through which it meets the worker.
#pragma once

#include <chrono>

struct InspectRunContext;
class ResultOutput;

/// What a trigger source may do. Thread: the trigger thread.
class TriggerLink {
public:
    virtual ~TriggerLink() = default;
    /// True while the inspection run lasts.
    virtual bool Running() const = 0;
    /// Sets the trigger event: the worker runs one cycle.
    virtual void Fire() = 0;
    /// Waits up to `slice` for the result-done event; true (and the event reset) when it came.
    virtual bool WaitResultDone(std::chrono::milliseconds slice) = 0;
    virtual InspectRunContext& Context() = 0;
    /// Where the source writes each result.
    virtual ResultOutput& Output() = 0;
};

/// One kind of trigger. `Run` returns when the link stops running. It must not throw.
class TriggerSource {
public:
    virtual ~TriggerSource() = default;
    virtual void Run(TriggerLink& link) = 0;
};
