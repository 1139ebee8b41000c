#include <bastwick/platform/SerialQueue.h>

#include <bastwick/platform/Assert.h>
#include <bastwick/platform/CurrentQueueScope_p.h>
#include <bastwick/platform/QueuedBlock.h>

#include <QtCore/QHash>
#include <QtCore/QSemaphore>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <pthread.h>

namespace Bastwick {

namespace {

// The hand-over of a sync call: the worker grants the queue to the waiting caller,
// which runs its block and then gives the queue back.
struct SyncGate
{
    bool granted = false;
};

struct Item
{
    Block block;
    SyncGate *gate = nullptr;
};

} // namespace

// Shared by the queue object and its worker thread, so a queue released from inside
// one of its own blocks stays valid until the worker has drained it.
struct SerialQueueState
{
    QString label;
    // The queue's name in the line of a block that stops the program.
    QByteArray where;
    std::mutex mutex;
    // Wakes the sync callers waiting for their turn.
    std::condition_variable wake;
    std::deque<Item> items;
    bool busy = false; // a block of this queue runs (on the worker or in a sync caller)
    bool stopping = false;
    QHash<const void *, void *> specifics;
    // The worker sleeps on a semaphore of its own, woken once by whoever gives it work:
    // a futex wake and wait, without the condition variable's mutex hand-back.
    bool workerSleeps = false;
    QSemaphore workerWake;

    // Whether the worker has something to do: a block or a sync caller's turn, or the end;
    // nothing while a block runs.
    bool workerHasWork() const { return !busy && (!items.empty() || stopping); }
    // After a change that may give the worker work, with the mutex held: whether the
    // worker sleeps and now has work, and is to be woken (by wakeWorker(), best once the
    // mutex is let go, so that the worker does not wake into a held lock). Work queued
    // while a block runs wakes nobody: whoever ends that block does.
    bool takeWorkerWake() { return workerHasWork() && std::exchange(workerSleeps, false); }
    void wakeWorker() { workerWake.release(); }
};

struct SerialQueue::Private
{
    std::shared_ptr<SerialQueueState> state;
    std::thread worker;
};

namespace {

void runWorker(std::shared_ptr<SerialQueueState> state, const DispatchQueue *queue)
{
    const QByteArray threadName = state->label.toUtf8().left(15);
    pthread_setname_np(pthread_self(), threadName.constData());

    std::unique_lock lock(state->mutex);
    for (;;) {
        while (!state->workerHasWork()) {
            state->workerSleeps = true;
            lock.unlock();
            state->workerWake.acquire();
            lock.lock();
        }
        if (state->items.empty())
            return; // stopping, drained
        Item item = std::move(state->items.front());
        state->items.pop_front();
        state->busy = true;
        if (item.gate) {
            // The caller now owns the queue and clears busy when its block is done.
            item.gate->granted = true;
            state->wake.notify_all();
            continue;
        }
        lock.unlock();
        runQueuedBlock(queue, state->where.constData(), item.block);
        item.block = nullptr; // release the captures outside the lock
        lock.lock();
        state->busy = false;
    }
}

// Takes the queue for a sync call or a lease: at once when it is idle, else once the worker
// grants it its turn behind the work queued before.
void acquireState(SerialQueueState &state)
{
    std::unique_lock lock(state.mutex);
    if (state.items.empty() && !state.busy) {
        state.busy = true; // idle: take the queue at once
        return;
    }
    SyncGate gate;
    // The queue is busy, or its worker awake with the items before this one.
    state.items.push_back(Item{Block(), &gate});
    state.wake.wait(lock, [&] { return gate.granted; });
}

// Gives the queue back after a sync call or a lease: a queue left idle lets its worker sleep
// on (a sync call on an idle queue wakes nobody); work queued meanwhile wakes it. A block
// handed over runs next, ahead of that work.
void relinquishState(SerialQueueState &state, Block next = Block())
{
    bool wake = false;
    {
        std::lock_guard lock(state.mutex);
        if (next)
            state.items.push_front(Item{std::move(next), nullptr});
        state.busy = false;
        wake = state.takeWorkerWake();
    }
    if (wake)
        state.wakeWorker();
}

} // namespace

SerialQueue::SerialQueue(const QString &label)
    : d(std::make_unique<Private>())
{
    d->state = std::make_shared<SerialQueueState>();
    d->state->label = label;
    d->state->where = "SerialQueue " + label.toUtf8();
    d->worker = std::thread(runWorker, d->state, static_cast<const DispatchQueue *>(this));
}

SerialQueue::~SerialQueue()
{
    bool wake = false;
    {
        std::lock_guard lock(d->state->mutex);
        d->state->stopping = true;
        wake = d->state->takeWorkerWake();
    }
    if (wake)
        d->state->wakeWorker();
    // Released from inside one of its own blocks (on the worker or in a sync caller),
    // the queue cannot wait for itself: the worker drains it on its own and ends.
    if (d->worker.get_id() == std::this_thread::get_id() || CurrentQueueScope::contains(this))
        d->worker.detach();
    else
        d->worker.join();
}

QString SerialQueue::label() const
{
    return d->state->label;
}

void SerialQueue::async(Block block)
{
    if (!block)
        return;
    // Once the lock is let go, the block may run on the worker and release the last
    // reference to this queue: from then on only the shared state may be touched.
    const std::shared_ptr<SerialQueueState> state = d->state;
    bool wake = false;
    {
        std::lock_guard lock(state->mutex);
        state->items.push_back(Item{std::move(block), nullptr});
        wake = state->takeWorkerWake();
    }
    if (wake)
        state->wakeWorker();
}

void SerialQueue::sync(const Block &block)
{
    if (!block)
        return;
    // A lease of one step; it keeps the queue's state, as the block may release the queue.
    Lease lease(*this);
    lease.run(block);
}

SerialQueue::Lease::Lease(SerialQueue &queue)
    : m_queue(&queue)
    , m_state(queue.d->state)
{
    XXXAssert(
        !CurrentQueueScope::contains(&queue),
        QStringLiteral("waiting for the queue \"%1\", which the calling thread already runs, would deadlock")
            .arg(m_state->label));
    take();
}

SerialQueue::Lease::~Lease()
{
    release();
}

void SerialQueue::Lease::run(const Block &block)
{
    XXXAssert(m_held && !m_running,
              QStringLiteral("a step run on the queue \"%1\" without holding it").arg(m_state->label));
    m_running = true;
    runQueuedBlock(m_queue, m_state->where.constData(), block);
    m_running = false;
}

bool SerialQueue::Lease::othersWaiting() const
{
    return m_queue->hasWaitingWork();
}

void SerialQueue::Lease::yield()
{
    if (!m_held || !othersWaiting())
        return;
    release();
    take();
}

void SerialQueue::Lease::release()
{
    if (!m_held)
        return;
    XXXAssert(!m_running,
              QStringLiteral("the queue \"%1\" let go of from a step run on it").arg(m_state->label));
    m_held = false;
    relinquishState(*m_state);
}

void SerialQueue::Lease::handOver(Block last)
{
    if (!m_held) {
        m_queue->async(std::move(last));
        return;
    }
    XXXAssert(!m_running,
              QStringLiteral("the queue \"%1\" handed over from a step run on it").arg(m_state->label));
    m_held = false;
    relinquishState(*m_state, std::move(last));
}

void SerialQueue::Lease::take()
{
    if (m_held)
        return;
    acquireState(*m_state);
    m_held = true;
}

bool SerialQueue::isCurrent() const
{
    return CurrentQueueScope::contains(this);
}

const DispatchQueue *SerialQueue::current()
{
    return CurrentQueueScope::top();
}

bool SerialQueue::isOnCurrentStack(const DispatchQueue *queue)
{
    return queue && CurrentQueueScope::contains(queue);
}

int SerialQueue::waitingSyncCalls() const
{
    std::lock_guard lock(d->state->mutex);
    return int(std::count_if(d->state->items.cbegin(), d->state->items.cend(),
                             [](const Item &item) { return item.gate != nullptr; }));
}

bool SerialQueue::hasWaitingWork() const
{
    std::lock_guard lock(d->state->mutex);
    return !d->state->items.empty();
}

void SerialQueue::setSpecific(const void *key, void *value)
{
    std::lock_guard lock(d->state->mutex);
    if (value)
        d->state->specifics.insert(key, value);
    else
        d->state->specifics.remove(key);
}

void *SerialQueue::specific(const void *key) const
{
    std::lock_guard lock(d->state->mutex);
    return d->state->specifics.value(key, nullptr);
}

} // namespace Bastwick
