#pragma once

#include <bastwick/platform/DispatchQueue.h>

#include <memory>

namespace Bastwick {

struct SerialQueueState;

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
// A thread can also hold the queue across several steps of its own work (Lease): blocks
// queued meanwhile wait, as they would behind a sync call, until the holder lets them go
// first between two steps (yield) or lets go of the queue.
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

    // How many sync calls and leases wait for their turn on the queue right now (a test
    // holding the queue lets such a caller through).
    int waitingSyncCalls() const;
    // Whether blocks, sync calls or leases wait for their turn right now: a long piece of
    // work on the queue can let them through before it goes on.
    bool hasWaitingWork() const;

    // The queue held by the calling thread across several steps of its work, as a sync call
    // holds it for one block: taken in turn behind the work queued before it, and kept
    // until released (or the lease destroyed) while blocks and sync calls queued meanwhile
    // wait. Each step that is the queue's work runs through run(), under the contract of
    // QueuedBlock.h; between steps the holder may do work of its own, and lets waiting work
    // go first with yield(). One owner uses it, from one thread at a time: the owner may
    // hand it from one of its threads to another, and a thread of the owner that is not
    // running a step may wait for the queue like anybody else (while another of the
    // owner's threads yields it).
    class BASTWICK_EXPORT Lease
    {
    public:
        // Waits for the queue's turn, then holds it.
        explicit Lease(SerialQueue &queue);
        // Releases the queue when still held.
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

        bool held() const { return m_held; }
        // Runs block now, as a block of the queue; the lease must be held.
        void run(const Block &block);
        // Whether blocks or sync calls wait for the queue.
        bool othersWaiting() const;
        // Lets the work waiting now run first, in its order, then holds the queue again;
        // returns at once when nothing waits.
        void yield();
        // Lets go of the queue (nothing when not held): the work waiting for it runs, and
        // the holder has it again only through take().
        void release();
        // Lets go of the queue with last as the queue's next block, ahead of the work that
        // waits: the holder's last step, run on the queue's worker so that the holder need
        // not wait for it. Queued as any block when the queue is not held.
        void handOver(Block last);
        // Waits for the queue's turn again after release(), then holds it (nothing when
        // held).
        void take();

    private:
        // The queue's state outlives a queue released from a step run on it.
        SerialQueue *m_queue;
        std::shared_ptr<SerialQueueState> m_state;
        bool m_held = false;
        bool m_running = false;
    };

    // Queue-specific data: a value kept with the queue under a key.
    void setSpecific(const void *key, void *value);
    void *specific(const void *key) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using SerialQueuePtr = std::shared_ptr<SerialQueue>;

} // namespace Bastwick
