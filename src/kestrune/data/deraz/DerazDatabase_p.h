#pragma once

#include "kestrune/data/deraz/DerazDatabase.h"
#include "kestrune/data/deraz/DerazSelection.h"
#include "kestrune/data/deraz/DerazTextsAndLimits.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DerazReply.h"

#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Error.h>

#include <optional>

// What the database's roads share: completions posted to the main queue.
namespace Kestrune {

inline void postCompletion(const DerazDatabase::ErrorCompletion &completion,
                           const std::optional<Bastwick::Error> &error)
{
    if (!completion)
        return;
    Bastwick::mainQueue()->async([completion, error] { completion(error); });
}

inline void postWriteCompletion(const DerazDatabase::WriteCompletion &completion, const WriteOutcome &outcome)
{
    if (completion)
        Bastwick::mainQueue()->async([completion, outcome] { completion(outcome); });
}

inline void postFailure(const DerazDatabase::Failure &failure, const Bastwick::Error &error)
{
    if (failure)
        Bastwick::mainQueue()->async([failure, error] { failure(error); });
}

// Answers on the main queue: failure with the error when the work failed, else success
// with its value.
template <class Success, class Value>
inline void postOutcome(const Success &success, const DerazDatabase::Failure &failure, const Value &value,
                        bool failed, const Bastwick::Error &error)
{
    Bastwick::mainQueue()->async([success, failure, value, failed, error] {
        if (failed) {
            if (failure)
                failure(error);
        } else if (success) {
            success(value);
        }
    });
}

} // namespace Kestrune
