#pragma once

#include <QtCore/QString>

#include <optional>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace TestSupport {

// Whether the calling thread's wide vector registers have their upper halves in use, as
// the processor tells it (XGETBV with ECX=1: the AVX and ZMM_Hi256 components); nothing
// where it cannot tell.
inline std::optional<bool> upperHalvesInUse()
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

// What this machine lacks for a test of the upper halves (KESTRUNE_NEEDS): empty where the
// processor tells which are in use.
inline QString upperHalvesUntold()
{
    return upperHalvesInUse()
               ? QString()
               : QStringLiteral("this processor does not tell which vector registers are in use");
}

// Puts the upper half of a wide register in use, as library code compiled for the wide
// registers may leave it. Only where upperHalvesInUse() can tell.
inline void useUpperHalves()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (upperHalvesInUse())
        __asm__ volatile("vpcmpeqb %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
#endif
}

} // namespace TestSupport
