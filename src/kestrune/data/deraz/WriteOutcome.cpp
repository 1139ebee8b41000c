#include "kestrune/data/deraz/WriteOutcome.h"

#include "kestrune/data/deraz/DerazDatabase.h"

namespace Kestrune {

bool isOutcomeUnknown(const Bastwick::Error &error)
{
    return error.domain == DerazErrorDomain && error.code == DerazDatabase::kOutcomeUnknownCode;
}

bool mayHaveChanged(const std::optional<Bastwick::Error> &error)
{
    return !error || error->code == DerazDatabase::kPartlyAppliedCode || isOutcomeUnknown(*error);
}

} // namespace Kestrune
