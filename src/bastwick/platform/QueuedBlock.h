#pragma once

#include <bastwick/BastwickExport.h>

#include <functional>

namespace Bastwick {

// Runs fn, the thread's wide vector registers cleared first (clearUpperVectorHalves); a
// Bastwick::Exception (or any std::exception) escaping it stops the program through the
// assertion macro. Used at queue and event-loop edges.
BASTWICK_EXPORT void runGuarded(const char *where, const std::function<void()> &fn);

} // namespace Bastwick
