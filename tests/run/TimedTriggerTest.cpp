// The timed trigger on an injected clock: the period runs from trigger to trigger.
#include "InspectRunContext.h"
#include "ResultOutput.h"
#include "RunClock.h"
#include "TimedTrigger.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakeClock : public RunClock {
public:
    // NowMs returns the counter and SleepMs advances it, so a run takes no real time and every
    // instant is exact. The start at 1000 is the instant the first trigger is expected.
    std::int64_t NowMs() override { return now; }
    void SleepMs(int ms) override { now += ms; }
    std::int64_t now = 1000;
};

// Each cycle takes `cycleMs` of clock time; the run ends after `cycles` triggers.
class FakeLink : public TriggerLink {
public:
    FakeLink(FakeClock& clock, int cycleMs, int cycles) : m_clock(clock), m_cycleMs(cycleMs), m_cycles(cycles) {}
    // The run lasts until `cycles` triggers have fired and the last result has been taken;
    // m_pending keeps it running while a result is still due.
    bool Running() const override { return static_cast<int>(fired.size()) < m_cycles || m_pending; }
    void Fire() override
    {
        fired.push_back(m_clock.now);
        m_pending = true;
    }
    bool WaitResultDone(std::chrono::milliseconds slice) override
    {
        // With nothing pending the wait acts as a timeout: the clock moves by the full slice and
        // false is returned.
        if (!m_pending) {
            m_clock.now += slice.count();
            return false;
        }
        m_pending = false;
        // A pending result costs cycleMs of clock time and sets cycleOk, which the trigger has to
        // clear again, as checked after the run.
        m_clock.now += m_cycleMs;
        context.cycleOk = 1;
        return true;
    }
    InspectRunContext& Context() override { return context; }
    ResultOutput& Output() override { return output; }

    std::vector<std::int64_t> fired;
    InspectRunContext context;
    ResultOutput output;

private:
    FakeClock& m_clock;
    int m_cycleMs;
    int m_cycles;
    bool m_pending = false;
};

// Returns the differences between neighbouring times. Fewer than two times give no gaps, and
// {1000, 2000, 4000} gives {1000, 2000}.
std::vector<std::int64_t> Gaps(const std::vector<std::int64_t>& times)
{
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    return gaps;
}

TEST(TimedTrigger, PeriodRunsFromTriggerToTriggerAndALongCycleTriggersAtOnce)
{
    struct Case {
        int frequency, cycleMs;
        std::vector<std::int64_t> gaps;
    };
    // The expected gaps show the period is one minute divided by the frequency: 60 gives 1000 ms
    // and 600 gives 100 ms.
    const Case cases[] = {
        {60, 300, {1000, 1000, 1000}},   // one per second whatever the cycle takes
        {600, 30, {100, 100, 100}},
        {600, 250, {250, 250, 250}},     // longer than the period: no pause
        {0, 10, {60000, 60000, 60000}},  // 0 or less counts as one per minute
        {-5, 10, {60000, 60000, 60000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        FakeClock clock;
        FakeLink link(clock, c.cycleMs, 4);
        TimedTrigger(TimedTrigger::PeriodForFrequency(c.frequency), clock).Run(link);
        ASSERT_EQ(link.fired.size(), 4u);
        EXPECT_EQ(link.fired.front(), 1000) << "the first trigger comes at once";
        EXPECT_EQ(Gaps(link.fired), c.gaps);
        EXPECT_EQ(link.context.cycleOk.load(), 0) << "cleared after each result";
    }
}

TEST(TimedTrigger, TheWaitBetweenTriggersEndsWithinASliceOfTheStop)
{
    FakeClock clock;
    struct StopAfter : TriggerLink {
        FakeClock& clock;
        std::int64_t stopAt;
        InspectRunContext context;
        ResultOutput output;
        StopAfter(FakeClock& c, std::int64_t at) : clock(c), stopAt(at) {}
        // Running turns false at 1050, which is 50 ms into a 60000 ms period. The wait must notice
        // within 20 ms instead of sleeping out the whole period.
        bool Running() const override { return clock.now < stopAt; }
        void Fire() override {}
        bool WaitResultDone(std::chrono::milliseconds) override { return true; }
        InspectRunContext& Context() override { return context; }
        ResultOutput& Output() override { return output; }
    } link(clock, 1000 + 50);
    TimedTrigger(60000, clock).Run(link);
    EXPECT_LE(clock.now, 1000 + 50 + 20);
}

}  // namespace
