#pragma once

#include <bastwick/BastwickExport.h>

#include <chrono>
#include <functional>
#include <memory>

namespace Bastwick {

// A deadline armed and disarmed around a step that may take long (a write to a disk that
// may stall), which runs a function on a thread of its own when it passes while still
// armed. Arming and disarming cost a system call each and wake nobody: the watchdog's
// thread sleeps in the kernel's timer until a deadline passes, so steps that end in time
// cost no other thread any work, and nothing looks at them again and again.
//
// The function runs on the watchdog's thread, once per deadline that passed; while it
// runs, a deadline armed meanwhile waits for it to return.
class BASTWICK_EXPORT Watchdog
{
public:
    explicit Watchdog(std::function<void()> onExpiry);
    // Ends the thread once a run of the function under way has returned; a deadline still
    // armed no longer runs it.
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // The deadline after from now, replacing one armed before.
    void arm(std::chrono::milliseconds after);
    void disarm();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Bastwick
