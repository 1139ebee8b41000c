/*
 * Makes each WriteOutcome through a named factory that pairs a Kind with its error, then answers
 * what screens ask after a write. Every kind but Written and NothingToSend gets an error, whose
 * code the factory either fixes for the kind or takes from the caller. Because only those two
 * carry no error, succeeded() can test for the error alone.
 */
#include "kestrune/data/deraz/WriteOutcome.h"

WriteOutcome::WriteOutcome(Kind kind, std::optional<Bastwick::Error> error)
    : m_kind(kind)
    , m_error(std::move(error))
{
}

WriteOutcome WriteOutcome::written()
{
    return WriteOutcome(Kind::Written, std::nullopt);
}

WriteOutcome WriteOutcome::nothingToSend()
{
    return WriteOutcome(Kind::NothingToSend, std::nullopt);
}

WriteOutcome WriteOutcome::refused(const QString &reason, qint64 code)
{
    return WriteOutcome(Kind::Refused, derazError(code, reason));
}

WriteOutcome WriteOutcome::refused(const Bastwick::Error &error)
{
    return WriteOutcome(Kind::Refused, error);
}

WriteOutcome WriteOutcome::changedByAnotherClient(const QString &reason)
{
    return WriteOutcome(Kind::ChangedByAnotherClient, derazError(kDerazKeyChangedCode, reason));
}

WriteOutcome WriteOutcome::appliedInPart(const QString &reason)
{
    return WriteOutcome(Kind::AppliedInPart, derazError(kDerazPartlyAppliedCode, reason));
}

WriteOutcome WriteOutcome::outcomeUnknown(const QString &reason)
{
    return WriteOutcome(Kind::OutcomeUnknown, derazError(kDerazOutcomeUnknownCode, reason));
}

WriteOutcome WriteOutcome::cancelled(const QString &reason)
{
    return WriteOutcome(Kind::Cancelled, derazError(kDerazCancelledCode, reason));
}

// The flag alone picks the kind: true gives OutcomeUnknown, false gives Refused.
WriteOutcome WriteOutcome::noReply(const QString &error, bool outcomeUnknown)
{
    // Its code and text are those of any command left without its reply.
    return WriteOutcome(outcomeUnknown ? Kind::OutcomeUnknown : Kind::Refused,
                        derazReplyError(DerazReply::noReply(error, outcomeUnknown)));
}

WriteOutcome WriteOutcome::ofNumber(qint64 number)
{
    // For example 1 gives Written with no error, while 0 gives Refused with the reason "0" and the
    // code 0.
    return number == 1 ? written() : refused(QString::number(number), number);
}

bool WriteOutcome::mayHaveChanged() const
{
    switch (m_kind) {
    case Kind::Written:
    case Kind::AppliedInPart:
    case Kind::OutcomeUnknown:
        return true;
    case Kind::NothingToSend:
    case Kind::Refused:
    case Kind::ChangedByAnotherClient:
    case Kind::Cancelled:
        return false;
    }
    return false;
}

bool WriteOutcome::keyListsMustBeReadAgain() const
{
    // ChangedByAnotherClient wrote nothing, yet the server now differs from what was read, so it
    // is the one kind added to what mayHaveChanged answers.
    return mayHaveChanged() || m_kind == Kind::ChangedByAnotherClient;
}

WriteOutcome WriteOutcome::withReasonFollowedBy(const QString &more) const
{
    // On success there is no reason to extend, so the copy comes back as it is. Otherwise more is
    // appended to the description with no separator added, and the kind and code are kept.
    if (!m_error)
        return *this;
    Bastwick::Error error = *m_error;
    error.description += more;
    return WriteOutcome(m_kind, std::move(error));
}
