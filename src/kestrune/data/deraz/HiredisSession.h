#pragma once

#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/records/DerazReply.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <mutex>
#include <optional>

struct redisContext;

// The session with one server: one blocking hiredis context, made, checked and made
// again.
//
// Before each batch of commands the health check (makeUsable) makes sure the context is
// usable: it reconnects when there is none, when it carries an error, when the server has
// closed it or has sent bytes nobody asked for (on the socket or already read with the
// last answers: a protocol error, logged as such), or when it has been idle for more
// than 300 seconds; after a reconnect it sends AUTH (when a password is set) and
// selects the tracked database again, each as its own round trip checked for such bytes
// before and after, as is the new session before the command goes out (bytes nobody
// asked for there fail the command, unsent, with a protocol error). Nothing is ever
// retried.
//
// Every read and write waits at most the reply time limit (none when it is 0). When it
// passes, the operation fails with an error naming the limit and the context is dropped,
// so the next operation reconnects; a reply arriving late can never be taken for the
// reply of a later command. A server that is slow rather than gone may still apply what
// it received, and one whose connection broke may have applied it before: when such a
// failure (the time limit, a connection closed or reset) ends an operation after a
// command that may write had gone out, the error says that its outcome is unknown, and
// so does what the operation answers: the batch's result, the no reply of a command (any
// command but the known reading ones counts as one that may write).
//
// Lives on one thread at a time: its owner serialises every use (the connection's
// queue). Only shutdownSocket() may be called from any thread.
class HiredisSession
{
public:
    static constexpr double kIdleSeconds = 300.0;
    static constexpr int kConnectTimeoutMs = 10000;
    // No reply time limit: reads wait for as long as the server takes.
    static constexpr int kNoTimeLimit = 0;

    HiredisSession();
    virtual ~HiredisSession();

    HiredisSession(const HiredisSession &) = delete;
    HiredisSession &operator=(const HiredisSession &) = delete;

    void setPassword(const QByteArray &password) { m_password = password; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    // The reply time limit in milliseconds (kNoTimeLimit: none); applies from the next
    // connect on, and at once to an open context.
    void setReplyTimeLimitMs(int ms);
    int replyTimeLimitMs() const { return m_replyTimeLimitMs; }

    bool connect(const QString &host, int port);
    // Opens a new context to the stored host and port (clearing the connect timeout
    // afterwards, with TCP keep-alive) and authenticates. True on success.
    bool connect();
    // Whether the context is open and usable as it stands: connected, without an error,
    // and the server has neither closed it nor sent bytes nobody asked for. Changes
    // nothing.
    bool connected() const;
    // The server session the context holds: a number no other session of this client
    // had, or nothing without a context.
    std::optional<int> session() const;
    // While one lives, the client's batches go out on the given session or not at all:
    // nothing connects again, and a batch whose session was lost (or is another one)
    // fails before anything of it is sent, with an error saying so. A session that
    // watches keys holds one from its WATCH to its EXEC, since a WATCH lives only in the
    // session that sent it.
    class OnSession
    {
    public:
        OnSession(HiredisSession &client, std::optional<int> session);
        ~OnSession();
        OnSession(const OnSession &) = delete;
        OnSession &operator=(const OnSession &) = delete;

    private:
        HiredisSession &m_client;
        bool m_wasRequired;
        std::optional<int> m_before;
    };
    // While one lives, reads and writes wait without the reply time limit: a command
    // typed by the user may block for as long as the user chose.
    class WithoutTimeLimit
    {
    public:
        explicit WithoutTimeLimit(HiredisSession &client);
        ~WithoutTimeLimit();
        WithoutTimeLimit(const WithoutTimeLimit &) = delete;
        WithoutTimeLimit &operator=(const WithoutTimeLimit &) = delete;

    private:
        HiredisSession &m_client;
    };
    // Notes the moment of a batch for the idle test and answers how long, in seconds, the
    // connection had been idle before it.
    double noteBatchTime();
    // Releases the context.
    void close();
    // The sentence that the error of an operation carries when its replies stopped
    // coming (the time limit passed, the connection was lost) after a command that may
    // write had reached the server: that write may have been applied.
    static QString outcomeUnknownText();
    // A reason followed by the sentence more: after a space where the reason ends with a
    // full stop, else after one (the socket's own reasons end without).
    static QString followedBy(const QString &reason, const QString &more);
    // Shuts the socket down in both directions without releasing anything, so a read or
    // write blocked on another thread returns at once (and its operation fails), and
    // closes the session for good: it connects no more, so an operation still queued
    // fails instead of reaching the server on a new connection. Safe from any thread.
    void shutdownSocket();
    // The process is ending (the application quits): shuts the socket of every session
    // down, as shutdownSocket() does, and keeps every session, those made later included,
    // from connecting again, so nothing of the process talks to a server any more, whatever
    // its threads are still doing. For good; safe from any thread.
    static void endEverySession();
    // True unless the command of that name is known to change nothing on the server.
    static bool mayWrite(QByteArrayView name);

    // The database the session has selected, when known.
    std::optional<qint64> selectedDatabase() const { return m_selectedDb; }
    void setSelectedDatabase(std::optional<qint64> db) { m_selectedDb = db; }

    // The text of the last connection or I/O failure; it names the server (atServer).
    QString lastError() const { return m_lastError; }
    // "<host>:<port>", an IPv6 address in brackets, a host name cut to kServerNameLength.
    static QString serverAddress(const QString &host, qint64 port);
    static constexpr int kServerNameLength = 200;
    // The reason of a failure of this connection, naming its server: "<host>:<port>: reason".
    // Every failure the client reports about its connection reads so, whichever operation
    // (and screen) meets it.
    QString atServer(const QString &reason) const;
    // True when the last connect failed because the server refused the password.
    bool hasAuthError() const { return m_authError; }
    bool hasContext() const { return m_context != nullptr; }
    QString hostIP() const { return m_hostIP; }
    int hostPort() const { return m_hostPort; }
    // The moment of the last idle check (the creation until the first one).
    QDateTime lastCommandDate() const { return m_lastCommandDate; }
    // Incremented on every successful connect (the first one included).
    int connectCount() const { return m_connectCount; }
    // Commands appended whose replies have not been read yet.
    qsizetype pendingReplies() const { return m_pending; }

protected:
    // The health check run before every batch: makes the context usable, connecting again
    // when it is not (or when it has been idle too long). True when it is usable; false,
    // with lastError(), when it is not. While an OnSession lives it never connects again:
    // the context must still be that session and usable.
    bool makeUsable();
    // Called as the context goes, before it is released: what belongs to the session goes
    // with it.
    virtual void sessionEnding() {}
    // The reply time limit that applies now (kNoTimeLimit while a WithoutTimeLimit lives).
    int activeTimeLimitMs() const { return m_withoutTimeLimit ? kNoTimeLimit : m_replyTimeLimitMs; }
    // A new operation begins: the outcome of the last one is forgotten.
    void clearOutcomeUnknown() { m_outcomeUnknown = false; }
    void freeContext();
    QString contextError() const;
    // The text of a read or write that waited longer than the reply time limit.
    QString timeLimitText() const;
    // The reason of a failure that ends an operation; with writeSent (a command that may
    // write had reached the server), it says that the outcome of that write is unknown,
    // which the no reply of the commands it leaves unanswered carries too (unanswered()).
    // Once the session is closed for good (shutdownSocket(), or the end of the process),
    // whatever the socket reported (an end of stream, a reset) is told as that close,
    // which was this application's, not the server's.
    QString failureText(const QString &reason, bool writeSent);
    // Puts one argument vector into the context's output buffer, its reply due.
    bool append(const DerazArgv &argv);
    // Reads one reply of an appended command; false (context in error, lastError() set)
    // when none came.
    bool readReply(void **raw);
    // A due reply was taken.
    void replyTaken();
    // No reply is due any more.
    void forgetPending();
    // The failure of a read or write: the reason (naming the time limit when it passed);
    // a context whose time limit passed is released.
    void readFailed(int savedErrno);
    // Reads and drops the replies of appended commands nobody collected.
    void discardPending();
    // No reply, for a command the last failure left without one: lastError(), of unknown
    // outcome when that failure's text said so.
    DerazReply unanswered() const { return DerazReply::noReply(m_lastError, m_outcomeUnknown); }
    // No reply, for a command that found no context to go out on.
    DerazReply notConnected() const;

    // The open context (null without one) and the text of the last failure, which the
    // batches work on directly.
    redisContext *m_context = nullptr;
    QString m_lastError;

private:
    bool authenticate();
    bool reselect();
    // While a session is required: whether the context is that session and usable.
    // Changes nothing.
    bool isOnRequiredSession() const;
    // The required session is lost (or is another one): says why in lastError() and the
    // log, and releases the context when it is that broken session, so the next operation
    // connects again. Answers false.
    bool failLostSession();
    enum class Peer { Quiet, Closed, Unasked };
    // What the socket and the reader hold while no reply is due.
    Peer peer() const;
    // True (logging bytes nobody asked for) when the context cannot serve a command.
    bool peerClosed() const;
    // When the server sent bytes nobody asked for: closes the session, sets lastError()
    // and answers true.
    bool unaskedBytesEndSession();
    DerazReply roundTrip(const DerazArgv &argv);
    void applyTimeLimit();
    // Whether the session may connect no more: the process is ending (endEverySession()),
    // or shutdownSocket() closed it. Changes nothing.
    bool closedForGood() const;
    // Writes why a session closed for good connects no more into lastError() and the log.
    void refuseAfterClose();

    // The socket of m_context; guarded by m_socketLock so shutdownSocket() never reaches a
    // descriptor that was closed (and maybe reused) meanwhile.
    mutable std::mutex m_socketLock;
    int m_socket = -1;
    // shutdownSocket() closed the session, for good (guarded by m_socketLock too).
    bool m_shutHere = false;
    int m_replyTimeLimitMs = kNoTimeLimit;
    bool m_withoutTimeLimit = false;
    QString m_hostIP;
    int m_hostPort = 0;
    QByteArray m_password;
    QDateTime m_lastCommandDate;
    std::optional<qint64> m_selectedDb;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_connectCount = 0;
    // While an OnSession lives: the session batches must go out on (nothing: the one
    // wanted was already gone when it began).
    bool m_sessionRequired = false;
    std::optional<int> m_requiredSession;
    qsizetype m_pending = 0;
    // A command among those whose replies are due may write.
    bool m_pendingWrite = false;
    bool m_outcomeUnknown = false;
    bool m_authError = false;
};
