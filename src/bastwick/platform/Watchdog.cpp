#include <bastwick/platform/Watchdog.h>

#include <bastwick/platform/Log.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <pthread.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Bastwick {

namespace {

using Clock = std::chrono::steady_clock;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Sets the timer to expire once after ns nanoseconds (0: never). The system refuses only a
// timer or a time that is not valid, which ours are; should it ever, the log says so.
void setTimer(int fd, qint64 ns)
{
    itimerspec setting{};
    setting.it_value.tv_sec = ns / 1'000'000'000;
    setting.it_value.tv_nsec = ns % 1'000'000'000;
    if (timerfd_settime(fd, 0, &setting, nullptr) != 0)
        XXXLog(QStringLiteral("watchdog: the timer could not be set: %1").arg(systemError()));
}

} // namespace

struct Watchdog::Private
{
    std::function<void()> onExpiry;
    // The kernel's timer (CLOCK_MONOTONIC, the steady clock's): -1 when it could not be made.
    int fd = -1;
    // When the armed deadline passes, in the steady clock's nanoseconds; 0 while disarmed.
    std::atomic<qint64> deadline{0};
    std::atomic<bool> stopping{false};
    std::thread thread;

    void watch()
    {
        pthread_setname_np(pthread_self(), "watchdog");
        for (;;) {
            quint64 expirations = 0;
            if (read(fd, &expirations, sizeof expirations) < 0 && errno != EINTR && errno != EAGAIN) {
                // Nothing notices a step that takes long any more; the steps still run.
                XXXLog(QStringLiteral("watchdog: the timer could not be read: %1").arg(systemError()));
                return;
            }
            if (stopping.load())
                return;
            // An expiry of a deadline disarmed or armed again later since is not this one's.
            qint64 due = deadline.load();
            if (due == 0 || nowNs() < due)
                continue;
            if (deadline.compare_exchange_strong(due, 0))
                onExpiry();
        }
    }
};

Watchdog::Watchdog(std::function<void()> onExpiry)
    : d(std::make_unique<Private>())
{
    d->onExpiry = std::move(onExpiry);
    d->fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (d->fd < 0) {
        // Without it nothing notices a step that takes long; the steps themselves still run.
        XXXLog(QStringLiteral("watchdog: no timer: %1").arg(systemError()));
        return;
    }
    d->thread = std::thread([watchdog = d.get()] { watchdog->watch(); });
}

Watchdog::~Watchdog()
{
    if (d->fd < 0)
        return;
    // Disarmed first: a deadline that passes now finds nothing to run, whatever the thread
    // was doing; only a run already under way goes on, and the end waits for it.
    d->deadline = 0;
    d->stopping = true;
    setTimer(d->fd, 1);
    d->thread.join();
    close(d->fd);
}

void Watchdog::arm(std::chrono::milliseconds after)
{
    if (d->fd < 0)
        return;
    const qint64 ns = std::max<qint64>(1, std::chrono::nanoseconds(after).count());
    // The deadline first: an expiry read before the timer is set again finds it still ahead.
    d->deadline = nowNs() + ns;
    setTimer(d->fd, ns);
}

void Watchdog::disarm()
{
    if (d->fd < 0)
        return;
    d->deadline = 0;
    setTimer(d->fd, 0);
}

} // namespace Bastwick
