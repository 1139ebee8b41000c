#pragma once

#include "kestrune/data/deraz/DerazRawReply.h"
#include "kestrune/data/deraz/HiredisBatchEngine.h"
#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/records/DerazReply.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <memory>
#include <optional>

// The only code that talks to hiredis, in three parts: the session with one server
// (HiredisSession: connecting, the health check before each batch, reconnecting, the
// OnSession guard), the batches sent on it (HiredisBatchEngine: one entry taking a plan),
// and the protocol's bytes of each command (RespWriter, which needs no socket). The client
// adds single commands, commands appended and collected later, and the conversion of
// argument arrays.
//
// Commands go out as argument vectors with lengths, and exactly as many replies are read
// as commands were sent.
//
// Lives on one thread at a time: its owner serialises every use (the connection's
// queue). Only shutdownSocket() may be called from any thread.
class HiredisClient : public HiredisBatchEngine
{
public:
    HiredisClient() = default;

    // Creates a client and connects it (with AUTH when password is not empty); answers
    // null on failure and, when error is given, the reason.
    static std::unique_ptr<HiredisClient> deraz(const QString &host, int port,
                                                const QByteArray &password = {}, QString *error = nullptr);
    // A client connected to the loopback address on the default port 6379.
    static std::unique_ptr<HiredisClient> deraz();
    // deraz(host, port, password), then the argument vector SELECT database. The reply
    // does not decide the answer; an OK makes it the tracked database.
    static std::unique_ptr<HiredisClient> derazDb(const QString &host, int port, qint64 database,
                                                  const QByteArray &password = {});

    // Sends one command text, cut into arguments at runs of blanks.
    DerazReply command(const QByteArray &text);
    // Sends one argument vector.
    DerazReply commandArgv(const DerazArgv &argv);
    // Sends a batch of argument vectors and answers one reply per command; after a failure
    // the remaining entries are no reply carrying the error.
    QList<DerazReply> pipeline(const QList<DerazArgv> &commands);

    // Puts one argument vector into the output buffer without waiting for its reply
    // (the health check runs before the first of a batch, never between them). Its
    // reply is read by getReply(). False, with lastError(), when it cannot be queued.
    bool appendCommandArgv(const DerazArgv &argv);
    // The replies due: one already read answers at once; otherwise the output buffer is
    // written out and exactly the replies of the appended commands are read. Answers the
    // reply when one was due, an array of them when several were, and no reply when none
    // was due or the first read failed (a later failure leaves no-reply elements).
    DerazReply getReply();

    // Splits a command text at runs of blanks (no empty arguments).
    static DerazArgv splitAtBlanks(const QByteArray &text);

    // The argument vector of an array of arguments: bytes as they are, texts through the
    // lossless byte decoding, numbers as their decimal text (booleans as 1 and 0).
    // Nothing, with the reason, when an element is of another kind.
    static std::optional<DerazArgv> cVectorFromArray(const QVariantList &arguments, QString *error = nullptr);
    // The same conversion, each element placed at the position of its first occurrence
    // in the array: a repeated element fills only that place and its later places stay
    // empty (null).
    static std::optional<DerazArgv> cVectorFromArray2(const QVariantList &arguments,
                                                      QString *error = nullptr);

    // The path of the first resource of the data library with the suffix "rb" or
    // "nu", or nothing (the library ships none).
    static std::optional<QString> rb();
    static std::optional<QString> nu();
};
