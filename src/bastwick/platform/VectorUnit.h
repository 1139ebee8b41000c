#pragma once

#include <bastwick/BastwickExport.h>

namespace Bastwick {

// Clears the upper halves of the calling thread's wide vector registers (the part beyond
// 128 bits of the first sixteen), where the processor has them; elsewhere does nothing.
//
// Some library code returns with those halves still in use: Qt's string and byte-array
// hash does, on processors with 256-bit AES, and every QHash look-up calls it. Until they
// are cleared, each instruction of the 128-bit vector set on that thread waits on them,
// and compiled code uses those instructions for most small copies and moves (copying a
// page's key names took several times as long). Threads start with the state of the thread that made
// them. The queues clear it before each block; a loop that runs long within one block
// clears it once a round.
BASTWICK_EXPORT void clearUpperVectorHalves();

} // namespace Bastwick
