// The manual-reset event and the re-entrant scoped lock.
#include "CriticalSection.h"
#include "ManualResetEvent.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(ManualResetEvent, StaysSignalledUntilReset)
{
    ManualResetEvent event;
    EXPECT_FALSE(event.Wait(0ms));
    event.Set();
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_TRUE(event.Wait(0ms));  // waiting does not consume the signal
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(1ms));
}

TEST(ManualResetEvent, WakesAWaiterOnAnotherThread)
{
    ManualResetEvent event;
    bool woke = false;
    std::thread waiter([&] { woke = event.Wait(10s); });
    event.Set();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(CScopedLock, IsReentrantAndExcludesOtherThreads)
{
    CRITICAL_SECTION section;
    CScopedLock outer(&section);
    {
        CScopedLock inner(&section);  // the holder may enter again, as with a critical section
    }
    bool otherGotIt = true;
    std::thread other([&] { otherGotIt = section.mutex.try_lock(); if (otherGotIt) section.mutex.unlock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
}
