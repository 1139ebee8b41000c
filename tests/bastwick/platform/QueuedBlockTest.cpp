// The one contract every block of a queue starts under: a block run by sync gets it as
// one run by async does.

#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Exception.h>
#include <bastwick/platform/SerialQueue.h>
#include <bastwick/platform/VectorUnit.h>

#include "support/Needs.h"
#include "support/VectorState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace Bastwick;
using TestSupport::upperHalvesInUse;
using TestSupport::useUpperHalves;

namespace {

// A way of running a block for a caller that waits, on the caller's thread.
struct SyncWay
{
    const char *name;
    // The queue the block runs for, and how its line names it when it stops the program.
    std::function<DispatchQueue *()> queue;
    const char *where;
    // Runs block through the queue and returns once it has run.
    std::function<void(const Block &)> run;
};

// A serial queue kept for the process: a death test's child runs one case and ends.
SerialQueue &serialQueue()
{
    static auto *const queue = new SerialQueue(QStringLiteral("test.sync"));
    return *queue;
}

std::vector<SyncWay> syncWays()
{
    return {
        {"a serial queue left idle", [] { return &serialQueue(); }, "SerialQueue test\\.sync",
         [](const Block &block) { serialQueue().sync(block); }},
        {"a serial queue, the caller's turn coming after a block of its worker",
         [] { return &serialQueue(); }, "SerialQueue test\\.sync",
         [](const Block &block) {
             SerialQueue &queue = serialQueue();
             // The worker's block holds the queue until the sync call waits for its turn.
             queue.async([&queue] {
                 while (queue.waitingSyncCalls() == 0)
                     std::this_thread::yield();
             });
             queue.sync(block);
         }},
        {"the global queue", [] { return globalQueue(); }, "globalQueue",
         [](const Block &block) { globalQueue()->sync(block); }},
        {"the main queue, from the main thread", [] { return mainQueue(); }, "mainQueue",
         [](const Block &block) { mainQueue()->sync(block); }},
    };
}

} // namespace

// A sync block starts with the thread's wide registers cleared and its queue current, as a
// queued block does, although it runs on the caller's thread, right after the caller's own
// work.
TEST(QueuedBlock, ASyncBlockStartsWithTheRegistersClearedAndItsQueueCurrent)
{
    for (const SyncWay &way : syncWays()) {
        SCOPED_TRACE(way.name);
        std::optional<bool> inUse;
        const DispatchQueue *current = nullptr;
        bool ran = false;
        useUpperHalves();
        way.run([&] {
            inUse = upperHalvesInUse();
            current = SerialQueue::current();
            ran = true;
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(current, way.queue());
        if (inUse) {
            EXPECT_FALSE(*inUse) << "the upper halves the caller left in use reached the block";
        }
    }
    clearUpperVectorHalves();
    // The registers were checked above only where the processor tells which are in use.
    KESTRUNE_NEEDS(TestSupport::upperHalvesUntold());
}

// An exception escaping a sync block stops the program through the assertion macro at the
// queue's edge, as one escaping an async block does: it never reaches the caller.
TEST(QueuedBlockDeathTest, AnExceptionEscapingASyncBlockStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const SyncWay &way : syncWays()) {
        SCOPED_TRACE(way.name);
        EXPECT_DEATH(
            {
                try {
                    way.run([] {
                        throw Exception(QString::fromLatin1(Exception::kInvalidArgument),
                                        QStringLiteral("bad key"));
                    });
                } catch (...) {
                    std::fprintf(stderr, "the caller received the exception\n");
                    std::exit(0);
                }
            },
            QStringLiteral("XXXAssertion failure: no exception in %1 .*NSInvalidArgumentException: bad key")
                .arg(QString::fromLatin1(way.where))
                .toStdString());
    }
}
