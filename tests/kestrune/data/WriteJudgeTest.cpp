// How a write is judged from its replies, without a server: a transaction from the
// replies of its batch (the bytes a server sends, read as the client reads them), and a
// write left without its replies; and how a read of transactions whose batch failed ends.

#include <kestrune/data/deraz/DerazRawReply.h>
#include <kestrune/data/deraz/DerazTransactions.h>
#include <kestrune/data/deraz/HiredisClient.h>
#include <kestrune/data/deraz/RespWriter.h>
#include <kestrune/data/deraz/WriteOutcome.h>

#include <gtest/gtest.h>

#include <hiredis/hiredis.h>

#include <functional>
#include <memory>

namespace {

using namespace Kestrune;
using Kind = WriteOutcome::Kind;
using ReaderPtr = std::unique_ptr<redisReader, decltype(&redisReaderFree)>;

// The replies of a batch [MULTI, commands..., EXEC] as a server sends them, each read as
// the client reads it (the one to summarize as a summary) and handed to the visitor in
// order; or, when answered is false, a batch that failed on the way with ioError (of
// unknown outcome when writeSent: a command that may write had gone out).
struct Served
{
    QList<QByteArray> replies;
    bool answered = true;
    QString ioError = {};
    bool writeSent = false;
};

// One whole reply as the client reads it, whole or as a summary, handed to use.
void readReply(const QByteArray &bytes, bool summary, const std::function<void(const DerazRawReply &)> &use)
{
    void *functions = summary ? DerazRawReply::summaryReaderFunctions() : DerazRawReply::readerFunctions();
    ReaderPtr reader(redisReaderCreateWithFunctions(static_cast<redisReplyObjectFunctions *>(functions)),
                     &redisReaderFree);
    ASSERT_EQ(redisReaderFeed(reader.get(), bytes.constData(), size_t(bytes.size())), REDIS_OK);
    void *object = nullptr;
    ASSERT_EQ(redisReaderGetReply(reader.get(), &object), REDIS_OK);
    ASSERT_NE(object, nullptr) << "the reply is whole";
    use(DerazRawReply::ofReaderObject(object));
    DerazRawReply::release(object);
}

// Serves the replies as the client's batch takes them: MULTI's first, the others only
// when the sending lets them go (as after a MULTI that answered +OK). Where the sending
// starts after MULTI (it went out before), the replies are those of the batch it sends.
BatchSender serving(const Served &served)
{
    return [&served](const TransactionSending &sending) -> HiredisClient::BatchResult {
        if (!served.answered)
            return {false, served.ioError, served.writeSent};
        for (qsizetype i = 0; i < served.replies.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "reply " << i);
            if (sending.first == 0 && i == 1 && !sending.sendRest())
                return {.done = true, .error = {}, .outcomeUnknown = false, .heldBack = true};
            readReply(served.replies.at(i), i == sending.summarized,
                      [&](const DerazRawReply &reply) { sending.visit(i, reply); });
        }
        return {};
    };
}

const QByteArray kOK = "+OK\r\n";
const QByteArray kQueued = "+QUEUED\r\n";

// What EXEC answered a transaction of two commands is one kind of answer, read whole or as
// the summary the judges of reads and writes read: only a list of two results carries them;
// a list of another length, an error (whatever its words, none included), nil, and
// anything else are each a kind of their own.
TEST(ExecAnswer, EveryAnswerToExecIsOneKind)
{
    const struct
    {
        const char *name;
        QByteArray reply;
        ExecAnswer kind;
    } cases[] = {
        {"two results", "*2\r\n+OK\r\n-ERR failed\r\n", ExecAnswer::Results},
        {"no result", "*0\r\n", ExecAnswer::ResultCountMismatch},
        {"one result", "*1\r\n:1\r\n", ExecAnswer::ResultCountMismatch},
        {"three results", "*3\r\n:1\r\n:1\r\n:1\r\n", ExecAnswer::ResultCountMismatch},
        {"an error", "-EXECABORT Transaction discarded\r\n", ExecAnswer::Refused},
        {"an error that reads OK", "-OK\r\n", ExecAnswer::Refused},
        {"an error of no text", "-\r\n", ExecAnswer::Refused},
        {"nil of a list", "*-1\r\n", ExecAnswer::Nil},
        {"nil of a text", "$-1\r\n", ExecAnswer::Nil},
        {"OK", kOK, ExecAnswer::NoResults},
        {"a number", ":2\r\n", ExecAnswer::NoResults},
        {"a text", "$2\r\nOK\r\n", ExecAnswer::NoResults},
    };
    for (const auto &c : cases) {
        for (const bool summary : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (summary ? ", read as a summary" : ", read whole"));
            readReply(c.reply, summary,
                      [&](const DerazRawReply &reply) { EXPECT_EQ(classifyExecAnswer(reply, 2), c.kind); });
        }
    }
}

// Every way a transaction of two commands ends, one row each: the outcome's kind and
// reason, and the command found refused or failed (what the reason is made from).
TEST(CheckedBatch, EveryWayATransactionEndsIsJudgedFromItsReplies)
{
    const QByteArray wrongArguments = "ERR wrong number of arguments for 'set' command";
    const QByteArray aborted = "-EXECABORT Transaction discarded because of previous errors.\r\n";
    HiredisClient client;
    const QString countMismatch =
        client.atServer(QStringLiteral("unexpected reply: EXEC answered 1 results for 2 "
                                       "commands. ") +
                        HiredisClient::outcomeUnknownText());
    // Only an array carries the results: any other answer (nil included, where nothing
    // was watched) leaves the transaction's outcome unknown.
    const auto noResults = [&client](const char *answered) {
        return client.atServer(QStringLiteral("unexpected reply: EXEC answered %1, not a list of results. ")
                                   .arg(QLatin1StringView(answered)) +
                               HiredisClient::outcomeUnknownText());
    };
    const auto described = [](const TransactionTrouble &trouble) {
        return QStringLiteral("command %1 of %2 %3: %4")
            .arg(trouble.command + 1)
            .arg(trouble.count)
            .arg(trouble.refused ? QStringLiteral("refused") : QStringLiteral("failed"), trouble.reason);
    };
    struct Case
    {
        const char *name;
        Served served;
        BatchRules rules;
        Kind kind;
        QString reason;
        // The command found refused or failed (-1: none), whether it was refused while
        // queuing, and how many failed when EXEC ran them.
        qsizetype command;
        bool refused;
        qsizetype failures;
        qint64 integerSum = 0;
    };
    const QList<Case> cases = {
        {"applied", {{kOK, kQueued, kQueued, "*2\r\n+OK\r\n:3\r\n"}}, {}, Kind::Written, {}, -1, false, 0, 3},
        {"refused while queuing: the refusal's own text, not EXECABORT",
         {{kOK, kQueued, "-" + wrongArguments + "\r\n", aborted}},
         {},
         Kind::Refused,
         QString::fromUtf8(wrongArguments),
         1,
         true,
         0},
        {"refused while queuing, told as the rules describe it",
         {{kOK, "-" + wrongArguments + "\r\n", kQueued, aborted}},
         {.describe = described},
         Kind::Refused,
         "command 1 of 2 refused: " + QString::fromUtf8(wrongArguments),
         0,
         true,
         0},
        {"one failed when run, the other applied",
         {{kOK, kQueued, kQueued, "*2\r\n:1\r\n-ERR not an integer\r\n"}},
         {.describe = described},
         Kind::AppliedInPart,
         QStringLiteral("command 2 of 2 failed: ERR not an integer"),
         1,
         false,
         1,
         1},
        {"every command failed when run",
         {{kOK, kQueued, kQueued, "*2\r\n-ERR first\r\n-ERR second\r\n"}},
         {},
         Kind::Refused,
         QStringLiteral("ERR first"),
         0,
         false,
         2},
        {"failed results are results to a plain check",
         {{kOK, kQueued, kQueued, "*2\r\n-ERR first\r\n:1\r\n"}},
         {.check = DerazReplyCheck::Plain},
         Kind::Written,
         {},
         -1,
         false,
         0,
         1},
        {"discarded: a watched key changed",
         {{kOK, kQueued, kQueued, "*-1\r\n"}},
         {.changedReason = QStringLiteral("The key changed.")},
         Kind::ChangedByAnotherClient,
         QStringLiteral("The key changed."),
         -1,
         false,
         0},
        {"nil where nothing was watched",
         {{kOK, kQueued, kQueued, "*-1\r\n"}},
         {},
         Kind::OutcomeUnknown,
         noResults("(nil)"),
         -1,
         false,
         0},
        {"a bulk nil where nothing was watched",
         {{kOK, kQueued, kQueued, "$-1\r\n"}},
         {},
         Kind::OutcomeUnknown,
         noResults("(nil)"),
         -1,
         false,
         0},
        {"OK", {{kOK, kQueued, kQueued, kOK}}, {}, Kind::OutcomeUnknown, noResults("OK"), -1, false, 0},
        {"OK to a watched transaction",
         {{kOK, kQueued, kQueued, kOK}},
         {.changedReason = QStringLiteral("The key changed.")},
         Kind::OutcomeUnknown,
         noResults("OK"),
         -1,
         false,
         0},
        {"OK to a plain check",
         {{kOK, kQueued, kQueued, kOK}},
         {.check = DerazReplyCheck::Plain},
         Kind::OutcomeUnknown,
         noResults("OK"),
         -1,
         false,
         0},
        {"an integer",
         {{kOK, kQueued, kQueued, ":1\r\n"}},
         {},
         Kind::OutcomeUnknown,
         noResults("(integer) 1"),
         -1,
         false,
         0},
        {"a bulk string OK",
         {{kOK, kQueued, kQueued, "$2\r\nOK\r\n"}},
         {},
         Kind::OutcomeUnknown,
         noResults("OK"),
         -1,
         false,
         0},
        {"a bulk string of other text",
         {{kOK, kQueued, kQueued, "$5\r\nhello\r\n"}},
         {},
         Kind::OutcomeUnknown,
         noResults("hello"),
         -1,
         false,
         0},
        {"an error that reads OK is still a refusal",
         {{kOK, kQueued, kQueued, "-OK\r\n"}},
         {},
         Kind::Refused,
         QStringLiteral("OK"),
         -1,
         false,
         0},
        {"EXEC refused by itself",
         {{kOK, kQueued, kQueued, "-NOPERM no permissions\r\n"}},
         {},
         Kind::Refused,
         QStringLiteral("NOPERM no permissions"),
         -1,
         false,
         0},
        {"another number of results than commands",
         {{kOK, kQueued, kQueued, "*1\r\n:1\r\n"}},
         {},
         Kind::OutcomeUnknown,
         countMismatch,
         -1,
         false,
         0,
         1},
        {"MULTI refused: nothing more is sent or judged",
         {{"-NOPERM no permissions\r\n", kQueued, kQueued, "*2\r\n+OK\r\n:3\r\n"}},
         {},
         Kind::Refused,
         client.atServer(QStringLiteral("MULTI was refused (NOPERM no permissions); nothing was written.")),
         -1,
         false,
         0,
         0},
        {"MULTI answered with no answer of it",
         {{":1\r\n", kQueued, kQueued, "*2\r\n+OK\r\n:3\r\n"}},
         {.changedReason = QStringLiteral("The key changed.")},
         Kind::Refused,
         client.atServer(QStringLiteral("unexpected reply to MULTI: (integer) 1; nothing was written.")),
         -1,
         false,
         0,
         0},
        // MULTI went out before (the last command of a watched save's first batch) and
        // answered +OK: the batch holds only the commands and EXEC, judged as above.
        {"MULTI sent before: applied",
         {{kQueued, kQueued, "*2\r\n+OK\r\n:3\r\n"}},
         {.multiOpened = true},
         Kind::Written,
         {},
         -1,
         false,
         0,
         3},
        {"MULTI sent before: refused while queuing, named by its place",
         {{kQueued, "-" + wrongArguments + "\r\n", aborted}},
         {.describe = described, .multiOpened = true},
         Kind::Refused,
         "command 2 of 2 refused: " + QString::fromUtf8(wrongArguments),
         1,
         true,
         0},
        {"MULTI sent before: discarded for a watched change",
         {{kQueued, kQueued, "*-1\r\n"}},
         {.changedReason = QStringLiteral("The key changed."), .multiOpened = true},
         Kind::ChangedByAnotherClient,
         QStringLiteral("The key changed."),
         -1,
         false,
         0},
        {"MULTI sent before: a command ran at once",
         {{kQueued, kOK, "*1\r\n+OK\r\n"}},
         {.multiOpened = true},
         Kind::OutcomeUnknown,
         QStringLiteral("Command 2 ran at once, outside the transaction (it answered OK); whether the "
                        "other command was applied is unknown."),
         1,
         false,
         0},
        {"a command ran at once, and EXEC ran nothing",
         {{kOK, kOK, kQueued, "-ERR EXEC without MULTI\r\n"}},
         {},
         Kind::AppliedInPart,
         QStringLiteral(
             "Command 1 ran at once, outside the transaction (it answered OK); the transaction was not "
             "run, so the other command was not applied."),
         0,
         false,
         0},
        {"a command ran at once, and EXEC ran the other",
         {{kOK, kQueued, ":1\r\n", "*1\r\n:1\r\n"}},
         {},
         Kind::OutcomeUnknown,
         QStringLiteral(
             "Command 2 ran at once, outside the transaction (it answered (integer) 1); whether the "
             "other command was applied is unknown."),
         1,
         false,
         0,
         1},
        {"every command ran at once, and EXEC answered nil",
         {{kOK, kOK, ":1\r\n", "*-1\r\n"}},
         {.changedReason = QStringLiteral("The key changed.")},
         Kind::AppliedInPart,
         QStringLiteral(
             "Command 1 ran at once, outside the transaction (it answered OK); 1 more command did too."),
         0,
         false,
         0},
        {"refused while queuing, and nil where keys were watched: the refusal, not a change",
         {{kOK, kQueued, "-" + wrongArguments + "\r\n", "*-1\r\n"}},
         {.changedReason = QStringLiteral("The key changed.")},
         Kind::Refused,
         QString::fromUtf8(wrongArguments),
         1,
         true,
         0},
        {"refused while queuing, and nil where nothing was watched",
         {{kOK, kQueued, "-" + wrongArguments + "\r\n", "*-1\r\n"}},
         {.describe = described},
         Kind::Refused,
         "command 2 of 2 refused: " + QString::fromUtf8(wrongArguments),
         1,
         true,
         0},
        {"no reply, nothing had gone out",
         {{}, false, QStringLiteral("the reply time limit passed")},
         {},
         Kind::Refused,
         QStringLiteral("the reply time limit passed"),
         -1,
         false,
         0},
        {"no reply after a write had gone out: the batch's result says so, whatever the client holds",
         {{}, false, QStringLiteral("Connection reset"), true},
         {},
         Kind::OutcomeUnknown,
         QStringLiteral("Connection reset"),
         -1,
         false,
         0},
        {"no reply, and no reason given",
         {{}, false},
         {},
         Kind::Refused,
         "no reply from the server",
         -1,
         false,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CheckedBatch batch = runCheckedBatch(client, 2, serving(c.served), c.rules);
        EXPECT_EQ(batch.outcome.kind(), c.kind) << qPrintable(batch.outcome.reason());
        EXPECT_EQ(batch.outcome.reason().toStdString(), c.reason.toStdString());
        EXPECT_EQ(batch.trouble.command, c.command);
        EXPECT_EQ(batch.trouble.refused, c.refused);
        EXPECT_EQ(batch.trouble.failures, c.failures);
        EXPECT_EQ(batch.integerSum, c.integerSum);
    }
}

// A write left without its replies is of unknown outcome only once a command that may
// write had gone out, and refused otherwise; its reason is the connection's, or says that
// no reply came. A single command's missing reply is told the same way.
TEST(WriteOutcome, AWriteLeftWithoutItsRepliesIsOfUnknownOutcomeOnlyOnceItHadGoneOut)
{
    struct Case
    {
        QString error;
        bool outcomeUnknown;
        Kind kind;
        qint64 code;
        QString reason;
    };
    const QList<Case> cases = {
        {QStringLiteral("Connection reset"), true, Kind::OutcomeUnknown, kDerazOutcomeUnknownCode,
         QStringLiteral("Connection reset")},
        {QStringLiteral("Connection reset"), false, Kind::Refused, kDerazFailedCode,
         QStringLiteral("Connection reset")},
        {{},
         true,
         Kind::OutcomeUnknown,
         kDerazOutcomeUnknownCode,
         QStringLiteral("no reply from the server")},
        {{}, false, Kind::Refused, kDerazFailedCode, QStringLiteral("no reply from the server")},
    };
    const HiredisClient client;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason.toStdString() + (c.outcomeUnknown ? ", gone out" : ", not gone out"));
        for (const WriteOutcome &outcome :
             {WriteOutcome::noReply(c.error, c.outcomeUnknown),
              judgeWriteReply(client, "SET", DerazReply::noReply(c.error, c.outcomeUnknown))}) {
            EXPECT_EQ(outcome.kind(), c.kind);
            ASSERT_TRUE(outcome.error());
            EXPECT_EQ(outcome.error()->code, c.code);
            EXPECT_EQ(outcome.reason().toStdString(), c.reason.toStdString());
            EXPECT_EQ(outcome.mayHaveChanged(), c.outcomeUnknown);
        }
    }
}

// The reply rule, by which a reply whose command's answers are not known is judged: OK,
// the number 1, a list and nil are no error; an error reply is one whatever its words (one
// reading OK included), and so is another text (code 1, its text), another number (that
// code) and no reply.
TEST(DerazReply, TheReplyRuleNeverTakesAnErrorReplyForASuccess)
{
    struct Case
    {
        const char *name;
        DerazReply reply;
        std::optional<qint64> code;
        QString description = {};
    };
    const QList<Case> cases = {
        {"a status OK", DerazReply::status("OK"), std::nullopt},
        {"a text OK", DerazReply::string("OK"), std::nullopt},
        {"the number 1", DerazReply::integer(1), std::nullopt},
        {"a list", DerazReply::array({DerazReply::error("ERR x")}), std::nullopt},
        {"nil", DerazReply::nil(), std::nullopt},
        {"an error that reads OK", DerazReply::error("OK"), kDerazFailedCode, QStringLiteral("OK")},
        {"an error", DerazReply::error("ERR no"), kDerazFailedCode, QStringLiteral("ERR no")},
        {"another status", DerazReply::status("QUEUED"), kDerazFailedCode, QStringLiteral("QUEUED")},
        {"another number", DerazReply::integer(0), 0, QStringLiteral("0")},
        {"no reply", DerazReply::noReply(QStringLiteral("gone")), kDerazFailedCode, QStringLiteral("gone")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Bastwick::Error> error = derazReplyError(c.reply);
        EXPECT_EQ(error ? std::optional(error->code) : std::nullopt, c.code);
        EXPECT_EQ(error ? error->description : QString(), c.description);
    }
}

// A read of transactions whose batch fails on the way answers the batch's error: no
// transaction gets an outcome, and none is read. Here the client has no server to go to,
// so each batch fails before anything is sent; a batch sent ahead fails in either step.
TEST(TransactionReads, ABatchThatFailsOnTheWayIsTheReadsError)
{
    class Ignored : public ExecResults
    {
    public:
        using ExecResults::ExecResults;

    protected:
        void take(const DerazReplyElement &) override {}
    };
    struct Road
    {
        const char *name;
        std::function<std::optional<Bastwick::Error>(HiredisClient &, std::span<TransactionRead>)> run;
        QString error;
    };
    const QString noHost = QStringLiteral("no host");
    const QList<Road> roads = {
        {"one transaction",
         [](HiredisClient &c, std::span<TransactionRead> r) { return readTransaction(c, r[0]); }, noHost},
        {"a batch of them",
         [](HiredisClient &c, std::span<TransactionRead> r) { return readTransactions(c, r); }, noHost},
        {"sent ahead",
         [](HiredisClient &c, std::span<TransactionRead> r) { return TransactionsAhead(r).send(c); }, noHost},
        {"received, nothing sent ahead",
         [](HiredisClient &c, std::span<TransactionRead> r) { return TransactionsAhead(r).receive(c); },
         QStringLiteral("no batch was sent ahead")},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        HiredisClient client;
        Ignored first(1);
        Ignored second(1);
        int readCalls = 0;
        const auto body = [](qsizetype, std::string &bytes) {
            static const QByteArrayView get[] = {"GET", "k"};
            RespWriter::appendCommand(bytes, get);
        };
        const ResultsReader read = [&readCalls](const HiredisClient &) -> std::optional<Bastwick::Error> {
            ++readCalls;
            return std::nullopt;
        };
        TransactionRead reads[] = {
            {.count = 1, .body = body, .results = &first, .read = read, .outcome = {}},
            {.count = 1, .body = body, .results = &second, .read = read, .outcome = {}}};
        const std::optional<Bastwick::Error> error = road.run(client, reads);
        EXPECT_EQ(error ? error->description.toStdString() : "no error", road.error.toStdString());
        EXPECT_EQ(readCalls, 0);
        EXPECT_FALSE(reads[0].outcome);
        EXPECT_FALSE(reads[1].outcome);
    }
}

} // namespace
