#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/SerialQueue.h>
#include <bastwick/platform/VectorUnit.h>

#include "support/WaitFor.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace Bastwick;
using TestSupport::waitFor;

namespace {

// Whether the calling thread's wide vector registers have their upper halves in use, as
// the processor tells it (XGETBV with ECX=1: the AVX and ZMM_Hi256 components); nothing
// where it cannot tell.
std::optional<bool> upperHalvesInUse()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool canTell = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__builtin_cpu_supports("avx") || __get_cpuid_max(0, nullptr) < 0xd)
            return false;
        __cpuid_count(0xd, 1, a, b, c, d);
        return (a & (1u << 2)) != 0;
    }();
    if (!canTell)
        return std::nullopt;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & ((1u << 2) | (1u << 6))) != 0;
#else
    return std::nullopt;
#endif
}

// Puts the upper half of a wide register in use, as library code compiled for the wide
// registers may leave it.
void useUpperHalves()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __asm__ volatile("vpcmpeqb %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
#endif
}

// A hash look-up's work, then the upper halves put in use for certain.
void hashThenUseUpperHalves()
{
    QHash<QString, int> seen;
    seen.insert(QStringLiteral("key:0000000000000001"), 1);
    useUpperHalves();
}

} // namespace

TEST(VectorUnit, ClearingLeavesNoUpperHalfInUse)
{
    if (!upperHalvesInUse())
        GTEST_SKIP() << "this processor does not tell which vector registers are in use";
    useUpperHalves();
    ASSERT_EQ(upperHalvesInUse(), true);
    clearUpperVectorHalves();
    EXPECT_EQ(upperHalvesInUse(), false);
}

// A block starts with the upper halves clear, whatever ran before it on its thread or on
// the thread that made its queue's worker.
TEST(VectorUnit, EveryQueuedBlockStartsWithTheUpperHalvesClear)
{
    if (!upperHalvesInUse())
        GTEST_SKIP() << "this processor does not tell which vector registers are in use";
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
        c.post(hashThenUseUpperHalves, [&] { state = upperHalvesInUse().value_or(false) ? 1 : 0; });
        ASSERT_TRUE(waitFor([&] { return state.load() >= 0; }));
        EXPECT_EQ(state.load(), 0);
    }
    clearUpperVectorHalves();
}
