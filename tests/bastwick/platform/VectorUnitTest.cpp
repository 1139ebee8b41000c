#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/SerialQueue.h>
#include <bastwick/platform/VectorUnit.h>

#include "support/Needs.h"
#include "support/VectorState.h"
#include "support/WaitFor.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace Bastwick;
using TestSupport::upperHalvesInUse;
using TestSupport::useUpperHalves;
using TestSupport::waitFor;

TEST(VectorUnit, ClearingLeavesNoUpperHalfInUse)
{
    KESTRUNE_NEEDS(TestSupport::upperHalvesUntold());
    useUpperHalves();
    ASSERT_EQ(upperHalvesInUse(), true);
    clearUpperVectorHalves();
    EXPECT_EQ(upperHalvesInUse(), false);
}

// A block starts with the upper halves clear, whatever ran before it on its thread or on
// the thread that made its queue's worker.
TEST(VectorUnit, EveryQueuedBlockStartsWithTheUpperHalvesClear)
{
    KESTRUNE_NEEDS(TestSupport::upperHalvesUntold());
    struct Case
    {
        const char *name;
        // Posts what leaves the halves in use, then a block that reports their state.
        std::function<void(const std::function<void()> &, const std::function<void()> &)> post;
    };
    SerialQueue serial(QStringLiteral("vector-unit-test"));
    std::unique_ptr<SerialQueue> madeOnAThreadInUse;
    const Case cases[] = {
        {"serial queue, after a block that left them in use",
         [&](const auto &first, const auto &report) {
             serial.async(first);
             serial.async(report);
         }},
        {"serial queue, its worker made by a thread that had them in use",
         [&](const auto &first, const auto &report) {
             first();
             madeOnAThreadInUse = std::make_unique<SerialQueue>(QStringLiteral("vector-unit-made"));
             madeOnAThreadInUse->async(report);
         }},
        {"main queue",
         [&](const auto &first, const auto &report) {
             first();
             mainQueue()->async(report);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> state{-1}; // -1: not reported; 0: clear; 1: in use
        c.post(useUpperHalves, [&] { state = upperHalvesInUse().value_or(false) ? 1 : 0; });
        ASSERT_TRUE(waitFor([&] { return state.load() >= 0; }));
        EXPECT_EQ(state.load(), 0);
    }
    clearUpperVectorHalves();
}
