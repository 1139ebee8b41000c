#pragma once

#include "kestrune/data/deraz/DerazRawReply.h"
#include "kestrune/data/records/DerazReply.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

struct redisContext;

// One command as an argument vector: bytes, sent with their lengths.
using DerazArgv = QList<QByteArray>;

// The only code that talks to hiredis: one blocking context to one server.
//
// Before each batch of commands the health check makes sure the context is usable:
// it reconnects when there is none, when it carries an error, when the server has
// closed it or has sent bytes nobody asked for (on the socket or already read with the
// last answers: a protocol error, logged as such), or when it has been idle for more
// than 300 seconds; after a reconnect it sends AUTH (when a password is set) and
// selects the tracked database again, each as its own round trip checked for such bytes
// before and after, as is the new session before the command goes out (bytes nobody
// asked for there fail the command, unsent, with a protocol error). Nothing is ever
// retried. Commands go out as argument vectors with lengths, and exactly as many replies
// are read as commands were sent. A batch is made while it is sent: the next commands
// are made and written while the server still
// answers the ones before, with at most about two chunks of kChunkSize commands waiting
// for their replies, so the client and the server work at the same time and a batch's
// memory stays bounded by those chunks. A batch that fails anywhere drops the context:
// the server discards a transaction whose EXEC it has not received, and nothing of the
// batch is sent again.
//
// Every read and write waits at most the reply time limit (none when it is 0). When it
// passes, the operation fails with an error naming the limit and the context is dropped,
// so the next operation reconnects; a reply arriving late can never be taken for the
// reply of a later command. A server that is slow rather than gone may still apply what
// it received, and one whose connection broke may have applied it before: when such a
// failure (the time limit, a connection closed or reset) ends an operation after a
// command that may write had gone out, the error says that its outcome is unknown and
// outcomeUnknown() is set (any command but the known reading ones counts as one that
// may write).
//
// Replies are read with DerazRawReply's reader functions: the memory a reply takes
// follows the bytes the server has sent, never the lengths its headers announce, and a
// reply stuck after its header ends at the reply time limit like any other.
//
// Lives on one thread at a time: its owner serialises every use (the connection's
// queue). Only shutdownSocket() may be called from any thread.
class HiredisClient
{
public:
    static constexpr double kIdleSeconds = 300.0;
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kChunkSize = 10000;
    // No reply time limit: reads wait for as long as the server takes.
    static constexpr int kNoTimeLimit = 0;

    HiredisClient();
    ~HiredisClient();

    HiredisClient(const HiredisClient &) = delete;
    HiredisClient &operator=(const HiredisClient &) = delete;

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
    // The health check run before every batch: makes the context usable, connecting again
    // when it is not (or when it has been idle too long). True when it is usable. While an
    // OnSession lives it never connects again: it answers whether the context is still
    // that session and usable.
    bool connectIfNeeded();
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
        OnSession(HiredisClient &client, std::optional<int> session);
        ~OnSession();
        OnSession(const OnSession &) = delete;
        OnSession &operator=(const OnSession &) = delete;

    private:
        HiredisClient &m_client;
        bool m_wasRequired;
        std::optional<int> m_before;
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
    // The last operation failed that way: its error is one of unknown outcome. Cleared
    // when the next operation begins.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    // Shuts the socket down in both directions without releasing anything, so a read or
    // write blocked on another thread returns at once (and its operation fails). Safe
    // from any thread.
    void shutdownSocket();

    // Sends one command text, cut into arguments at runs of blanks.
    DerazReply command(const QByteArray &text);
    // Sends one argument vector.
    DerazReply commandArgv(const DerazArgv &argv);
    // While one lives, reads and writes wait without the reply time limit: a command
    // typed by the user may block for as long as the user chose.
    class WithoutTimeLimit
    {
    public:
        explicit WithoutTimeLimit(HiredisClient &client);
        ~WithoutTimeLimit();
        WithoutTimeLimit(const WithoutTimeLimit &) = delete;
        WithoutTimeLimit &operator=(const WithoutTimeLimit &) = delete;

    private:
        HiredisClient &m_client;
    };
    // Sends a batch: one health check, then every command sent and the replies read (at
    // most about two chunks of kChunkSize awaiting their replies). Answers one reply per
    // command; after a failure the remaining entries are no reply carrying the error, and
    // nothing more is sent.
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
    // Commands appended whose replies have not been read yet.
    qsizetype pendingReplies() const { return m_pending; }

    // The same, handing each raw reply to visit (which converts what it needs) instead
    // of converting it. Answers false, with the error, when a reply could not be read.
    using RawVisitor = std::function<void(qsizetype index, const DerazRawReply &reply)>;
    bool pipelineRaw(const QList<DerazArgv> &commands, const RawVisitor &visit, QString *error = nullptr);
    // The same for count commands made one chunk at a time by commandAt, so a batch of
    // millions of commands never exists as a whole (an empty command fails the batch and
    // drops the context). The reply at index summarized, when it is an array, is read as
    // a summary (DerazRawReply): its elements are counted, not built.
    // The replies elements reads (DerazElementReader::reads) are read as summaries too,
    // each of their elements handed to it as it arrives.
    using CommandAt = std::function<DerazArgv(qsizetype index)>;
    bool pipelineRaw(qsizetype count, const CommandAt &commandAt, const RawVisitor &visit,
                     QString *error = nullptr, qsizetype summarized = -1,
                     DerazElementReader *elements = nullptr);
    // The same for makers that write each command straight into the bytes that go out
    // (with appendCommandBytes), so no argument vector is built for it. A maker answering
    // false stops the batch and drops the context, as an empty command does.
    using CommandWriter = std::function<bool(qsizetype index, std::string &bytes)>;
    bool pipelineWritten(qsizetype count, const CommandWriter &write, const RawVisitor &visit,
                         QString *error = nullptr, qsizetype summarized = -1,
                         DerazElementReader *elements = nullptr);
    // The same for a maker that writes a run of commands at a time: the commands from
    // index on, at most most of them (most >= 1), appended to bytes; it answers how many it
    // wrote (at least one), or 0 to stop the batch as a maker above answering false does.
    // A command file's lines are written that way, thousands between two calls.
    using CommandRunWriter = std::function<qsizetype(qsizetype index, qsizetype most, std::string &bytes)>;
    bool pipelineWrittenInRuns(qsizetype count, const CommandRunWriter &write, const RawVisitor &visit,
                               QString *error = nullptr, qsizetype summarized = -1,
                               DerazElementReader *elements = nullptr);
    // pipelineWritten in two steps, so that the caller works while the server answers:
    // sendAhead runs the health check, makes the count commands (at most 2 x kChunkSize) and hands
    // the socket what it takes of them without waiting; receiveAhead sends the rest and
    // reads their replies as pipelineWritten does, failing the same way. A batch or command
    // begun while one was sent ahead first hands the client to that batch's settle, which
    // is to read its replies (receiveAhead) for whoever sent it; without one, or when the
    // replies are still unread after it, the connection is dropped, replies and all
    // (logged), and made again before the new one goes out. A settle must not outlive what
    // it refers to: it is called on the thread that uses the client next, or never, when
    // the connection goes first (batchAheadNumber() then tells the batch is gone).
    using AheadSettle = std::function<void()>;
    bool sendAhead(qsizetype count, const CommandWriter &write, QString *error = nullptr,
                   AheadSettle settle = {});
    bool receiveAhead(const RawVisitor &visit, QString *error = nullptr, qsizetype summarized = -1,
                      DerazElementReader *elements = nullptr);
    // A batch was sent ahead and its replies are not read yet.
    bool hasBatchAhead() const { return m_ahead != nullptr; }
    // The number of the batch sent ahead whose replies are not read yet (each sendAhead
    // gets the next one), or 0 when there is none.
    quint64 batchAheadNumber() const { return m_ahead ? m_aheadNumber : 0; }
    // Appends one command, its arguments given as views, in the protocol's form.
    static void appendCommandBytes(std::string &bytes, std::span<const QByteArrayView> arguments);
    // The same for the words of a line that is not empty, split at every blank (two
    // blanks in a row or a blank at either end make an empty argument), without building
    // the views first.
    static void appendBlankSeparatedCommand(std::string &bytes, QByteArrayView line);
    // The longest line writeShortBlankSeparated takes, and the most bytes it writes for one.
    static constexpr qsizetype kShortLine = 64;
    static constexpr size_t kShortCommandRoom = 5 + size_t(kShortLine) + 7 * (size_t(kShortLine) + 1) + 8;
    // appendBlankSeparatedCommand's bytes for a line of at most kShortLine bytes whose blanks
    // are known (bit i set where byte i is one), written at out, which has room for
    // kShortCommandRoom bytes; answers where they end.
    static char *writeShortBlankSeparated(char *out, QByteArrayView line, quint64 blanks);
    // A command whose arguments are all fixed but the second, a key: its bytes before and
    // after the key are made once, so writing it for a key is a few copies (a page read
    // writes hundreds: the TYPE, ttl and value command of every key).
    class KeyCommand
    {
    public:
        // The command `name key after...`.
        explicit KeyCommand(QByteArrayView name, std::span<const QByteArrayView> after = {});
        // Appends the command for key, as appendCommandBytes would.
        void append(std::string &bytes, QByteArrayView key) const;

    private:
        std::string m_before;
        std::string m_after;
    };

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

private:
    bool authenticate();
    bool reselect();
    // connectIfNeeded() while a session is required: true when the context is that
    // session and usable; otherwise false, sending nothing, with lastError().
    bool onRequiredSession();
    enum class Peer { Quiet, Closed, Unasked };
    // What the socket and the reader hold while no reply is due.
    Peer peer() const;
    // True (logging bytes nobody asked for) when the context cannot serve a command.
    bool peerClosed() const;
    // When the server sent bytes nobody asked for: closes the session, sets lastError()
    // and answers true.
    bool unaskedBytesEndSession();
    void freeContext();
    QString contextError() const;
    DerazReply roundTrip(const DerazArgv &argv);
    bool append(const DerazArgv &argv);
    // Reads one reply of an appended command (as a summary when asked); false (context
    // in error) when none came.
    bool readReply(void **raw, bool summary = false);
    void discardPending();
    void applyTimeLimit();
    // The failure of a read or write: the reason (naming the time limit when it passed);
    // a context whose time limit passed is released.
    void readFailed(int savedErrno);
    // The text of a read or write that waited longer than the reply time limit.
    QString timeLimitText() const;
    // The reason of a failure that ends an operation; with writeSent (a command that may
    // write had reached the server), it says that the outcome of that write is unknown,
    // and outcomeUnknown() is set.
    QString failureText(const QString &reason, bool writeSent);
    // No reply is due any more.
    void forgetPending();
    // Ends a batch that failed: the reason (its outcome unknown when a command that may
    // write had gone out) in lastError() and error, and the context dropped. Answers false.
    bool failBatch(const QString &reason, bool writeSent, QString *error);
    // Before another use of the client: a batch sent ahead whose replies were not read is
    // settled by whoever sent it, or its connection dropped.
    void dropBatchAhead();

    // Commands of a batch made and not yet taken by the socket, and how many replies
    // may be due at once (about two chunks). Once that many are due, making waits until
    // the replies of a chunk have come, so commands are made and handed to the socket
    // thousands at a time rather than a few hundred after every read; and it stops while
    // kSendBytes of them wait for the socket, which takes them in one send. A maker of
    // runs is asked for at most kRun commands at a time.
    class Outgoing;
    static constexpr qsizetype kWindow = 2 * qsizetype(kChunkSize);
    static constexpr qsizetype kResume = qsizetype(kChunkSize);
    static constexpr qsizetype kSendBytes = qsizetype(1) << 18;
    static constexpr qsizetype kRun = 1024;
    // Replies are read up to kReadBlock bytes at a time (hiredis's own reads take 16 KiB).
    static constexpr size_t kReadBlock = size_t(1) << 18;
    // How the replies of a batch are taken: each handed to visit; the one at summarized
    // and those elements reads are read as summaries, their elements handed to elements.
    struct Replies
    {
        const RawVisitor &visit;
        qsizetype summarized;
        DerazElementReader *elements;
    };
    // One turn of a batch's exchange with the server once it must wait: waits for the
    // socket (at most the reply time limit: with nothing left to send, a blocking read
    // bounded by the socket's timeout), sends what it takes of out and reads the replies
    // that have arrived (of the commands before made), handing each over and counting it
    // in answered. False, with lastError(), when the connection failed or the time limit
    // passed.
    bool exchange(Outgoing &out, qsizetype made, qsizetype &answered, const Replies &replies);
    // Hands the socket what it takes of out without waiting.
    bool sendSome(Outgoing &out);
    // Reads what the socket holds (with block, waiting for it as the socket's timeout
    // allows) and takes the replies; false, with lastError(), when reading failed.
    bool receive(bool block, const Outgoing &out, qsizetype made, qsizetype &answered,
                 const Replies &replies);
    // Takes the replies in bytes just read: acknowledgements of queued commands straight
    // from them while the reader holds nothing, the rest through the reader.
    bool takeBytes(const char *bytes, size_t size, qsizetype made, qsizetype &answered,
                   const Replies &replies);
    // Takes the complete replies the reader holds, at most up to made.
    bool takeReplies(qsizetype made, qsizetype &answered, const Replies &replies);

    redisContext *m_context = nullptr;
    // The bytes of the batch being sent (Outgoing), kept from one batch to the next.
    std::string m_outgoingBytes;
    // The batch sent ahead (sendAhead) whose replies are not read yet, and its size.
    std::unique_ptr<Outgoing> m_ahead;
    qsizetype m_aheadCount = 0;
    quint64 m_aheadNumber = 0;
    AheadSettle m_aheadSettle;
    // Where a batch's replies are read (kReadBlock bytes), made by its first read.
    std::unique_ptr<char[]> m_readBlock;
    // Where the reply being read as a summary hands its elements (the hiredis reader's
    // privdata while it is read).
    DerazRawReply::ElementTarget m_elementTarget;
    // The socket of m_context; guarded by m_socketLock so shutdownSocket() never reaches a
    // descriptor that was closed (and maybe reused) meanwhile.
    std::mutex m_socketLock;
    int m_socket = -1;
    int m_replyTimeLimitMs = kNoTimeLimit;
    bool m_withoutTimeLimit = false;
    QString m_hostIP;
    int m_hostPort = 0;
    QByteArray m_password;
    QDateTime m_lastCommandDate;
    std::optional<qint64> m_selectedDb;
    QString m_lastError;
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
