// The Modbus RTU trigger source: polls the trigger input for edges, one pending trigger at a time.
#pragma once

#include "CTrigger.h"
#include "TriggerSource.h"

#include <functional>

/// Polls about every 100 ms; an edge while a result is pending is consumed and dropped. After
/// each result-done the result is written through the link's output. Thread: the trigger thread.
class DeviceTriggerWatcher : public TriggerSource {
public:
    explicit DeviceTriggerWatcher(const CTrigger& poller) : m_poller(poller) {}
    void Run(TriggerLink& link) override;

private:
    CTrigger m_poller;
};
