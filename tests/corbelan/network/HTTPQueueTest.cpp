// The queue the HTTP requests run their work on starts every block under the queues' one
// contract, a block run by sync as one queued by async.

#include <corbelan/network/HTTPRequestOperation.h>

#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Exception.h>
#include <bastwick/platform/SerialQueue.h>
#include <bastwick/platform/VectorUnit.h>

#include "support/VectorState.h"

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

TEST(HTTPQueue, EveryBlockStartsWithTheRegistersClearedAndTheQueueCurrent)
{
    for (const bool bySync : {true, false}) {
        SCOPED_TRACE(bySync ? "sync" : "async");
        const Start start = startOfABlock(bySync);
        EXPECT_EQ(start.current, HTTPRequestOperation::httpQueue());
        EXPECT_TRUE(start.isCurrent);
        if (start.upperHalvesInUse)
            EXPECT_FALSE(*start.upperHalvesInUse)
                << "the upper halves the caller left in use reached the block";
        else
            std::printf("this processor does not tell which vector registers are in use\n");
    }
    EXPECT_FALSE(HTTPRequestOperation::httpQueue()->isCurrent());
}

// An exception escaping a sync block stops the program at the queue's edge, naming the
// queue: it never reaches the caller.
TEST(HTTPQueueDeathTest, AnExceptionEscapingASyncBlockStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            try {
                HTTPRequestOperation::httpQueue()->sync([] {
                    throw Exception(QString::fromLatin1(Exception::kInvalidArgument),
                                    QStringLiteral("bad URL"));
                });
            } catch (...) {
                std::fprintf(stderr, "the caller received the exception\n");
                std::exit(0);
            }
        },
        "XXXAssertion failure: no exception in com\\.request\\.model\\.httpQueue "
        ".*NSInvalidArgumentException: bad URL");
}
