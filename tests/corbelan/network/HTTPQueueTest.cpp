// The queue the HTTP requests run their work on starts every block under the queues' one
// contract, a block run by sync as one queued by async.

#include <corbelan/network/HTTPRequestOperation.h>

#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Exception.h>
#include <bastwick/platform/SerialQueue.h>
#include <bastwick/platform/VectorUnit.h>

#include "support/Needs.h"
#include "support/VectorState.h"

#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>

using namespace Bastwick;
using TestSupport::upperHalvesInUse;
using TestSupport::useUpperHalves;

namespace {

// What a block of the queue found when it started.
struct Start
{
    std::optional<bool> upperHalvesInUse;
    const DispatchQueue *current = nullptr;
    bool isCurrent = false;
};

// Runs a block on the HTTP queue, by sync or by async (then waits until it has run), the
// caller's wide registers left in use, and answers what the block found.
Start startOfABlock(bool bySync)
{
    DispatchQueue *const queue = HTTPRequestOperation::httpQueue();
    std::promise<Start> started;
    const Block block = [&started, queue] {
        started.set_value({upperHalvesInUse(), SerialQueue::current(), queue->isCurrent()});
    };
    useUpperHalves();
    if (bySync)
        queue->sync(block);
    else
        queue->async(block);
    const Start start = started.get_future().get();
    clearUpperVectorHalves();
    return start;
}

} // namespace

// Either way the block runs with the queue current. A block run by sync runs on the
// caller's thread, right after the caller's own work, and starts with the registers that
// work left in use cleared (a queued block runs on a thread of the pool, which the
// caller's registers never reach).
TEST(HTTPQueue, EveryBlockStartsWithTheQueueCurrentAndASyncOneWithTheRegistersCleared)
{
    for (const bool bySync : {true, false}) {
        SCOPED_TRACE(bySync ? "sync" : "async");
        const Start start = startOfABlock(bySync);
        EXPECT_EQ(start.current, HTTPRequestOperation::httpQueue());
        EXPECT_TRUE(start.isCurrent);
        if (!bySync)
            continue;
        if (start.upperHalvesInUse) {
            EXPECT_FALSE(*start.upperHalvesInUse)
                << "the upper halves the caller left in use reached the block";
        }
    }
    EXPECT_FALSE(HTTPRequestOperation::httpQueue()->isCurrent());
    // The registers were checked above only where the processor tells which are in use.
    KESTRUNE_NEEDS(TestSupport::upperHalvesUntold());
}

// An exception escaping a block, run by sync or queued by async, stops the program at the
// queue's edge, naming the queue: it never reaches the caller, nor the pool's thread.
TEST(HTTPQueueDeathTest, AnExceptionEscapingABlockStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool bySync : {true, false}) {
        SCOPED_TRACE(bySync ? "sync" : "async");
        EXPECT_DEATH(
            {
                const Block block = [] {
                    throw Exception(QString::fromLatin1(Exception::kInvalidArgument),
                                    QStringLiteral("bad URL"));
                };
                try {
                    if (bySync) {
                        HTTPRequestOperation::httpQueue()->sync(block);
                    } else {
                        HTTPRequestOperation::httpQueue()->async(block);
                        // The child runs nothing else on the pool: this returns only when
                        // the block ended without stopping the program.
                        dispatchPool()->waitForDone();
                    }
                } catch (...) {
                    std::fprintf(stderr, "the caller received the exception\n");
                    std::exit(0);
                }
                std::fprintf(stderr, "the program went on\n");
                std::exit(0);
            },
            "XXXAssertion failure: no exception in com\\.request\\.model\\.httpQueue "
            ".*NSInvalidArgumentException: bad URL");
    }
}
