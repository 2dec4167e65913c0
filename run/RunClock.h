// The run's time source: a monotonic millisecond clock and a sleep, injected in tests.
#pragma once

#include <cstdint>

/// Thread: any.
class RunClock {
public:
    virtual ~RunClock() = default;
    virtual std::int64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};

/// The steady clock and a real sleep; one instance for the program.
RunClock& SteadyRunClock();
