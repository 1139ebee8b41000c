#include "kestrune/data/deraz/WriteOutcome.h"

#include "kestrune/data/deraz/DerazDatabase.h"
#include "kestrune/data/deraz/HiredisClient.h"

namespace Kestrune {

bool isOutcomeUnknown(const Bastwick::Error &error)
{
    // The time limit's error carries the sentence wherever it is reported from (an
    // operation may put its own words in front of it).
    return error.description.contains(HiredisClient::outcomeUnknownText());
}

bool mayHaveChanged(const std::optional<Bastwick::Error> &error)
{
    return !error || error->code == DerazDatabase::kPartlyAppliedCode || isOutcomeUnknown(*error);
}

} // namespace Kestrune
