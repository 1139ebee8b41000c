#include <bastwick/platform/VectorUnit.h>

namespace Bastwick {

void clearUpperVectorHalves()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // VZEROUPPER needs the AVX instructions and their state enabled by the system; the
    // check is the compiler's, made once. The lower 128 bits of each register are kept.
    static const bool hasWideRegisters = __builtin_cpu_supports("avx");
    if (hasWideRegisters)
        __asm__ volatile("vzeroupper");
#endif
}

} // namespace Bastwick
