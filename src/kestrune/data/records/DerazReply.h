#pragma once

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

// The converted form of one server reply. It keeps the kind the server sent (bulk
// text, status, error, integer, array, nil) and knows "no reply at all", which then
// carries the connection's error text. The three text kinds all read as text, so a
// caller that only cares about content treats them alike.
class DerazReply
{
public:
    enum class Kind { NoReply, Nil, String, Status, Error, Integer, Array };

    DerazReply() = default; // no reply, no error text

    // No reply: error says why; outcomeUnknown when a command that may write had gone
    // out before the reply failed to come (the server may have applied it).
    static DerazReply noReply(const QString &error, bool outcomeUnknown = false);
    static DerazReply nil();
    static DerazReply string(const QByteArray &bytes);
    static DerazReply status(const QByteArray &bytes);
    static DerazReply error(const QByteArray &bytes);
    static DerazReply integer(qint64 value);
    static DerazReply array(QList<DerazReply> elements);

    Kind kind() const { return m_kind; }
    bool isNoReply() const { return m_kind == Kind::NoReply; }
    bool isNil() const { return m_kind == Kind::Nil; }
    // Nil or no reply: "nothing" in the wording of the callers.
    bool isNothing() const { return m_kind == Kind::NoReply || m_kind == Kind::Nil; }
    bool isText() const { return m_kind == Kind::String || m_kind == Kind::Status || m_kind == Kind::Error; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isStatus() const { return m_kind == Kind::Status; }
    bool isInteger() const { return m_kind == Kind::Integer; }
    bool isArray() const { return m_kind == Kind::Array; }
    // A status or bulk text of exactly "OK".
    bool isOK() const;

    // The bytes of a text reply (empty for the other kinds).
    const QByteArray &text() const { return m_text; }
    qint64 integer() const { return m_integer; }
    // For no reply: the connection's error text.
    QString errorText() const { return m_errorText; }
    // For no reply: a command that may write had gone out, so whether it was applied is
    // unknown.
    bool outcomeUnknown() const { return m_outcomeUnknown; }

    const QList<DerazReply> &elements() const { return m_elements; }
    qsizetype size() const { return m_elements.size(); }
    // The element at i, or a no-reply value when i is outside the array.
    const DerazReply &at(qsizetype i) const;

    // A short text for log lines and the console ("(nil)", "(integer) 3", ...). With a
    // limit, the work stops once the text is longer than limit characters (log lines cut
    // whole replies, which may hold millions of elements, to a few hundred characters).
    QString describe(qsizetype limit = -1) const;

    bool operator==(const DerazReply &other) const;

private:
    void appendDescription(QString &out, qsizetype limit) const;

    Kind m_kind = Kind::NoReply;
    QByteArray m_text;
    qint64 m_integer = 0;
    QString m_errorText;
    bool m_outcomeUnknown = false;
    QList<DerazReply> m_elements;
};

Q_DECLARE_METATYPE(DerazReply)

// The error domain of every error of the Deraz data layer.
extern const QString DerazErrorDomain;

// An error of DerazErrorDomain.
Bastwick::Error derazError(qint64 code, const QString &description);
// The words a server's refusal (an error reply) is told with: its own, or, for an error
// of no text (a refusal all the same), that it gave none, so no message is left empty.
QString refusalText(QByteArrayView text);

// The codes of the errors of DerazErrorDomain, all in this one place. An integer reply
// other than 1 is an error of that number's own code (the reply rule); the writes'
// outcomes (WriteOutcome) carry these:
// - failed or refused: nothing was written (a refusal by the server, or before anything
//   was sent, a connection that failed);
inline constexpr qint64 kDerazFailedCode = 1;
// - cancelled on request before anything of it was applied;
inline constexpr qint64 kDerazCancelledCode = 2;
// - a transaction of which some commands failed when they ran while the others were
//   applied (a transaction is not rolled back);
inline constexpr qint64 kDerazPartlyAppliedCode = 3;
// - a key changed since its caller read it or watched it, so nothing was written;
inline constexpr qint64 kDerazKeyChangedCode = 4;
// - a write whose reply never came after it had gone out (the reply time limit passed,
//   or the connection was lost): the server may have applied it, in whole or in part.
inline constexpr qint64 kDerazOutcomeUnknownCode = 5;

// How a transaction's results are judged (BatchRules).
enum class DerazReplyCheck {
    // Only the transaction's own end: results that are errors are taken as results.
    Plain,
    // And the first result that is an error is a command that failed.
    Transaction,
};

// The error a reply stands for, or nothing on success: an error reply -> code 1 with its
// text, whatever the text (one reading "OK" included); another text than "OK" -> code 1; an
// integer other than 1 -> that code; no reply -> the connection's error, of code
// kDerazOutcomeUnknownCode when a command that may write had gone out and code 1
// otherwise; anything else (arrays, nil) is success. For a command whose answers are
// known, judge those answers instead (judgeWriteReply for a write): an integer 1 or nil
// where the command cannot answer it is no success.
std::optional<Bastwick::Error> derazReplyError(const DerazReply &reply);
