// The simulated trigger.
#include "TimedTrigger.h"

#include "InspectRunContext.h"
#include "ResultOutput.h"
#include "RunClock.h"

#include <algorithm>

namespace {
constexpr int kSliceMs = 20;
constexpr std::chrono::milliseconds kWaitSlice(100);
}  // namespace

// Integer division: 30 per minute gives 2000 ms, and 0 or a negative frequency gives 60000 ms.
int TimedTrigger::PeriodForFrequency(int triggersPerMinute) { return 60000 / std::max(triggersPerMinute, 1); }

void SleepWhileInspecting(const TriggerLink& link, RunClock& clock, int ms)
{
    while (link.Running() && ms > 0) {
        clock.SleepMs(std::min(ms, kSliceMs));
        // The whole slice is subtracted, so for example 50 ms sleeps 20, 20, then 20, and ms ends
        // below zero; the link is checked before each slice.
        ms -= kSliceMs;
    }
}

void TimedTrigger::Run(TriggerLink& link)
{
    std::int64_t start = m_clock.NowMs();
    link.Fire();
    while (link.Running()) {
        // A timed-out wait loops back to check Running, so a stop is seen within one wait slice.
        if (!link.WaitResultDone(kWaitSlice))
            continue;
        link.Output().Write(link.Context(), false);
        link.Context().cycleOk = 0;
        // Example: a period of 1000 ms and a cycle of 300 ms sleeps 700 ms; a cycle of 1200 ms
        // makes remaining negative and fires at once.
        const std::int64_t remaining = m_periodMs - (m_clock.NowMs() - start);
        if (remaining > 0)
            SleepWhileInspecting(link, m_clock, static_cast<int>(remaining));
        if (link.Running()) {
            start = m_clock.NowMs();
            link.Fire();
        }
    }
}
