#include "kestrune/data/deraz/DerazTransactions.h"

#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/records/DerazCommandLine.h"

#include <bastwick/platform/Log.h>

#include <QtCore/QLocale>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Log lines show at most this many characters of a reply.
constexpr qsizetype kLogLimit = 200;

// Appends the text of bytes as a reply's description shows it, only as much of it as the
// log limit leaves room for (and a character more, so that the cut shows).
void appendLogBytes(QString &text, QByteArrayView bytes)
{
    const qsizetype room = qMax<qsizetype>(0, kLogLimit - text.size() + 1);
    text += QString::fromUtf8(bytes.first(qMin(bytes.size(), room * 4))).left(room);
}

// The text of an error answered to a command whose name is given, as a log may show it.
// Some errors quote the command's arguments ("ERR unknown command 'AUTHH', with args
// beginning with: 'secret' ", "ERR unknown subcommand 'secret'. Try CONFIG HELP."), and an
// argument may be a password. The arguments an unknown command lists are replaced by
// their length; so is all from the first quote mark to the last (an argument may hold
// quote marks of its own), unless that is only the command's name, which the log shows
// anyway. The code word (ERR, WRONGTYPE, NOPERM …) and the server's other words stay.
QByteArray errorWithoutArguments(QByteArrayView text, QByteArrayView name)
{
    constexpr QByteArrayView kArgumentsFollow = ", with args beginning with:";
    const auto length = [](qsizetype bytes) { return "(" + QByteArray::number(bytes) + " bytes)"; };
    QByteArrayView head = text;
    QByteArray tail;
    if (const qsizetype at = text.indexOf(kArgumentsFollow); at >= 0) {
        head = text.first(at + kArgumentsFollow.size());
        if (const QByteArrayView arguments = text.sliced(head.size()).trimmed(); !arguments.isEmpty())
            tail = ' ' + length(arguments.size());
    }
    const qsizetype first = head.indexOf('\'');
    const qsizetype last = head.lastIndexOf('\'');
    if (first < 0)
        return head.toByteArray() + tail;
    const qsizetype end = last > first ? last : head.size();
    const QByteArrayView quoted = head.sliced(first + 1, end - first - 1);
    if (last > first && quoted.compare(name, Qt::CaseInsensitive) == 0)
        return head.toByteArray() + tail;
    return head.first(first + 1).toByteArray() + length(quoted.size()) + head.sliced(end).toByteArray() +
           tail;
}

} // namespace

namespace Kestrune {

QString logReply(const DerazReply &reply)
{
    return Bastwick::logText(reply.describe(kLogLimit));
}

QString logReplyTo(const DerazArgv &command, const DerazReply &reply)
{
    if (!command.isEmpty() && reply.kind() == DerazReply::Kind::Error)
        return logReply(DerazReply::error(errorWithoutArguments(reply.text(), command.constFirst())));
    if (command.isEmpty() || !DerazCommandLine::replyMayHoldPassword(command.constFirst()))
        return logReply(reply);
    switch (reply.kind()) {
    case DerazReply::Kind::String:
        return QStringLiteral("(string of %1 bytes)").arg(reply.text().size());
    case DerazReply::Kind::Array:
        return QStringLiteral("(array of %1 elements)").arg(reply.size());
    default:
        return logReply(reply);
    }
}

QString logKeyList(const DerazKeyList &keys)
{
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (text.size() > kLogLimit)
            return Bastwick::logText(text);
        if (i > 0)
            text += QStringLiteral(", ");
        appendLogBytes(text, keys.view(i));
    }
    return Bastwick::logText(text + QLatin1Char(']'));
}

QString listOfElements(qint64 count)
{
    return count == 1 ? QStringLiteral("a list of 1 element")
                      : QStringLiteral("a list of %1 elements").arg(count);
}

QString describeReplyPart(DerazReply::Kind kind, QByteArrayView text, qint64 integer)
{
    switch (kind) {
    case DerazReply::Kind::Array:
        return listOfElements(integer);
    case DerazReply::Kind::String:
        return logReply(DerazReply::string(text.toByteArray()));
    case DerazReply::Kind::Status:
        return logReply(DerazReply::status(text.toByteArray()));
    case DerazReply::Kind::Error:
        return logReply(DerazReply::error(text.toByteArray()));
    case DerazReply::Kind::Integer:
        return logReply(DerazReply::integer(integer));
    case DerazReply::Kind::Nil:
        return logReply(DerazReply::nil());
    case DerazReply::Kind::NoReply:
        return logReply(DerazReply());
    }
    return QString();
}

namespace {

// An element as a reply of its own (a list without its elements).
DerazReply replyOf(const DerazReplyElement &e)
{
    switch (e.kind) {
    case DerazReply::Kind::String:
        return DerazReply::string(e.text.toByteArray());
    case DerazReply::Kind::Status:
        return DerazReply::status(e.text.toByteArray());
    case DerazReply::Kind::Error:
        return DerazReply::error(e.text.toByteArray());
    case DerazReply::Kind::Integer:
        return DerazReply::integer(e.integer);
    case DerazReply::Kind::Nil:
        return DerazReply::nil();
    case DerazReply::Kind::Array:
        return DerazReply::array({});
    case DerazReply::Kind::NoReply:
        break;
    }
    return DerazReply();
}

} // namespace

void KeptElement::keepFirst(const DerazReplyElement &element)
{
    if (m_index >= 0)
        return;
    m_index = element.top;
    m_answer = replyOf(element);
}

void KeptElement::keepIfElementOfKept(const DerazReplyElement &element)
{
    if (m_index >= 0 && element.depth == 2 && element.top == m_index)
        m_elements.append(replyOf(element));
}

DerazReply KeptElement::reply() const
{
    return m_answer.kind() == DerazReply::Kind::Array ? DerazReply::array(m_elements) : m_answer;
}

void ExecReplyLog::element(qsizetype, const DerazReplyElement &element)
{
    if (m_cut || m_hidden)
        return;
    if (element.index > 0)
        m_text += QStringLiteral(", ");
    switch (element.kind) {
    case DerazReply::Kind::Array:
        m_text += QLatin1Char('[');
        // Its elements follow; an empty array ends here.
        if (element.integer > 0) {
            m_open.append(element.integer);
            m_cut = m_text.size() > kLogLimit;
            return;
        }
        m_text += QLatin1Char(']');
        break;
    case DerazReply::Kind::Nil:
        m_text += QStringLiteral("(nil)");
        break;
    case DerazReply::Kind::Integer:
        m_text += QStringLiteral("(integer) %1").arg(element.integer);
        break;
    case DerazReply::Kind::Error:
        m_text += QStringLiteral("(error) ");
        appendLogBytes(m_text, element.text);
        break;
    default:
        appendLogBytes(m_text, element.text);
        break;
    }
    // The element may be the last of the arrays it is in.
    while (!m_open.isEmpty() && --m_open.last() == 0) {
        m_open.removeLast();
        m_text += QLatin1Char(']');
    }
    m_cut = m_text.size() > kLogLimit;
}

QString ExecReplyLog::text(qsizetype results) const
{
    if (m_hidden)
        return QStringLiteral("%1 results").arg(results);
    return Bastwick::logText(m_cut ? m_text : m_text + QLatin1Char(']'));
}

QString unexpectedReplyText(const HiredisClient &client, QByteArrayView command, const DerazReply &reply)
{
    return unexpectedReplyText(client, command, logReply(reply));
}

QString unexpectedReplyText(const HiredisClient &client, QByteArrayView command, const QString &answered)
{
    return client.atServer(QStringLiteral("unexpected reply to %1: %2")
                               .arg(QString::fromLatin1(command.toByteArray()), answered));
}

bool opensTransaction(const DerazRawReply &multi)
{
    return multi.kind() == DerazReply::Kind::Status && multi.text() == "OK";
}

QString multiRefusalText(const DerazRawReply &multi)
{
    if (multi.isError())
        return QStringLiteral("MULTI was refused (%1)").arg(refusalText(multi.text()));
    return QStringLiteral("unexpected reply to MULTI: %1").arg(logReply(multi.toReply()));
}

WriteOutcome multiRefusedOutcome(const HiredisClient &client, const QString &refusal)
{
    return WriteOutcome::refused(client.atServer(refusal + QStringLiteral("; nothing was written.")));
}

QString ranOutsideText(const QString &command, const DerazReply &answer)
{
    return QStringLiteral("%1 answered %2 in place of QUEUED: it ran outside its transaction")
        .arg(command, logReply(answer));
}

void TransactionQueueing::noteUnqueued(qsizetype command, const DerazRawReply &answer)
{
    if (answer.isError()) {
        ++refused;
        if (refusedCommand < 0) {
            refusedCommand = command;
            refusal = answer.text().toByteArray();
        }
        return;
    }
    ++ran;
    if (ranCommand < 0) {
        ranCommand = command;
        ranAnswer = answer.toReply();
    }
}

namespace {

// Whether an answer of that kind and text is the one a write command gives once it ran.
bool givesWriteAnswer(WriteAnswer answer, DerazReply::Kind kind, QByteArrayView text)
{
    return answer == WriteAnswer::Number ? kind == DerazReply::Kind::Integer
                                         : kind == DerazReply::Kind::Status && text == "OK";
}

// The outcome of a write whose command went out and answered reply, which that command
// cannot give: it tells nothing of how the command ended. Named with the server.
WriteOutcome unknownAfter(const HiredisClient &client, QByteArrayView command, const DerazReply &reply)
{
    return WriteOutcome::outcomeUnknown(unexpectedReplyText(client, command, reply) + QStringLiteral(". ") +
                                        HiredisClient::outcomeUnknownText());
}

} // namespace

WriteOutcome judgeWriteReply(const HiredisClient &client, QByteArrayView command, const DerazReply &reply,
                             const std::function<WriteOutcome(qint64)> &ofNumber)
{
    if (reply.isNoReply())
        return WriteOutcome::noReply(reply.errorText(), reply.outcomeUnknown());
    if (reply.isError())
        return WriteOutcome::refused(refusalText(reply.text()));
    if (givesWriteAnswer(ofNumber ? WriteAnswer::Number : WriteAnswer::Ok, reply.kind(), reply.text()))
        return ofNumber ? ofNumber(reply.integer()) : WriteOutcome::written();
    return unknownAfter(client, command, reply);
}

std::optional<WriteAnswer> writeAnswerOf(QByteArrayView name)
{
    static constexpr QByteArrayView ok[] = {"SET", "SETEX", "HMSET", "LSET"};
    static constexpr QByteArrayView number[] = {"DEL",     "RPUSH",  "SADD",   "ZADD", "HSET",
                                                "HDEL",    "ZREM",   "SREM",   "LREM", "SETNX",
                                                "LINSERT", "EXPIRE", "PERSIST"};
    const auto named = [name](QByteArrayView known) { return name.compare(known, Qt::CaseInsensitive) == 0; };
    if (std::any_of(std::begin(ok), std::end(ok), named))
        return WriteAnswer::Ok;
    if (std::any_of(std::begin(number), std::end(number), named))
        return WriteAnswer::Number;
    return std::nullopt;
}

namespace {

// Why EXEC's answer holds no result for each command of a transaction: it answered
// another number of results than commands were queued, or something that is no list (as a
// log line shows it).
QString resultCountText(qsizetype answered, qsizetype queued)
{
    return QStringLiteral("unexpected reply: EXEC answered %1 results for %2 commands")
        .arg(answered)
        .arg(queued);
}

QString noResultsText(const QString &answered)
{
    return QStringLiteral("unexpected reply: EXEC answered %1, not a list of results").arg(answered);
}

// Whether a command refused while queuing is what a transaction tells in place of what
// EXEC answered (a list whose results cannot tell which is whose, an error that stands
// for the refusal, nil: the transaction discarded): so for every answer but one that
// holds nothing. The one rule of reads and writes.
bool queueRefusalIsTold(const TransactionQueueing &queueing, ExecAnswer answer)
{
    return queueing.refusedCommand >= 0 && answer != ExecAnswer::NoResults;
}

// The error of EXEC's answer to a transaction that reads count commands, none when it
// carries their results (ExecAnswer::Results). A refusal is told by its reason, as every
// error reply is (that of a command refused while queuing in its place); every other kind
// is no answer to the read, told with the server's name. A command refused while queuing
// is told also when EXEC answered nil, or a list all the same (a server that does not
// discard such a transaction: its results cannot tell which is whose). A transaction that
// was not run as one (MULTI opened none, a command ran at once) fails whatever EXEC
// answered.
std::optional<Bastwick::Error> readExecError(const HiredisClient &client, const DerazRawReply &exec,
                                             qsizetype count, const TransactionQueueing &queueing)
{
    // A refused read names the server, as its other failures do.
    if (queueing.multiRefused)
        return derazError(kDerazFailedCode, client.atServer(*queueing.multiRefused));
    if (queueing.ranCommand >= 0)
        return derazError(
            kDerazFailedCode,
            client.atServer(ranOutsideText(
                QStringLiteral("command %1 of the read").arg(queueing.ranCommand + 1), queueing.ranAnswer)));
    const ExecAnswer answer = classifyExecAnswer(exec, count);
    if (queueRefusalIsTold(queueing, answer))
        return derazError(kDerazFailedCode, client.atServer(queueing.reason()));
    switch (answer) {
    case ExecAnswer::Results:
        return std::nullopt;
    case ExecAnswer::Refused:
        return derazError(kDerazFailedCode, client.atServer(refusalText(exec.text())));
    case ExecAnswer::ResultCountMismatch:
        return derazError(kDerazFailedCode, client.atServer(resultCountText(exec.size(), count)));
    case ExecAnswer::Nil:
    case ExecAnswer::NoResults:
        return derazError(kDerazFailedCode, client.atServer(noResultsText(logReply(exec.toReply()))));
    }
    // Every kind is decided above; the build fails when a new one is not.
    Q_UNREACHABLE();
    return std::nullopt;
}

} // namespace

ExecAnswer classifyExecAnswer(const DerazRawReply &exec, qsizetype count)
{
    switch (exec.kind()) {
    case DerazReply::Kind::Array:
        return exec.size() == count ? ExecAnswer::Results : ExecAnswer::ResultCountMismatch;
    case DerazReply::Kind::Error:
        return ExecAnswer::Refused;
    case DerazReply::Kind::Nil:
        return ExecAnswer::Nil;
    case DerazReply::Kind::NoReply:
    case DerazReply::Kind::String:
    case DerazReply::Kind::Status:
    case DerazReply::Kind::Integer:
        return ExecAnswer::NoResults;
    }
    return ExecAnswer::NoResults;
}

// The commands [MULTI, commandAt(0 .. count-1), EXEC], by index.
HiredisClient::CommandAt inTransaction(qsizetype count, const HiredisClient::CommandAt &commandAt)
{
    return [count, &commandAt](qsizetype index) -> DerazArgv {
        if (index == 0)
            return {kMulti};
        if (index == count + 1)
            return {kExec};
        return commandAt(index - 1);
    };
}

// Whether an error reply says the key holds another type than the command reads: the
// answer to a value read of a key whose type changed after its TYPE was read.
bool isWrongType(const DerazRawReply &reply)
{
    return reply.isError() && reply.text().startsWith("WRONGTYPE");
}

namespace {

// The replies of a batch of transactions: which transaction a reply of the batch belongs
// to and its position in it, and the elements of the replies read element by element
// handed to that transaction's results.
class TransactionBatch : public DerazElementReader
{
public:
    explicit TransactionBatch(std::span<TransactionRead> reads)
        : m_reads(reads)
    {
        for (const TransactionRead &read : reads) {
            m_starts.push_back(m_count);
            m_count += read.count + 2;
        }
    }

    qsizetype count() const { return m_count; }
    // The transaction of the reply at index of the batch, and the reply's index in it.
    // Looked up from the last one found: replies and commands come in order.
    std::pair<size_t, qsizetype> at(qsizetype index) const
    {
        size_t &t = m_last;
        while (t > 0 && index < m_starts[t])
            --t;
        while (t + 1 < m_starts.size() && index >= m_starts[t + 1])
            ++t;
        return {t, index - m_starts[t]};
    }

    bool reads(qsizetype reply) const override
    {
        const auto [t, i] = at(reply);
        return m_reads[t].results->reads(i);
    }
    void element(qsizetype reply, const DerazReplyElement &element) override
    {
        const auto [t, i] = at(reply);
        m_reads[t].results->element(i, element);
    }

private:
    std::span<TransactionRead> m_reads;
    std::vector<qsizetype> m_starts;
    qsizetype m_count = 0;
    mutable size_t m_last = 0;
};

} // namespace

// Runs [MULTI, body(0 .. count-1), EXEC], the results of EXEC taken by results as they
// arrive, and calls read when EXEC's reply holds one result for each command and none of
// them is an error. Answers the error of the batch, of EXEC's reply (judged as a
// transaction), or the one read answers.
std::optional<Bastwick::Error> readTransaction(HiredisClient &client, qsizetype count, const BodyWriter &body,
                                               ExecResults &results, const ResultsReader &read,
                                               bool wrongTypeIsResult)
{
    TransactionRead transaction{count, body, &results, read, wrongTypeIsResult, std::nullopt};
    return readTransaction(client, transaction);
}

std::optional<Bastwick::Error> readTransaction(HiredisClient &client, TransactionRead &read)
{
    if (auto failed = readTransactions(client, std::span(&read, 1)))
        return failed;
    return read.outcome;
}

namespace {

// The commands and the replies of a batch of transactions: write() makes its commands,
// visit() takes each reply, giving each transaction its outcome once its EXEC came.
class TransactionsRun
{
public:
    explicit TransactionsRun(std::span<TransactionRead> reads)
        : m_reads(reads)
        , m_batch(reads)
        , m_queueings(reads.size())
    {
    }

    qsizetype count() const { return m_batch.count(); }
    // A transaction alone takes its results itself: its replies are the batch's.
    DerazElementReader *elements()
    {
        return m_reads.size() == 1 ? static_cast<DerazElementReader *>(m_reads[0].results) : &m_batch;
    }

    bool write(qsizetype index, std::string &bytes) const
    {
        static const QByteArrayView multi[] = {"MULTI"};
        static const QByteArrayView exec[] = {"EXEC"};
        const auto [t, i] = m_batch.at(index);
        const TransactionRead &transaction = m_reads[t];
        if (i == 0)
            RespWriter::appendCommand(bytes, multi);
        else if (i == transaction.count + 1)
            RespWriter::appendCommand(bytes, exec);
        else
            transaction.body(i - 1, bytes);
        return true;
    }

    void visit(const HiredisClient &client, qsizetype index, const DerazRawReply &reply)
    {
        const auto [t, i] = m_batch.at(index);
        TransactionRead &transaction = m_reads[t];
        TransactionQueueing &queueing = m_queueings[t];
        const qsizetype last = transaction.count + 1;
        queueing.note(i, last, reply);
        if (i != last)
            return;
        std::optional<Bastwick::Error> &outcome = transaction.outcome;
        outcome = readExecError(client, reply, transaction.count, queueing);
        if (outcome)
            return;
        if (const auto refused = transaction.results->firstRefusal(transaction.wrongTypeIsResult))
            outcome = derazError(kDerazFailedCode, client.atServer(*refused));
        else
            outcome = transaction.read(client);
    }

private:
    std::span<TransactionRead> m_reads;
    TransactionBatch m_batch;
    std::vector<TransactionQueueing> m_queueings;
};

// The error of a batch that failed on the way (the no reply it left), none when it was
// done.
std::optional<Bastwick::Error> errorOf(const HiredisClient::BatchResult &batch)
{
    if (batch.done)
        return std::nullopt;
    return derazReplyError(batch.noReply());
}

} // namespace

std::optional<Bastwick::Error> readTransactions(HiredisClient &client, std::span<TransactionRead> reads)
{
    TransactionsRun run(reads);
    return errorOf(client.batch(
        HiredisClient::BatchPlan::writtenBy(
            run.count(), [&](qsizetype index, std::string &bytes) { return run.write(index, bytes); },
            [&](qsizetype index, const DerazRawReply &reply) { run.visit(client, index, reply); })
            .readingSummaries(-1, run.elements())));
}

struct TransactionsAhead::Private
{
    explicit Private(std::span<TransactionRead> reads)
        : run(reads)
    {
    }
    TransactionsRun run;
};

TransactionsAhead::TransactionsAhead(std::span<TransactionRead> reads)
    : d(std::make_unique<Private>(reads))
{
}

TransactionsAhead::~TransactionsAhead() = default;

std::optional<Bastwick::Error> TransactionsAhead::send(HiredisClient &client)
{
    TransactionsRun &run = d->run;
    return errorOf(client.sendAhead(
        run.count(), [&run](qsizetype index, std::string &bytes) { return run.write(index, bytes); }));
}

std::optional<Bastwick::Error> TransactionsAhead::receive(HiredisClient &client)
{
    TransactionsRun &run = d->run;
    return errorOf(client.receiveAhead(
        [&run, &client](qsizetype index, const DerazRawReply &reply) { run.visit(client, index, reply); }, -1,
        run.elements()));
}

QString troubleCommandName(QByteArrayView name)
{
    return Bastwick::logText(name.toByteArray().toUpper(), 40);
}

namespace {

// "Line 2 (APPEND) ran at once, outside the transaction (it answered (integer) 1); 1 more
// line did too; the transaction was not run, so the other command was not applied.", or
// "...; whether the other 2 commands were applied is unknown." where EXEC may have run
// them.
QString ranAtOnceText(const TransactionTrouble &trouble, const QString &subject, const QString &noun)
{
    const QLocale locale;
    QString text = QStringLiteral("%1 ran at once, outside the transaction (it answered %2)")
                       .arg(subject, trouble.reason);
    if (const qsizetype more = trouble.ranAtOnce - 1; more > 0)
        text += QStringLiteral("; %1 more %2 did too")
                    .arg(locale.toString(qint64(more)), more == 1 ? noun : noun + QLatin1Char('s'));
    const qsizetype others = trouble.count - trouble.ranAtOnce;
    if (others <= 0)
        return text + QLatin1Char('.');
    const QString theOthers =
        others == 1 ? QStringLiteral("the other command")
                    : QStringLiteral("the other %1 commands").arg(locale.toString(qint64(others)));
    const QString verb = others == 1 ? QStringLiteral("was") : QStringLiteral("were");
    if (trouble.othersMayHaveRun)
        return text + QStringLiteral("; whether %1 %2 applied is unknown.").arg(theOthers, verb);
    return text + QStringLiteral("; the transaction was not run, so %1 %2 not applied.").arg(theOthers, verb);
}

} // namespace

// "Line 2 failed (reason); 1 more line failed; the other 2 commands were applied." or
// "Line 2 was refused (reason); nothing was applied.", with subject naming the command
// and noun what the others are counted as ("line", "command"). Refused commands that the
// server ran the others of all the same: "Line 2 was refused (reason); the server ran the
// transaction all the same: the other 2 commands may have been applied."
QString troubleText(const TransactionTrouble &trouble, const QString &subject, const QString &noun)
{
    const QLocale locale;
    if (trouble.ranAtOnce > 0)
        return ranAtOnceText(trouble, subject, noun);
    if (trouble.refused && !trouble.othersMayHaveRun)
        return QStringLiteral("%1 was refused (%2); nothing was applied.").arg(subject, trouble.reason);
    const QString failed = trouble.refused ? QStringLiteral("was refused") : QStringLiteral("failed");
    QString text = QStringLiteral("%1 %2 (%3)").arg(subject, failed, trouble.reason);
    if (const qsizetype more = trouble.failures - 1; more > 0) {
        const QString verb = !trouble.refused ? failed
                             : more == 1      ? QStringLiteral("was refused")
                                              : QStringLiteral("were refused");
        text += QStringLiteral("; %1 more %2 %3")
                    .arg(locale.toString(qint64(more)), more == 1 ? noun : noun + QLatin1Char('s'), verb);
    }
    const qsizetype applied = trouble.count - trouble.failures;
    if (applied <= 0)
        text += QStringLiteral("; nothing was applied.");
    else if (trouble.refused)
        text += QStringLiteral("; the server ran the transaction all the same: ") +
                (applied == 1 ? QStringLiteral("the other command may have been applied.")
                              : QStringLiteral("the other %1 commands may have been applied.")
                                    .arg(locale.toString(qint64(applied))));
    else if (applied == 1)
        text += QStringLiteral("; the other command was applied.");
    else
        text += QStringLiteral("; the other %1 commands were applied.").arg(locale.toString(qint64(applied)));
    return text;
}

namespace {

// The results of a transaction's EXEC reply as they arrive, each that is no error judged by
// what its command can answer (writeAnswerOf, BatchRules::commandName): the first that is
// none is kept, with its command's name. Handed on to the log's reader too, if any.
class ExecWriteAnswers : public ExecElementReader
{
public:
    ExecWriteAnswers(qsizetype count, const BatchRules &rules, ExecReplyLog *execLog)
        : ExecElementReader(count)
        , m_count(count)
        , m_name(rules.commandName)
        , m_execLog(execLog)
    {
    }

    // Whether the results are read element by element at all.
    bool needed() const { return m_execLog || m_name; }
    // Whether a result was no answer of its command.
    bool foundUnexpected() const { return m_unexpected.index() >= 0; }

    void element(qsizetype reply, const DerazReplyElement &element) override
    {
        if (m_execLog)
            m_execLog->element(reply, element);
        if (!m_name)
            return;
        m_unexpected.keepIfElementOfKept(element);
        if (element.depth != 1 || element.index >= m_count || m_unexpected.index() >= 0 ||
            element.kind == DerazReply::Kind::Error)
            return;
        // Commands of one name come in runs (a removal is DEL after DEL): the answer of the
        // last name is looked up again only when the name changes.
        const QByteArrayView name = m_name(element.index);
        if (!m_lookedUp || name != m_lastName) {
            m_lookedUp = true;
            m_lastName = name;
            m_lastAnswer = writeAnswerOf(name);
        }
        if (!m_lastAnswer || givesWriteAnswer(*m_lastAnswer, element.kind, element.text))
            return;
        m_unexpected.keepFirst(element);
        m_unexpectedCommand = name.toByteArray().toUpper();
    }

    // The outcome once a result was no answer of its command (foundUnexpected): of
    // unknown outcome, naming the server, the first such command and what it answered.
    WriteOutcome unexpected(const HiredisClient &client) const
    {
        return unknownAfter(client, m_unexpectedCommand, m_unexpected.reply());
    }

private:
    const qsizetype m_count;
    const std::function<QByteArrayView(qsizetype)> &m_name;
    ExecReplyLog *const m_execLog;
    KeptElement m_unexpected;
    QByteArray m_unexpectedCommand;
    // The last name looked up, and what it answers.
    bool m_lookedUp = false;
    QByteArrayView m_lastName;
    std::optional<WriteAnswer> m_lastAnswer;
};

// The judge of a transaction [MULTI, count commands, EXEC] from the replies of its batch,
// in three steps: MULTI's answer and the acknowledgements of the queued commands noted as
// they come (TransactionQueueing: a MULTI that opened nothing, a refusal, a command that
// ran at once), EXEC's reply judged once it comes (read as a summary: its results are
// counted, only the first error is kept, and each other result is judged by its command
// when the rules name them), and the outcome made from what was found.
class TransactionJudge
{
public:
    TransactionJudge(qsizetype count, const BatchRules &rules, ExecReplyLog *execLog)
        : m_count(count)
        , m_rules(rules)
        , m_execLog(execLog)
        , m_answers(count, rules, execLog)
    {
        m_trouble.count = count;
    }

    // The index of EXEC's reply in the batch.
    qsizetype exec() const { return m_count + 1; }
    // What takes the results of EXEC's reply as they arrive, if anything does.
    DerazElementReader *elements() { return m_answers.needed() ? &m_answers : nullptr; }
    // Whether MULTI opened no transaction: then nothing after it is to be sent.
    bool multiRefused() const { return m_queueing.multiRefused.has_value(); }

    void take(qsizetype index, const DerazRawReply &reply)
    {
        if (index == exec()) {
            judgeExec(reply);
            return;
        }
        m_queueing.note(index, exec(), reply);
        if (index == 0 && multiRefused())
            m_status = logReply(reply.toReply());
    }

    // What the transaction came to once its batch ended: answered whole, ended after a
    // MULTI that opened nothing, or failed on the way (its result says why). Commands that
    // ran at once, outside the transaction, are told whatever else happened.
    CheckedBatch result(const HiredisClient &client, const HiredisClient::BatchResult &sent) const
    {
        if (m_queueing.ranCommand >= 0)
            return {ranOutside(sent), ranTrouble(sent), m_integerSum};
        if (!sent.done)
            return {WriteOutcome::noReply(sent.error, sent.outcomeUnknown), TransactionTrouble(),
                    m_integerSum};
        if (sent.heldBack)
            return {multiRefusedOutcome(client, m_queueing.multiRefused.value_or(QString())),
                    TransactionTrouble(), 0};
        return {makeOutcome(client), m_trouble, m_integerSum};
    }
    // EXEC's reply (or MULTI's, when it opened nothing) as the log line shows it.
    const QString &status() const { return m_status; }

private:
    // Every way a transaction ends once EXEC answered, each told once.
    enum class End { Applied, Troubled, Discarded, Refused, CountMismatch, NoResults, UnexpectedResult };

    void judgeExec(const DerazRawReply &exec)
    {
        const ExecAnswer answer = classifyExecAnswer(exec, m_count);
        const bool ran = answer == ExecAnswer::Results || answer == ExecAnswer::ResultCountMismatch;
        m_status = ran ? resultsStatus(exec) : logReply(exec.toReply());
        // Only an error or nil says that EXEC ran none of the queued commands.
        m_execMayHaveRun = ran || answer == ExecAnswer::NoResults;
        if (ran)
            m_integerSum = exec.integerSum();
        // A command refused while queuing is told in place of what EXEC answered; only an
        // answer that holds nothing leaves it unknown whether the others ran.
        if (queueRefusalIsTold(m_queueing, answer)) {
            tellQueueRefusal(ran);
            return;
        }
        switch (answer) {
        case ExecAnswer::Results:
            judgeResults(exec);
            return;
        case ExecAnswer::ResultCountMismatch:
            m_answered = exec.size();
            m_end = End::CountMismatch;
            return;
        case ExecAnswer::Refused:
            m_end = End::Refused;
            m_refusal = refusalText(exec.text());
            return;
        case ExecAnswer::Nil:
            // Discarded because a watched key changed; where nothing was watched, no
            // answer to EXEC.
            m_end = m_rules.changedReason.isEmpty() ? End::NoResults : End::Discarded;
            return;
        case ExecAnswer::NoResults:
            // Only a list can carry the results, so whether the commands ran is unknown.
            m_end = End::NoResults;
            return;
        }
    }

    // The first command refused while queuing, and how many were, as the trouble. With ran,
    // EXEC answered a list all the same (a server that does not discard a transaction once
    // it refused one of its commands): the commands it did queue may have been applied, and
    // the results cannot tell which is whose, so the refusal is told whatever they say.
    void tellQueueRefusal(bool ran)
    {
        m_trouble.command = m_queueing.refusedCommand;
        m_trouble.reason = m_queueing.reason();
        m_trouble.refused = true;
        m_trouble.othersMayHaveRun = ran;
        // Counted only where the others may have run: a discarded transaction applied none.
        m_trouble.failures = ran ? m_queueing.refused : 0;
        m_end = End::Troubled;
    }

    QString resultsStatus(const DerazRawReply &exec) const
    {
        return m_execLog ? m_execLog->text(exec.size()) : QStringLiteral("%1 results").arg(exec.size());
    }

    // EXEC answered the results: one per command, of which the first that failed is kept.
    void judgeResults(const DerazRawReply &exec)
    {
        // A result that is no answer of its command: what that command did is unknown,
        // whatever the others say.
        if (m_answers.foundUnexpected()) {
            m_end = End::UnexpectedResult;
            return;
        }
        if (m_rules.check != DerazReplyCheck::Transaction)
            return;
        if (const qsizetype failed = exec.firstErrorElement(); failed >= 0) {
            m_trouble.command = failed;
            // An error of no text is a refusal all the same, told in words.
            m_trouble.reason = refusalText(exec.at(failed).text());
            m_trouble.failures = exec.errorElements();
            m_end = End::Troubled;
        }
    }

    // The commands that ran at once, outside the transaction, as the trouble: the
    // transaction itself may have run the others unless EXEC answered an error or nil.
    TransactionTrouble ranTrouble(const HiredisClient::BatchResult &sent) const
    {
        TransactionTrouble trouble;
        trouble.command = m_queueing.ranCommand;
        trouble.reason = logReply(m_queueing.ranAnswer);
        trouble.count = m_count;
        trouble.ranAtOnce = m_queueing.ran;
        trouble.othersMayHaveRun = !sent.done || m_execMayHaveRun;
        return trouble;
    }

    // What the user is told of the trouble: as the rules describe it, else by its place.
    QString described(const TransactionTrouble &trouble) const
    {
        if (m_rules.describe)
            return m_rules.describe(trouble);
        return troubleText(trouble, QStringLiteral("Command %1").arg(trouble.command + 1),
                           QStringLiteral("command"));
    }

    // Commands ran outside the transaction: applied in part when EXEC ran none of the
    // others, else of unknown outcome (a batch that failed on the way says why first).
    WriteOutcome ranOutside(const HiredisClient::BatchResult &sent) const
    {
        const TransactionTrouble trouble = ranTrouble(sent);
        const QString told = described(trouble);
        const QString reason = sent.done ? told : HiredisClient::followedBy(sent.error, told);
        return trouble.othersMayHaveRun ? WriteOutcome::outcomeUnknown(reason)
                                        : WriteOutcome::appliedInPart(reason);
    }

    WriteOutcome makeOutcome(const HiredisClient &client) const
    {
        switch (m_end) {
        case End::Applied:
            return WriteOutcome::written();
        case End::Troubled: {
            const QString reason = m_rules.describe ? m_rules.describe(m_trouble) : m_trouble.reason;
            const bool others = m_trouble.failures < m_trouble.count;
            // The commands queued beside a refused one ran: how they ended is unknown.
            if (m_trouble.othersMayHaveRun && others)
                return WriteOutcome::outcomeUnknown(reason);
            // A transaction is not rolled back: commands that did not fail were applied.
            const bool partly = !m_trouble.refused && others;
            return partly ? WriteOutcome::appliedInPart(reason) : WriteOutcome::refused(reason);
        }
        case End::Discarded:
            return WriteOutcome::changedByAnotherClient(m_rules.changedReason);
        case End::Refused:
            return WriteOutcome::refused(m_refusal);
        case End::CountMismatch:
            // EXEC ran the transaction: its commands ran, and an answer of another length
            // cannot tell how each of them ended.
            return WriteOutcome::outcomeUnknown(client.atServer(resultCountText(m_answered, m_count) +
                                                                QStringLiteral(". ") +
                                                                HiredisClient::outcomeUnknownText()));
        case End::NoResults:
            // An answer that holds no results cannot tell whether the commands ran.
            return WriteOutcome::outcomeUnknown(client.atServer(
                noResultsText(m_status) + QStringLiteral(". ") + HiredisClient::outcomeUnknownText()));
        case End::UnexpectedResult:
            return m_answers.unexpected(client);
        }
        // Every end is decided above; the build fails when a new one is not.
        Q_UNREACHABLE();
        return WriteOutcome::written();
    }

    const qsizetype m_count;
    const BatchRules &m_rules;
    ExecReplyLog *const m_execLog;
    ExecWriteAnswers m_answers;
    End m_end = End::Applied;
    TransactionQueueing m_queueing;
    TransactionTrouble m_trouble;
    // Whether EXEC may have run the queued commands (it answered neither an error nor nil).
    bool m_execMayHaveRun = false;
    // EXEC's own refusal (End::Refused).
    QString m_refusal;
    QString m_status;
    // How many results EXEC answered (End::CountMismatch).
    qsizetype m_answered = 0;
    qint64 m_integerSum = 0;
};

// The elements of a transaction's replies, read for reader by the replies' indexes in the
// transaction, from a batch that starts at the transaction's command first.
class ShiftedElements : public DerazElementReader
{
public:
    ShiftedElements(DerazElementReader *reader, qsizetype first)
        : m_reader(reader)
        , m_first(first)
    {
    }
    bool reads(qsizetype reply) const override { return m_reader->reads(reply + m_first); }
    void element(qsizetype reply, const DerazReplyElement &element) override
    {
        m_reader->element(reply + m_first, element);
    }

private:
    DerazElementReader *const m_reader;
    const qsizetype m_first;
};

} // namespace

// Runs [MULTI, commandAt(0 .. count-1), EXEC], made and read one chunk at a time, and
// judges EXEC's reply as a summary (TransactionJudge), so a transaction of a million
// commands never holds a million commands, replies or results at once. MULTI goes out
// alone: the rest follows once it answered +OK, so that nothing of the transaction runs
// outside it; or, where MULTI already went out and answered +OK (rules.multiOpened, the
// last command of a watched save's first batch), the rest at once. Logs the outcome under
// the operation's name.
//
// send sends the batch of the transaction's commands through client as its
// TransactionSending says, and answers how it ended (failed, of unknown outcome when its EXEC had gone out;
// held back after MULTI).
CheckedBatch runCheckedBatch(const HiredisClient &client, qsizetype count, const BatchSender &send,
                             const BatchRules &rules)
{
    // EXEC's results are described only for a log line that is written.
    ExecReplyLog *const execLog =
        Bastwick::logCategory(KESTRUNE_LOG_CATEGORY).isEnabled(QtDebugMsg) ? rules.execLog : nullptr;
    TransactionJudge judge(count, rules, execLog);
    // Where MULTI went out before and answered +OK, the batch starts after it: its replies
    // are the judge's from index 1 on, and the judge, which notes nothing of a MULTI that
    // opened the transaction, has taken MULTI's.
    const qsizetype first = rules.multiOpened ? 1 : 0;
    ShiftedElements shifted(judge.elements(), first);
    const HiredisClient::BatchResult sent =
        send({.visit = [&judge, first](qsizetype index,
                                       const DerazRawReply &reply) { judge.take(index + first, reply); },
              .summarized = judge.exec() - first,
              .elements = first > 0 && judge.elements() ? &shifted : judge.elements(),
              .sendRest = [&judge] { return !judge.multiRefused(); },
              .first = first});
    CheckedBatch result = judge.result(client, sent);
    XXXLog(QStringLiteral("%1 status %2 ")
               .arg(rules.operation, Bastwick::logText(sent.done ? judge.status() : sent.error)));
    return result;
}

// runCheckedBatch over the commands made by commandAt; a refused or failed command is
// named by its place and name, and the reason says whether the others were applied.
CheckedBatch runCheckedTransaction(HiredisClient &client, qsizetype count,
                                   const HiredisClient::CommandAt &commandAt, BatchRules rules)
{
    const HiredisClient::CommandAt commands = inTransaction(count, commandAt);
    if (!rules.describe)
        rules.describe = [&commandAt, count](const TransactionTrouble &trouble) {
            const DerazArgv argv = commandAt(trouble.command);
            const QString name = argv.isEmpty() ? QString() : troubleCommandName(argv.constFirst());
            const QLocale locale;
            const QString subject =
                QStringLiteral("Command %1 of %2 (%3)")
                    .arg(locale.toString(qint64(trouble.command + 1)), locale.toString(qint64(count)), name);
            return troubleText(trouble, subject, QStringLiteral("command"));
        };
    return runCheckedBatch(
        client, count,
        [&](const TransactionSending &sending) {
            const qsizetype first = sending.first;
            const HiredisClient::CommandAt fromFirst = [&commands, first](qsizetype index) {
                return commands(index + first);
            };
            return client.batch(sending.planned(HiredisClient::BatchPlan::madeBy(
                count + 2 - first, first > 0 ? fromFirst : commands, sending.visit)));
        },
        rules);
}

} // namespace Kestrune
