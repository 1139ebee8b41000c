#pragma once

#include <bastwick/platform/SerialQueue.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace TestSupport {

// Holds a serial queue, so that what is queued on it with async waits, as it would on a
// busy machine: a block of the hold's own keeps the queue's worker until release() (or the
// hold's end), or until some caller waits for the queue with sync, which the hold then lets
// through at once, so code that waits for the queue never hangs on the hold. Steps queued
// with async meanwhile run once the hold ends, in their order.
class QueueHold
{
public:
    // Returns once the hold runs on the queue's worker.
    explicit QueueHold(Bastwick::SerialQueue &queue)
        : m_state(std::make_shared<State>())
    {
        queue.async([state = m_state, &queue] {
            std::unique_lock lock(state->mutex);
            state->holding = true;
            state->changed.notify_all();
            while (!state->released && queue.waitingSyncCalls() == 0)
                state->changed.wait_for(lock, std::chrono::milliseconds(1));
            state->holding = false;
            state->changed.notify_all();
        });
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->holding; });
    }
    ~QueueHold() { release(); }
    QueueHold(const QueueHold &) = delete;
    QueueHold &operator=(const QueueHold &) = delete;

    // Ends the hold and waits until its block has left the queue's worker.
    void release()
    {
        std::unique_lock lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
        m_state->changed.wait(lock, [&] { return !m_state->holding; });
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool released = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace TestSupport
