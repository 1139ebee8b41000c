#pragma once

#include <bastwick/platform/DispatchQueue.h>

#include <memory>

namespace Bastwick {

// A serial queue: one worker thread that runs blocks one at a time, first in first out.
//
// sync(block) waits until every block queued before it has run, then runs the block on
// the caller's thread while the worker waits, so nothing else of this queue runs
// meanwhile. "The current queue" is a per-thread stack: the worker pushes its queue
// while it runs a block, and every sync pushes the queue it runs for, so isCurrent()
// also answers true inside nested sync calls. A sync onto a queue already on the
// calling thread's stack would deadlock; it fails the assertion instead.
//
// Every block, async or sync, starts under the contract of QueuedBlock.h: registers
// cleared, this queue current, and an exception escaping it stops the program through the
// assertion macro (a sync caller never receives one).
//
// The destructor drains the queue: blocks already queued run before it returns. A queue
// released from inside one of its own blocks cannot wait for itself; its worker then
// drains the queue on its own.
// Queues shared by several owners are held by std::shared_ptr.
class BASTWICK_EXPORT SerialQueue : public DispatchQueue
{
public:
    explicit SerialQueue(const QString &label);
    ~SerialQueue() override;

    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    QString label() const override;
    void async(Block block) override;
    void sync(const Block &block) override;
    bool isCurrent() const override;

    // The innermost queue the calling thread runs for, or null.
    static const DispatchQueue *current();
    // True when queue is anywhere on the calling thread's stack of current queues.
    static bool isOnCurrentStack(const DispatchQueue *queue);

    // How many sync calls wait for their turn on the queue right now (a test holding the
    // queue lets such a caller through).
    int waitingSyncCalls() const;
    // Whether blocks or sync calls wait for their turn right now: a long piece of work on the
    // queue can let them through before it goes on.
    bool hasWaitingWork() const;

    // Queue-specific data: a value kept with the queue under a key.
    void setSpecific(const void *key, void *value);
    void *specific(const void *key) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using SerialQueuePtr = std::shared_ptr<SerialQueue>;

} // namespace Bastwick
