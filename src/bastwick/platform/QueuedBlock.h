#pragma once

#include <bastwick/BastwickExport.h>
#include <bastwick/platform/DispatchQueue.h>

#include <functional>

namespace Bastwick {

// The contract every block of a queue starts under, whether it was queued (async) or runs
// for a caller that waits (sync), wherever it runs:
// - the thread's wide vector registers are cleared (clearUpperVectorHalves): whatever ran
//   before on this thread, or on the thread that made it, may have left them in use, which
//   slows down every block after it;
// - the queue is the thread's current queue while the block runs, on top of those the
//   thread already runs for (a sync from inside a block of another queue);
// - a Bastwick::Exception (or any std::exception) escaping the block stops the program
//   through the assertion macro, naming where ("SerialQueue <label>", "mainQueue", ...):
//   no caller ever receives one.
BASTWICK_EXPORT void runQueuedBlock(const DispatchQueue *queue, const char *where, const Block &block);

// The same contract without the current queue, for an edge that keeps it itself (a queue
// of another library) or runs for no queue (an operation's work and its completion).
BASTWICK_EXPORT void runGuarded(const char *where, const std::function<void()> &fn);

} // namespace Bastwick
