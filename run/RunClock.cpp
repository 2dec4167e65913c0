// The steady run clock.
#include "RunClock.h"

#include <chrono>
#include <thread>

namespace {

class SteadyClock : public RunClock {
public:
    std::int64_t NowMs() override
    {
        using namespace std::chrono;
        // Milliseconds since steady_clock's epoch: monotonic, so only differences between readings
        // have meaning.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

RunClock& SteadyRunClock()
{
    // A function-local static, built on first call; every caller gets the same instance.
    static SteadyClock clock;
    return clock;
}
