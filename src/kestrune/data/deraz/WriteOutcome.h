#pragma once

#include "kestrune/data/records/DerazReply.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QString>

#include <optional>

// How a write ended (a save, an update, a removal, an import, the emptying of a database),
// decided once, where its replies are judged, and carried as it is to the screens, which
// switch on its kind. Every kind but Written and NothingToSend has a reason, the text the
// user is told; those two have none.
class WriteOutcome
{
public:
    enum class Kind {
        // Everything was applied.
        Written,
        // Nothing differed from what the server holds: nothing was sent.
        NothingToSend,
        // Nothing was written: refused before anything was sent (a key of another type, a
        // time to live no server takes, no connection), refused by the server, or failed
        // in every command.
        Refused,
        // A key the write depended on changed on the server since it was read or watched
        // (another client wrote it): nothing was written.
        ChangedByAnotherClient,
        // Some commands failed when they ran, the others were applied (a transaction is
        // not rolled back).
        AppliedInPart,
        // Its replies never came after a command that may write had gone out (the reply
        // time limit passed, the connection broke): it may have been applied, in whole or
        // in part.
        OutcomeUnknown,
        // Stopped on request before anything of it was applied.
        Cancelled,
    };

    static WriteOutcome written();
    static WriteOutcome nothingToSend();
    // code: the error code the reason stands for; a number other than 1 that the server
    // answered (the reply rule) keeps its own.
    static WriteOutcome refused(const QString &reason, qint64 code = kDerazFailedCode);
    static WriteOutcome refused(const Bastwick::Error &error);
    static WriteOutcome changedByAnotherClient(const QString &reason);
    static WriteOutcome appliedInPart(const QString &reason);
    static WriteOutcome outcomeUnknown(const QString &reason);
    static WriteOutcome cancelled(const QString &reason);
    // A write left without its replies (the reply time limit passed, the connection
    // broke; error says why, "no reply from the server" when empty): OutcomeUnknown when
    // a command that may write had gone out, Refused when none had. Every road of a write
    // decides it here.
    static WriteOutcome noReply(const QString &error, bool outcomeUnknown);
    // The number a write command answered, by the reply rule: 1 is Written; any other is
    // Refused with that number as its reason and its code.
    static WriteOutcome ofNumber(qint64 number);

    Kind kind() const { return m_kind; }
    // Written or NothingToSend.
    bool succeeded() const { return !m_error; }
    // Whether this write may have changed what the server holds: written, applied in
    // part, or of unknown outcome.
    bool mayHaveChanged() const;
    // Whether the key lists may no longer show what the server holds, and are to be told
    // of a change and read again: this write may have changed it (mayHaveChanged), or it
    // was refused because another client had changed a key it depended on (the server
    // changed, though not by this write). The one rule every screen follows after a write.
    bool keyListsMustBeReadAgain() const;
    // What the user is told; empty when the write succeeded.
    QString reason() const { return m_error ? m_error->description : QString(); }
    // The error the outcome stands for (DerazErrorDomain, the kind's code), nothing when
    // the write succeeded.
    const std::optional<Bastwick::Error> &error() const { return m_error; }
    // The same outcome, its reason followed by more (words told beside what happened); a
    // success, which has no reason, stays as it is.
    WriteOutcome withReasonFollowedBy(const QString &more) const;

private:
    WriteOutcome(Kind kind, std::optional<Bastwick::Error> error);

    Kind m_kind;
    std::optional<Bastwick::Error> m_error;
};
