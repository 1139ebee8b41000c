#pragma once

#include <bastwick/platform/Error.h>

#include <optional>

// What the error of a write says about the server: whether anything of the write may
// have been applied. The screens tell the key lists of a change, and read them again,
// only when one may have happened.
namespace Kestrune {

// The write's replies never came after commands that may write had reached the server
// (the reply time limit passed, or the connection was lost): it may have been applied,
// in whole or in part (DerazDatabase::kOutcomeUnknownCode).
bool isOutcomeUnknown(const Bastwick::Error &error);

// The write may have changed the server: it succeeded (no error), some of its commands
// were applied (DerazDatabase::kPartlyAppliedCode: a transaction is not rolled back), or
// its outcome is unknown. Any other error (refused while queuing, all its commands
// failed, no connection, cancelled before it was sent) changed nothing.
bool mayHaveChanged(const std::optional<Bastwick::Error> &error);

} // namespace Kestrune
