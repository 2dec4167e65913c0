// The busy rule of the device trigger sources.
#include "DeviceTriggerWatcher.h"

#include "InspectRunContext.h"
#include "ResultOutput.h"

namespace {
constexpr std::chrono::milliseconds kWaitSlice(100);
}  // namespace

void DeviceTriggerWatcher::Run(TriggerLink& link)
{
    bool busy = false;
    while (link.Running()) {
        // Only a poll result of exactly 1 fires, and only while no result is pending.
        if (m_poll() == 1 && !busy) {
            link.Fire();
            busy = true;
        }
        // The 100 ms wait lets the loop recheck Running and poll again.
        if (!link.WaitResultDone(kWaitSlice)) continue;
        if (m_write) m_write(link);
        else link.Output().Write(link.Context(), false);
        link.Context().cycleOk = 0;
        busy = false;
    }
}
