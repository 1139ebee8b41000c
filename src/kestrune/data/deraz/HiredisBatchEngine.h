#pragma once

#include "kestrune/data/deraz/DerazRawReply.h"
#include "kestrune/data/deraz/HiredisSession.h"
#include "kestrune/data/deraz/RespWriter.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <string>

// Sends batches of commands on the session and reads exactly as many replies as commands
// went out.
//
// A batch is made while it is sent: the next commands are made and written while the
// server still answers the ones before, with at most about two chunks of kChunkSize
// commands waiting for their replies, so the client and the server work at the same time
// and a batch's memory stays bounded by those chunks. A batch that fails anywhere drops
// the context: the server discards a transaction whose EXEC it has not received, and
// nothing of the batch is sent again.
//
// Replies are read with DerazRawReply's reader functions: the memory a reply takes
// follows the bytes the server has sent, never the lengths its headers announce, and a
// reply stuck after its header ends at the reply time limit like any other.
class HiredisBatchEngine : public HiredisSession
{
public:
    static constexpr int kChunkSize = 10000;

    // Takes each raw reply of a batch (and converts what it needs), with its index.
    using RawVisitor = std::function<void(qsizetype index, const DerazRawReply &reply)>;
    // Makes the argument vector of the command at index.
    using CommandAt = std::function<DerazArgv(qsizetype index)>;
    // Writes the command at index straight into the bytes that go out (with RespWriter), so
    // no argument vector is built for it; false stops the batch.
    using CommandWriter = std::function<bool(qsizetype index, std::string &bytes)>;
    // Writes a run of commands: those from index on, at most most of them (most >= 1),
    // appended to bytes; answers how many it wrote (at least one), or 0 to stop the batch.
    // A command file's lines are written that way, thousands between two calls.
    using CommandRunWriter = std::function<qsizetype(qsizetype index, qsizetype most, std::string &bytes)>;

    // A batch: its commands, made by one of the kinds of maker below, and how their replies
    // are taken (each handed to the visitor, in order). A maker that stops the batch
    // drops the context with it, as any failure does.
    class BatchPlan
    {
    public:
        // The commands of a list; one of them empty fails the batch before anything is sent.
        static BatchPlan of(QList<DerazArgv> commands, RawVisitor visit);
        // count commands made one at a time by commandAt, so a batch of millions of commands
        // never exists as a whole; an empty one stops the batch ("empty command").
        static BatchPlan madeBy(qsizetype count, CommandAt commandAt, RawVisitor visit);
        // count commands, each written by write.
        static BatchPlan writtenBy(qsizetype count, CommandWriter write, RawVisitor visit);
        // count commands written a run at a time by write.
        static BatchPlan writtenInRunsBy(qsizetype count, CommandRunWriter write, RawVisitor visit);
        // The reply at index summarized (-1: none), when it is an array, is read as a summary
        // (DerazRawReply): its elements are counted, not built. The replies elements reads
        // (DerazElementReader::reads) are read as summaries too, each of their elements
        // handed to it as it arrives.
        BatchPlan &readingSummaries(qsizetype summarized, DerazElementReader *elements = nullptr);
        // The batch is a transaction that writes, [MULTI, commands..., EXEC]. Its first
        // command goes out alone: the others are made and sent only once its reply was
        // visited and sendRest then answers true, so that nothing of the transaction runs
        // outside it when MULTI opened none. When sendRest answers false, the batch ends
        // there (BatchResult::heldBack), its connection kept. And a failure counts as one
        // after a write had gone out only once the socket took bytes of the last command
        // (EXEC): the server applies nothing of a transaction before it.
        BatchPlan &asTransaction(std::function<bool()> sendRest);
        // The batch is the rest of a transaction that writes, [commands..., EXEC], whose
        // MULTI went out before on this session and opened it: nothing is held back, and a
        // failure counts as one after a write had gone out only once the socket took bytes
        // of EXEC, as for asTransaction.
        BatchPlan &asTransactionAfterMulti();

    private:
        friend class HiredisBatchEngine;
        enum class Maker { List, EachArgv, EachWritten, Runs };
        BatchPlan(Maker maker, qsizetype count, RawVisitor visit);
        // Appends the commands from index on (at most most of them) to bytes: how many, or
        // 0 when the maker stopped the batch.
        qsizetype make(qsizetype index, qsizetype most, std::string &bytes) const;

        Maker m_maker;
        qsizetype m_count;
        QList<DerazArgv> m_commands;
        CommandAt m_commandAt;
        CommandWriter m_write;
        CommandRunWriter m_writeRuns;
        RawVisitor m_visit;
        qsizetype m_summarized = -1;
        DerazElementReader *m_elements = nullptr;
        // A transaction (asTransaction, asTransactionAfterMulti), and for the first, whether
        // the commands after MULTI may go out.
        bool m_transaction = false;
        std::function<bool()> m_sendRest;
    };
    // How a batch ended: done, or failed with its error (naming the server), which says so
    // when the outcome of a write that had gone out is unknown. The one account of the
    // batch's end: its caller reads it here, not from the client.
    struct BatchResult
    {
        bool done = true;
        QString error;
        bool outcomeUnknown = false;
        // Done, but ended after its first command: the first reply held the rest of a
        // transaction back (BatchPlan::asTransaction), so nothing more was sent.
        bool heldBack = false;

        // What each command a failed batch left without its reply stands for: no reply,
        // with the error and whether the outcome is unknown.
        DerazReply noReply() const { return DerazReply::noReply(error, outcomeUnknown); }
    };

    HiredisBatchEngine();
    ~HiredisBatchEngine() override;

    // The health check run before every batch: makes the context usable, connecting again
    // when it is not (or when it has been idle too long). True when it is usable. While an
    // OnSession lives it never connects again: it answers whether the context is still
    // that session and usable.
    bool connectIfNeeded();

    // Sends a batch: one health check, then every command made and sent and the replies
    // read. After a failure nothing more is sent or visited.
    [[nodiscard]] BatchResult batch(const BatchPlan &plan);

    // A batch of count commands each written by write in two steps, so that the caller works
    // while the server answers: sendAhead runs the health check, makes the count commands
    // (at most 2 x kChunkSize) and hands the socket what it takes of them without waiting;
    // receiveAhead sends the rest and reads their replies as batch does, failing the same
    // way. The client calls nobody back: whoever sends a batch ahead reads its replies
    // before anything else uses the client (the export holds the connection's queue
    // meanwhile). A batch or command begun while the replies of one sent ahead are unread
    // drops the connection, replies and all (logged), and makes it again before the new
    // one goes out, so no reply is ever taken for another command's.
    [[nodiscard]] BatchResult sendAhead(qsizetype count, const CommandWriter &write);
    [[nodiscard]] BatchResult receiveAhead(const RawVisitor &visit, qsizetype summarized = -1,
                                           DerazElementReader *elements = nullptr);
    // A batch was sent ahead and its replies are not read yet.
    bool hasBatchAhead() const { return m_ahead != nullptr; }
    // The number of the batch sent ahead whose replies are not read yet (each sendAhead
    // gets the next one), or 0 when there is none.
    quint64 batchAheadNumber() const { return m_ahead ? m_aheadNumber : 0; }

protected:
    void sessionEnding() override;
    // Why an argument vector without a word fails: it is no command.
    static QString emptyCommandText();

private:
    // The start of every batch, sent at once or ahead: a batch sent ahead whose replies
    // are unread is dropped with its connection, the replies of appended commands nobody
    // collected are read, the last operation's outcome is forgotten, and the health check
    // runs. False, with lastError(), when the context cannot be made usable.
    bool beginBatch();
    // Ends a batch that failed: the reason (its outcome unknown when a command that may
    // write had gone out) in lastError() and the result, and the context dropped. A
    // transaction (BatchPlan::asTransaction) whose EXEC never went out says that nothing
    // of it was applied.
    BatchResult failBatch(const QString &reason, bool writeSent, bool transaction = false);
    // Ends a batch its maker stopped.
    BatchResult stopBatch(const BatchPlan &plan);
    // Ends a batch with error as it stands: logged when a write had gone out, the context
    // dropped; the result is of unknown outcome exactly when writeSent.
    BatchResult endBatch(const QString &error, bool writeSent);
    // Before another use of the client: a batch sent ahead whose replies were not read has
    // its connection dropped.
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

    // The bytes of the batch being sent (Outgoing), kept from one batch to the next.
    std::string m_outgoingBytes;
    // The batch sent ahead (sendAhead) whose replies are not read yet, and its size.
    std::unique_ptr<Outgoing> m_ahead;
    qsizetype m_aheadCount = 0;
    quint64 m_aheadNumber = 0;
    // Where a batch's replies are read (kReadBlock bytes), made by its first read.
    std::unique_ptr<char[]> m_readBlock;
    // Where the reply being read as a summary hands its elements (the hiredis reader's
    // privdata while it is read).
    DerazRawReply::ElementTarget m_elementTarget;
};
