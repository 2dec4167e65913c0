// The simulated trigger: one cycle per period, the period running from trigger to trigger.
#pragma once

#include "TriggerSource.h"

class RunClock;

/// Fires at once, then after each written result waits out the rest of the period (in 20 ms
/// slices that end at the stop) and fires again; a cycle longer than the period is followed by
/// the next trigger at once.
class TimedTrigger : public TriggerSource {
public:
    TimedTrigger(int periodMs, RunClock& clock) : m_periodMs(periodMs), m_clock(clock) {}
    /// 60000 / frequency ms, a frequency of 0 or less counting as one per minute.
    static int PeriodForFrequency(int triggersPerMinute);
    void Run(TriggerLink& link) override;

private:
    int m_periodMs;
    RunClock& m_clock;
};

/// Sleeps `ms` in 20 ms slices while the link runs; returns within one slice of a stop.
void SleepWhileInspecting(const TriggerLink& link, RunClock& clock, int ms);
