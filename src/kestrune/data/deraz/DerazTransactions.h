#pragma once

#include "kestrune/data/deraz/DerazRawReply.h"
#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DerazReply.h"

#include <bastwick/platform/Error.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

// The transactions every operation of a Deraz database runs: [MULTI, commands..., EXEC]
// sent as one batch on the connection's queue, and the outcome judged from the answers
// (a refusal while queuing with its own text, a result that failed, how much of the
// transaction was applied).
namespace Kestrune {

inline const QByteArray kMulti = QByteArrayLiteral("MULTI");
inline const QByteArray kExec = QByteArrayLiteral("EXEC");

// A reply as log lines show it: its description, cut.
QString logReply(const DerazReply &reply);
// The reply to command as log lines show it: as logReply does, or only its shape ("(string
// of 12 bytes)", "(array of 4 elements)") when the command's reply may hold a password.
// An error keeps its code word and the command's name, not the arguments it may quote.
QString logReplyTo(const DerazArgv &command, const DerazReply &reply);
// An array reply of key names as logReply shows it, made from the list.
QString logKeyList(const DerazKeyList &keys);

// One part of a reply as an unexpected reply tells it: a list by its length (its elements
// are told apart), anything else as a log line shows it.
QString describeReplyPart(DerazReply::Kind kind, QByteArrayView text, qint64 integer);
// "a list of 3 elements".
QString listOfElements(qint64 count);

// One element of an array reply read element by element, kept as a reply: the first one a
// judge finds to be no answer its command gives, with the elements of its own when it is a
// list (theirs are not kept, so what is kept stays small), for the text that tells it.
class KeptElement
{
public:
    // Keeps the element (of depth 1) unless one is kept already.
    void keepFirst(const DerazReplyElement &element);
    // Keeps an element of the reply when it is an element of the one kept (of depth 2);
    // passes over any other.
    void keepIfElementOfKept(const DerazReplyElement &element);
    // The position of the one kept (-1: none).
    qsizetype index() const { return m_index; }
    DerazReply reply() const;

private:
    qsizetype m_index = -1;
    DerazReply m_answer;
    QList<DerazReply> m_elements;
};

// Takes the elements of a transaction's EXEC reply, the reply at position count + 1 of the
// batch [MULTI, count commands, EXEC], as they arrive.
class ExecElementReader : public DerazElementReader
{
public:
    explicit ExecElementReader(qsizetype count)
        : m_exec(count + 1)
    {
    }
    bool reads(qsizetype reply) const override { return reply == m_exec; }

private:
    const qsizetype m_exec;
};

// The log text of a transaction's EXEC reply, made from its results as they arrive (the
// reply is read as a summary, so it is never built): the reply as logReply shows it, or
// only how many results it holds once hideResults() was called (a command of the
// transaction may answer a password).
class ExecReplyLog : public ExecElementReader
{
public:
    using ExecElementReader::ExecElementReader;
    void element(qsizetype reply, const DerazReplyElement &element) override;
    void hideResults() { m_hidden = true; }
    // The text once the whole reply, of that many results, was read.
    QString text(qsizetype results) const;

private:
    QString m_text = QStringLiteral("[");
    // Elements still to come in each array opened inside the reply.
    QList<qint64> m_open;
    bool m_cut = false;
    bool m_hidden = false;
};

// Whether MULTI answered +OK, the one answer with which it opens a transaction.
bool opensTransaction(const DerazRawReply &multi);
// What MULTI answered when it opened no transaction: "MULTI was refused (reason)" for an
// error, "unexpected reply to MULTI: <answer>" for anything else.
QString multiRefusalText(const DerazRawReply &multi);
// The outcome of a write whose MULTI opened no transaction (refusal as multiRefusalText
// tells it), so that nothing after it was sent: refused, naming the server, "nothing was
// written".
WriteOutcome multiRefusedOutcome(const HiredisClient &client, const QString &refusal);
// What an acknowledgement other than QUEUED (and no error) tells of the command it
// answers, named by command: "SELECT answered OK in place of QUEUED: it ran outside its
// transaction".
QString ranOutsideText(const QString &command, const DerazReply &answer);

// How the server took a transaction [MULTI, commands..., EXEC] before its EXEC, noted as
// the answers come: whether MULTI opened it; the first command the server refused to
// queue, and how many it refused (EXEC then answers only "EXECABORT Transaction discarded
// because of previous errors.", which hides the reason, NOPERM or a wrong number of
// arguments, so the refusal's own text is the one to show); and the first command
// answered anything but QUEUED or an error, which ran at once, outside the transaction
// (a server or proxy that does not queue, or one whose MULTI opened nothing), and how
// many did.
struct TransactionQueueing
{
    // MULTI's answer as multiRefusalText tells it, when it opened no transaction.
    std::optional<QString> multiRefused;
    qsizetype refusedCommand = -1; // -1: none
    QByteArray refusal;
    qsizetype refused = 0;
    qsizetype ranCommand = -1; // -1: none
    DerazReply ranAnswer;
    qsizetype ran = 0;

    // The answer at index of the batch whose EXEC is at index last. An acknowledgement
    // QUEUED, nearly every one (millions in an import), costs a pointer test.
    void note(qsizetype index, qsizetype last, const DerazRawReply &answer)
    {
        if (index <= 0 || index >= last) {
            if (index == 0 && !opensTransaction(answer))
                multiRefused = multiRefusalText(answer);
            return;
        }
        if (answer.isQueued())
            return;
        noteUnqueued(index - 1, answer);
    }
    QString reason() const { return refusalText(refusal); }

private:
    void noteUnqueued(qsizetype command, const DerazRawReply &answer);
};

// What EXEC answered a transaction of a known number of commands: the one classification
// every judge of a transaction switches over (the reads' and the writes'), so a kind added
// here is decided by each of them or the build fails.
enum class ExecAnswer {
    // A list of one result for each command: the only answer that carries the results.
    Results,
    // A list of another length: the transaction ran, but which result is whose is unknown.
    ResultCountMismatch,
    // An error: the server refused the transaction, whatever the error's words (a command
    // refused while queuing makes EXEC answer one in its place).
    Refused,
    // Nil: the server discarded the transaction because a key watched before it changed;
    // where nothing was watched, no answer EXEC gives.
    Nil,
    // Anything else (a status such as OK, a number, a text): no answer EXEC gives.
    NoResults,
};
ExecAnswer classifyExecAnswer(const DerazRawReply &exec, qsizetype count);

// The commands [MULTI, commandAt(0 .. count-1), EXEC], by index.
HiredisClient::CommandAt inTransaction(qsizetype count, const HiredisClient::CommandAt &commandAt);
// Whether an error reply says the key holds another type than the command reads.
bool isWrongType(const DerazRawReply &reply);

// "<host>:<port>: unexpected reply to COMMAND: <reply>": an answer the command cannot give,
// told with the server's name; the second form with the answer as the caller tells it.
QString unexpectedReplyText(const HiredisClient &client, QByteArrayView command, const DerazReply &reply);
QString unexpectedReplyText(const HiredisClient &client, QByteArrayView command, const QString &answered);
// How a write sent as one command ended, by the answers that command can give: a status OK
// when ofNumber is not given, else a number, which ofNumber judges (WriteOutcome::ofNumber
// for the reply rule). An error reply is the server's refusal, whatever its words; no reply
// is told as WriteOutcome::noReply tells it; anything else (a number or nil where the
// command answers OK, OK where it answers a number, a list) is no answer of that command,
// so whether it ran is unknown, told with the server's name. Each result of a transaction
// of writes is judged by it too (BatchRules::commandName).
WriteOutcome judgeWriteReply(const HiredisClient &client, QByteArrayView command, const DerazReply &reply,
                             const std::function<WriteOutcome(qint64)> &ofNumber = {});

// What a write command this application sends answers once it ran: a status OK, or a
// number.
enum class WriteAnswer { Ok, Number };
// That answer for the command of that name (any letter case), among those a save, an
// update or a removal sends; nothing for any other, whose answers are not known here (a
// user's own command may take options that change them).
std::optional<WriteAnswer> writeAnswerOf(QByteArrayView name);

// Takes the results of a transaction from its EXEC reply as they arrive: no object is
// built for them.
class ExecResults : public ExecElementReader
{
public:
    using ExecElementReader::ExecElementReader;
    void element(qsizetype, const DerazReplyElement &element) override
    {
        if (element.depth == 1 && element.kind == DerazReply::Kind::Error) {
            const bool wrongType = element.text.startsWith("WRONGTYPE");
            if (!m_firstError)
                m_firstError = refusalText(element.text);
            if (!wrongType && !m_firstOtherError)
                m_firstOtherError = refusalText(element.text);
        }
        take(element);
    }

    // The text of the first result that is an error; with wrongTypeIsResult, the refusals
    // of a key that changed its type (WRONGTYPE) count as results and are passed over.
    const std::optional<QString> &firstRefusal(bool wrongTypeIsResult) const
    {
        return wrongTypeIsResult ? m_firstOtherError : m_firstError;
    }

protected:
    virtual void take(const DerazReplyElement &element) = 0;

private:
    std::optional<QString> m_firstError;
    std::optional<QString> m_firstOtherError;
};

// Writes command index (from 0) of a transaction's body into the bytes that go out.
using BodyWriter = std::function<void(qsizetype index, std::string &bytes)>;

// Runs [MULTI, body(0 .. count-1), EXEC], the results of EXEC taken by results as they
// arrive, and calls read with the client (whose server an error names) when every result
// came and none is an error.
using ResultsReader = std::function<std::optional<Bastwick::Error>(const HiredisClient &client)>;
std::optional<Bastwick::Error> readTransaction(HiredisClient &client, qsizetype count, const BodyWriter &body,
                                               ExecResults &results, const ResultsReader &read,
                                               bool wrongTypeIsResult = false);

// One transaction of a batch of reading transactions: [MULTI, body(0 .. count-1), EXEC],
// its results taken by results as they arrive, read called when every result came and
// none is an error, and outcome the error of this transaction, if any. EXEC's answer is
// judged by its ExecAnswer: only Results carries the results; Refused is the server's
// refusal, told by its words; every other kind is an unexpected reply, named with the
// server (a read watches nothing, so Nil is no answer of it either). A MULTI that opened
// no transaction, or a command answered anything but QUEUED or an error (it ran at once),
// fails the read whatever EXEC answers: its answer cannot be the read's results.
struct TransactionRead
{
    qsizetype count = 0;
    BodyWriter body;
    ExecResults *results = nullptr;
    ResultsReader read;
    bool wrongTypeIsResult = false;
    std::optional<Bastwick::Error> outcome;
};
// Runs the transactions one after the other in one batch, so that the server works on the
// later ones while the client reads the results of the first; each gets its own outcome.
// Answers the error of the batch (then no outcome is known).
std::optional<Bastwick::Error> readTransactions(HiredisClient &client, std::span<TransactionRead> reads);
// One of them alone: the error of the batch or of the transaction.
std::optional<Bastwick::Error> readTransaction(HiredisClient &client, TransactionRead &read);
// readTransactions in two steps (HiredisClient::sendAhead, receiveAhead): send() hands the
// batch to the server without waiting for its replies, so the caller can work while the
// server answers, and receive() reads them, giving each transaction its outcome. The reads
// must stay until receive() returns, and nothing else may use the client in between (it
// would drop the connection, replies and all: see HiredisClient::sendAhead).
class TransactionsAhead
{
public:
    explicit TransactionsAhead(std::span<TransactionRead> reads);
    ~TransactionsAhead();
    TransactionsAhead(const TransactionsAhead &) = delete;
    TransactionsAhead &operator=(const TransactionsAhead &) = delete;

    // The error of the batch when it could not be sent.
    std::optional<Bastwick::Error> send(HiredisClient &client);
    // The error of the batch (then no outcome is known) when its replies could not be read.
    std::optional<Bastwick::Error> receive(HiredisClient &client);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// What went wrong in a transaction that did not wholly succeed, command by command: the
// first command the server refused to queue (then nothing of it was applied), or the
// first of those that failed when EXEC ran them and how many did (the others were
// applied: a transaction is not rolled back).
//
// A server that keeps to the protocol discards a transaction in which it refused to queue
// a command. One that does not may run it all the same (EXEC answers a list): the refused
// commands never ran, and whether the others were applied is unknown (othersMayHaveRun).
//
// Commands a server answered at once instead of queuing them ran outside the transaction:
// then command is the first of them, reason what it answered, and ranAtOnce how many did;
// othersMayHaveRun says whether the transaction itself may have run the others (EXEC
// answered no error or nil).
struct TransactionTrouble
{
    qsizetype command = -1; // the first refused or failed command; -1: none known
    QString reason;         // the server's text for it
    bool refused = false;
    bool othersMayHaveRun = false; // refused, yet EXEC ran the transaction
    qsizetype failures = 0;        // the commands that failed, or that were refused
    qsizetype count = 0;           // the commands of the transaction
    qsizetype ranAtOnce = 0;       // the commands that ran outside the transaction
};

// A command's name as a trouble's subject names it: upper case, cut short.
QString troubleCommandName(QByteArrayView name);
// "Line 2 failed (reason); ..." for the trouble, subject naming the command and noun what
// the others are counted as.
QString troubleText(const TransactionTrouble &trouble, const QString &subject, const QString &noun);

// How runCheckedBatch has the batch of a transaction sent: the transaction's commands from
// first on (1 when its MULTI went out before, BatchRules::multiOpened), each reply handed to
// visit by its index in the batch, the one at summarized (EXEC's) and those elements reads
// (when given) read as summaries, and the commands after MULTI held back until sendRest()
// lets them go (HiredisClient::BatchPlan::asTransaction; nothing is held back when MULTI
// went out before).
struct TransactionSending
{
    HiredisClient::RawVisitor visit;
    qsizetype summarized = -1;
    DerazElementReader *elements = nullptr;
    std::function<bool()> sendRest;
    qsizetype first = 0;

    // The plan of the transaction's commands from first on (its visitor visit), sent as
    // above.
    HiredisClient::BatchPlan planned(HiredisClient::BatchPlan plan) const
    {
        plan.readingSummaries(summarized, elements);
        if (first > 0)
            plan.asTransactionAfterMulti();
        else
            plan.asTransaction(sendRest);
        return plan;
    }
};
// Sends the count + 2 - sending.first commands of a transaction of count commands from
// sending.first on, as sending says, and answers how it ended.
using BatchSender = std::function<HiredisClient::BatchResult(const TransactionSending &sending)>;

// How runCheckedBatch judges a transaction and logs it.
struct BatchRules
{
    DerazReplyCheck check = DerazReplyCheck::Transaction;
    // The operation the log line names.
    QString operation = {};
    // What the user is told when the server discarded the transaction because a key
    // watched before it changed (EXEC answered nil). Empty for a transaction that nothing
    // watches: a nil answer to it is no answer to EXEC, of unknown outcome.
    QString changedReason = {};
    // What the user is told of a refused or failed command (the trouble names it); the
    // server's text for it when not given.
    std::function<QString(const TransactionTrouble &trouble)> describe = {};
    // Makes the log line's text of EXEC's reply; without it the line shows how many
    // results EXEC answered.
    ExecReplyLog *execLog = nullptr;
    // The name of each command (by its index), by which each of EXEC's results that is no
    // error is judged as judgeWriteReply judges the answer of that command alone
    // (writeAnswerOf): the first that is no answer of its command leaves the outcome
    // unknown, told with the server's name, whatever the other results are. Not given
    // (the user's own commands), only the results that are errors fail.
    std::function<QByteArrayView(qsizetype command)> commandName = {};
    // MULTI went out before, as the last command of the batch before this one on the same
    // session, and answered +OK: only the commands and EXEC are sent, and the judge takes
    // MULTI's reply as that +OK.
    bool multiOpened = false;
};

// What a transaction came to: its outcome, decided here from its replies; the command
// that was refused or failed, if any (trouble.command < 0: none); the sum of EXEC's
// integer results (how many keys a DEL removed).
struct CheckedBatch
{
    WriteOutcome outcome;
    TransactionTrouble trouble;
    qint64 integerSum = 0;
};

// Runs [MULTI, count commands, EXEC] through send, which sends on client: MULTI alone
// first, and the rest only once MULTI answered +OK (anything else is the server's refusal,
// with nothing written); where the rules say MULTI went out before and opened the
// transaction (multiOpened), the commands and EXEC at once. EXEC's reply is judged as a summary, by its
// ExecAnswer: only Results carries the results; Refused is the server's refusal; Nil is a change by another
// client where keys were watched; every other kind leaves the outcome unknown, told with
// the server's name. A command refused while queuing is told instead, nil included,
// unless EXEC's answer holds nothing (NoResults); one that ran at once, outside the
// transaction (answered neither QUEUED nor an error), is told whatever else happened,
// never as written.
CheckedBatch runCheckedBatch(const HiredisClient &client, qsizetype count, const BatchSender &send,
                             const BatchRules &rules);
// runCheckedBatch over the commands made by commandAt; a refused or failed command is
// named by its place and name unless rules describe it otherwise.
CheckedBatch runCheckedTransaction(HiredisClient &client, qsizetype count,
                                   const HiredisClient::CommandAt &commandAt, BatchRules rules);

} // namespace Kestrune
