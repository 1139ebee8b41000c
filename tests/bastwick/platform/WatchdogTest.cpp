#include <bastwick/platform/Watchdog.h>

#include "support/WaitFor.h"

#include <QtCore/QList>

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

// A deadline disarmed after it passed, while a run held the watchdog's thread, does not
// run once the thread is free: its expiry found waiting in the timer is stale.
TEST(Watchdog, ADeadlineDisarmedAfterItPassedDoesNotRun)
{
    // Each run notes the deadline the test armed last.
    enum Deadline { First, Disarmed, Last };
    std::atomic<int> armed{First};
    std::mutex mutex;
    QList<int> ranFor;
    const auto ran = [&] {
        std::lock_guard lock(mutex);
        return ranFor;
    };
    std::promise<void> letGo;
    std::shared_future<void> goOn = letGo.get_future().share();
    std::atomic<bool> firstReturned{false};
    Watchdog watchdog([&] {
        {
            std::lock_guard lock(mutex);
            ranFor.append(armed);
        }
        if (armed == First) {
            goOn.wait();
            firstReturned = true;
        }
    });
    watchdog.arm(1ms);
    ASSERT_TRUE(waitFor([&] { return ran().size() == 1; }));
    armed = Disarmed;
    const auto armedAt = std::chrono::steady_clock::now();
    watchdog.arm(1ms);
    ASSERT_TRUE(waitFor([&] { return std::chrono::steady_clock::now() > armedAt + 2ms; }));
    watchdog.disarm();
    letGo.set_value();
    ASSERT_TRUE(waitFor([&] { return firstReturned.load(); }));
    // A stale run would come at once, ahead of the last deadline's.
    armed = Last;
    watchdog.arm(0ms);
    ASSERT_TRUE(waitFor([&] { return ran().contains(Last); }));
    EXPECT_EQ(ran(), (QList<int>{First, Last})) << "the deadline disarmed ran";
}

// The end of a watchdog waits for a run under way to return, and a deadline still armed
// then, passed or not, never runs.
TEST(Watchdog, TheEndWaitsForARunUnderWayAndRunsNothingStillArmed)
{
    std::atomic<int> runs{0};
    std::atomic<bool> ending{false};
    std::atomic<bool> returned{false};
    {
        Watchdog watchdog([&] {
            if (++runs == 1) {
                waitFor([&] { return ending.load(); });
                returned = true;
            }
        });
        watchdog.arm(1ms);
        ASSERT_TRUE(waitFor([&] { return runs == 1; }));
        // Passes while the run holds the thread.
        watchdog.arm(0ms);
        ending = true;
    }
    EXPECT_TRUE(returned) << "the watchdog ended before the run under way returned";
    EXPECT_EQ(runs, 1) << "a deadline still armed at the end ran";
}
