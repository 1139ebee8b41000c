#include <bastwick/platform/Watchdog.h>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace Bastwick;
using namespace std::chrono_literals;

// A deadline that passes runs the function on the watchdog's own thread, once; arming
// again runs it again, and a deadline armed again replaces the one before, however far
// ahead that one was.
TEST(Watchdog, ADeadlineThatPassesRunsTheFunctionOnceOnItsOwnThread)
{
    std::atomic<int> runs{0};
    std::mutex mutex;
    std::thread::id ranOn;
    Watchdog watchdog([&] {
        {
            std::lock_guard lock(mutex);
            ranOn = std::this_thread::get_id();
        }
        ++runs;
    });
    watchdog.arm(1h);
    watchdog.arm(1ms);
    ASSERT_TRUE(waitFor([&] { return runs == 1; })) << "the deadline armed again did not replace the first";
    {
        std::lock_guard lock(mutex);
        EXPECT_NE(ranOn, std::this_thread::get_id());
    }
    watchdog.arm(0ms);
    ASSERT_TRUE(waitFor([&] { return runs == 2; }));
    EXPECT_EQ(runs, 2);
}

// A deadline still armed when the watchdog ends never runs, and the end waits for a run
// under way to return.
TEST(Watchdog, TheEndWaitsForARunUnderWayAndRunsNothingStillArmed)
{
    std::atomic<int> runs{0};
    std::promise<void> letGo;
    std::shared_future<void> goOn = letGo.get_future().share();
    std::atomic<bool> running{false};
    std::atomic<bool> returned{false};
    std::thread release;
    {
        Watchdog watchdog([&] {
            running = true;
            if (++runs == 1)
                goOn.wait();
            returned = true;
        });
        watchdog.arm(1ms);
        ASSERT_TRUE(waitFor([&] { return running.load(); }));
        watchdog.arm(1h);
        // Lets the run go on only once the end has begun waiting for it, or soon after.
        release = std::thread([&] { letGo.set_value(); });
    }
    release.join();
    EXPECT_TRUE(returned) << "the watchdog ended before the run under way returned";
    EXPECT_EQ(runs, 1);
}
