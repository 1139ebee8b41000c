// The adapter against a scripted fake server (what a real server never sends) and a
// real redis-server (reconnects, AUTH, large batches).

#include <kestrune/data/deraz/HiredisClient.h>
#include <kestrune/data/deraz/RespWriter.h>

#include <bastwick/ByteText.h>
#include <bastwick/platform/Clock.h>

#include "support/FakeDerazServer.h"
#include "support/LogCapture.h"
#include "support/ProcessMemory.h"
#include "support/RedisServer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

using TestSupport::FakeDerazServer;
using TestSupport::RedisServer;

namespace {

using Kind = DerazReply::Kind;

// A fake server that answers every command with the same scripted bytes.
struct ScriptedServer
{
    FakeDerazServer server;
    explicit ScriptedServer(std::function<FakeDerazServer::Action(const FakeDerazServer::Command &)> f)
    {
        server.start([f](const FakeDerazServer::Command &c, int) { return f(c); });
    }
};

struct ConversionCase
{
    const char *name;
    QByteArray wire;
    DerazReply expected;
};

} // namespace

TEST(HiredisClientTest, ConvertsEveryReplyKindKeepingBytes)
{
    const QByteArray binary("a\0b\xff\xfe", 5);
    const QList<ConversionCase> cases = {
        {"bulk with NUL and invalid UTF-8", FakeDerazServer::bulk(binary), DerazReply::string(binary)},
        {"empty bulk", FakeDerazServer::bulk(""), DerazReply::string("")},
        {"status", FakeDerazServer::status("OK"), DerazReply::status("OK")},
        {"error", FakeDerazServer::error("ERR wrong"), DerazReply::error("ERR wrong")},
        {"integer 0", FakeDerazServer::integer(0), DerazReply::integer(0)},
        {"negative integer", FakeDerazServer::integer(-2), DerazReply::integer(-2)},
        {"nil", FakeDerazServer::nil(), DerazReply::nil()},
        {"empty array", FakeDerazServer::array({}), DerazReply::array({})},
        {"nested EXEC array",
         FakeDerazServer::array(
             {FakeDerazServer::ok(),
              FakeDerazServer::array({FakeDerazServer::bulk("k1"), FakeDerazServer::bulk(binary)}),
              FakeDerazServer::nil(), FakeDerazServer::error("WRONGTYPE x")}),
         DerazReply::array({DerazReply::status("OK"),
                            DerazReply::array({DerazReply::string("k1"), DerazReply::string(binary)}),
                            DerazReply::nil(), DerazReply::error("WRONGTYPE x")})},
    };
    QByteArray next;
    ScriptedServer fake([&next](const FakeDerazServer::Command &) { return FakeDerazServer::Action{next}; });
    HiredisClient client;
    ASSERT_TRUE(client.connect(fake.server.host(), fake.server.port()));
    for (const ConversionCase &c : cases) {
        next = c.wire;
        const DerazReply reply = client.commandArgv({"GET", "k"});
        EXPECT_EQ(reply, c.expected) << c.name << ": " << qPrintable(reply.describe());
        EXPECT_EQ(reply.kind(), c.expected.kind()) << c.name;
    }
    // Out-of-range elements read as no reply instead of being indexed blindly.
    next = FakeDerazServer::array({FakeDerazServer::ok()});
    const DerazReply shortArray = client.commandArgv({"EXEC"});
    EXPECT_TRUE(shortArray.at(5).isNoReply());
    EXPECT_TRUE(shortArray.at(-1).isNoReply());
}

TEST(HiredisClientTest, SendsArgumentsAsBytesWithLengths)
{
    ScriptedServer fake(
        [](const FakeDerazServer::Command &) { return FakeDerazServer::Action{FakeDerazServer::ok()}; });
    HiredisClient client;
    ASSERT_TRUE(client.connect(fake.server.host(), fake.server.port()));

    const QByteArray binaryKey("k\0 %s\xff", 6);
    client.commandArgv({"SET", binaryKey, ""});
    client.command("GET   a%sb  ");
    client.pipeline({{"A"}, {"B", "1"}});
    // A command longer than the formatter's stack buffer, and one of many arguments.
    const QByteArray big = QByteArray(5000, 'v') + QByteArray("\0\r\n", 3);
    DerazArgv many{"RPUSH", "list"};
    for (int i = 0; i < 30; ++i)
        many.append(QByteArray::number(i * 7919));
    client.pipeline({{"SET", "big", big}, many});
    const DerazReply empty = client.command("   ");

    const QList<FakeDerazServer::Command> expected = {
        {"SET", binaryKey, ""}, {"GET", "a%sb"}, {"A"}, {"B", "1"}, {"SET", "big", big}, many};
    EXPECT_EQ(fake.server.received(), expected);
    EXPECT_TRUE(empty.isNoReply()) << "a text without arguments sends nothing";
}

TEST(HiredisClientTest, LargePipelineReadsOneReplyPerCommandAcrossChunks)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();
    HiredisClient client;
    ASSERT_TRUE(client.connect(redis.host(), redis.port()));

    const int n = HiredisClient::kChunkSize * 2 + 7;
    QList<DerazArgv> commands;
    for (int i = 0; i < n; ++i)
        commands.append(DerazArgv{"INCR", "counter"});
    commands.append(DerazArgv{"GET", "missing"});
    const QList<DerazReply> replies = client.pipeline(commands);
    ASSERT_EQ(replies.size(), n + 1);
    EXPECT_EQ(replies.at(0), DerazReply::integer(1));
    EXPECT_EQ(replies.at(n - 1), DerazReply::integer(n));
    EXPECT_TRUE(replies.at(n).isNil());
    // The context is in step: the next command gets its own reply.
    EXPECT_EQ(client.commandArgv({"GET", "counter"}), DerazReply::string(QByteArray::number(n)));
    redis.flushAll();
}

TEST(HiredisClientTest, GeneratedTransactionReadsItsExecReplyAsASummary)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();
    HiredisClient client;
    ASSERT_TRUE(client.connect(redis.host(), redis.port()));
    ASSERT_TRUE(client.commandArgv({"RPUSH", "list", "a", "b"}).isInteger());

    // MULTI, n commands made as they are sent, EXEC; one fails when run, one answers an
    // array of its own.
    const qsizetype n = HiredisClient::kChunkSize * 2 + 5;
    const qsizetype failing = 15000;
    const auto commandAt = [&](qsizetype i) -> DerazArgv {
        if (i == 0)
            return {"MULTI"};
        if (i == n + 1)
            return {"EXEC"};
        if (i - 1 == failing)
            return {"INCR", "k0"};
        if (i - 1 == 7)
            return {"LRANGE", "list", "0", "-1"};
        return {"SET", "k" + QByteArray::number(i - 1), "v"};
    };
    qsizetype visited = 0;
    bool summary = false;
    qsizetype size = -1, firstError = -1;
    QByteArray errorText;
    bool othersKept = true;
    const HiredisClient::BatchResult read = client.batch(
        HiredisClient::BatchPlan::madeBy(n + 2, commandAt, [&](qsizetype index, const DerazRawReply &reply) {
            ++visited;
            if (index != n + 1) {
                othersKept =
                    othersKept && reply.toReply() == DerazReply::status(index == 0 ? "OK" : "QUEUED");
                return;
            }
            summary = reply.isSummary();
            size = reply.size();
            firstError = reply.firstErrorElement();
            errorText = reply.at(firstError).text().toByteArray();
            othersKept = othersKept && reply.at(0).isNull() && reply.at(7).isNull();
        }).readingSummaries(n + 1));
    ASSERT_TRUE(read.done) << qPrintable(read.error);
    EXPECT_EQ(visited, n + 2);
    EXPECT_TRUE(summary);
    EXPECT_EQ(size, n);
    EXPECT_EQ(firstError, failing);
    EXPECT_TRUE(errorText.contains("not an integer")) << errorText.constData();
    EXPECT_TRUE(othersKept);

    // A reply of another kind at the summarized place reads as usual, and the context
    // is in step afterwards.
    DerazReply value;
    ASSERT_TRUE(client
                    .batch(HiredisClient::BatchPlan::madeBy(
                               1,
                               [](qsizetype) {
                                   return DerazArgv{"GET", "k1"};
                               },
                               [&](qsizetype, const DerazRawReply &reply) { value = reply.toReply(); })
                               .readingSummaries(0))
                    .done);
    EXPECT_EQ(value, DerazReply::string("v"));
    EXPECT_EQ(client.commandArgv({"LLEN", "list"}), DerazReply::integer(2));

    // An empty generated command fails the batch and leaves no half-sent transaction.
    const int connects = client.connectCount();
    EXPECT_FALSE(client
                     .batch(HiredisClient::BatchPlan::madeBy(
                         3,
                         [](qsizetype i) {
                             return i == 1 ? DerazArgv{} : i == 0 ? DerazArgv{"MULTI"} : DerazArgv{"EXEC"};
                         },
                         [](qsizetype, const DerazRawReply &) {}))
                     .done);
    EXPECT_EQ(client.commandArgv({"GET", "k1"}), DerazReply::string("v")) << "not inside a transaction";
    EXPECT_GT(client.connectCount(), connects);
    redis.flushAll();
}

// Records every element of the replies it reads, as it is handed over.
class RecordingElements : public DerazElementReader
{
public:
    struct Seen
    {
        qsizetype reply;
        int depth;
        qsizetype top;
        qsizetype index;
        Kind kind;
        QByteArray text;
        qint64 integer;
        bool operator==(const Seen &) const = default;
    };
    explicit RecordingElements(QList<qsizetype> replies)
        : m_replies(std::move(replies))
    {
    }
    bool reads(qsizetype reply) const override { return m_replies.contains(reply); }
    void element(qsizetype reply, const DerazReplyElement &e) override
    {
        seen.append({reply, e.depth, e.top, e.index, e.kind, e.text.toByteArray(), e.integer});
    }
    QList<Seen> seen;

private:
    QList<qsizetype> m_replies;
};

TEST(HiredisClientTest, RepliesReadElementByElementHandOverEveryElementInItsPlace)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();
    HiredisClient client;
    ASSERT_TRUE(client.connect(redis.host(), redis.port()));
    ASSERT_TRUE(client.commandArgv({"RPUSH", "list", "a", QByteArray("\0b", 2)}).isInteger());
    ASSERT_TRUE(client.commandArgv({"SET", "s", "v"}).isOK());

    // Two transactions in one batch; both EXEC replies are read element by element, the
    // plain GET between them as usual.
    const QList<DerazArgv> commands = {{"MULTI"},     {"GET", "s"},     {"LRANGE", "list", "0", "-1"},
                                       {"INCR", "s"}, {"EXEC"},         {"GET", "s"},
                                       {"MULTI"},     {"LLEN", "list"}, {"GET", "absent"},
                                       {"EXEC"}};
    RecordingElements elements({4, 9});
    QList<DerazReply> replies;
    HiredisClient::BatchResult read =
        client.batch(HiredisClient::BatchPlan::madeBy(
                         commands.size(), [&](qsizetype i) { return commands.at(i); },
                         [&](qsizetype, const DerazRawReply &reply) { replies.append(reply.toReply()); })
                         .readingSummaries(-1, &elements));
    ASSERT_TRUE(read.done) << qPrintable(read.error);
    using Seen = RecordingElements::Seen;
    const QList<Seen> expected = {
        {4, 1, 0, 0, Kind::String, "v", 0},
        {4, 1, 1, 1, Kind::Array, {}, 2},
        {4, 2, 1, 0, Kind::String, "a", 0},
        {4, 2, 1, 1, Kind::String, QByteArray("\0b", 2), 0},
        {4, 1, 2, 2, Kind::Error, "ERR value is not an integer or out of range", 0},
        {9, 1, 0, 0, Kind::Integer, {}, 2},
        {9, 1, 1, 1, Kind::Nil, {}, 0},
    };
    EXPECT_EQ(elements.seen, expected);
    // The acknowledgements read as they always did; an EXEC reply read this way is a
    // summary keeping its size and first error; the reply between them is whole.
    ASSERT_EQ(replies.size(), commands.size());
    for (const qsizetype queued : {1, 2, 3, 7, 8})
        EXPECT_EQ(replies.at(queued), DerazReply::status("QUEUED")) << queued;
    EXPECT_EQ(replies.at(4),
              DerazReply::array({DerazReply::error("ERR value is not an integer or out of range")}));
    EXPECT_EQ(replies.at(5), DerazReply::string("v"));
    EXPECT_EQ(replies.at(9), DerazReply::array({}));
    EXPECT_EQ(client.commandArgv({"LLEN", "list"}), DerazReply::integer(2)) << "the context is in step";

    // A reply that arrives over many reads: every element still reaches the reader, in order.
    DerazArgv push{"RPUSH", "long"};
    for (int i = 0; i < 50000; ++i)
        push.append(QByteArray::number(i).rightJustified(20, 'x'));
    ASSERT_TRUE(client.commandArgv(push).isInteger());
    const QList<DerazArgv> readLong = {{"MULTI"}, {"LRANGE", "long", "0", "-1"}, {"EXEC"}};
    RecordingElements longElements({2});
    read = client.batch(HiredisClient::BatchPlan::madeBy(
                            readLong.size(), [&](qsizetype i) { return readLong.at(i); },
                            [](qsizetype, const DerazRawReply &) {})
                            .readingSummaries(-1, &longElements));
    ASSERT_TRUE(read.done) << qPrintable(read.error);
    ASSERT_EQ(longElements.seen.size(), 1 + 50000);
    bool inOrder = true;
    for (int i = 0; i < 50000; ++i)
        inOrder = inOrder && longElements.seen.at(1 + i) == Seen{2, 2, 0, i, Kind::String, push.at(2 + i), 0};
    EXPECT_TRUE(inOrder);
    redis.flushAll();
}

// Acknowledgements are taken from the reader's buffer without a parse: a batch that ends
// with them leaves the session in step, its transaction open for the next batch.
TEST(HiredisClientTest, QueuedAcknowledgementsLeaveTheSessionInStep)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();
    HiredisClient client;
    ASSERT_TRUE(client.connect(redis.host(), redis.port()));
    const int connects = client.connectCount();
    QList<DerazArgv> open = {{"MULTI"}};
    for (int i = 0; i < 30000; ++i)
        open.append({"SET", "q" + QByteArray::number(i), "v"});
    const QList<DerazReply> queued = client.pipeline(open);
    ASSERT_EQ(queued.size(), open.size());
    EXPECT_EQ(queued.first(), DerazReply::status("OK"));
    EXPECT_EQ(queued.count(DerazReply::status("QUEUED")), 30000);
    const DerazReply exec = client.commandArgv({"EXEC"});
    ASSERT_TRUE(exec.isArray()) << qPrintable(exec.describe(200));
    EXPECT_EQ(exec.size(), 30000);
    EXPECT_EQ(client.connectCount(), connects) << "the session was dropped between the batches";
    EXPECT_EQ(client.commandArgv({"GET", "q29999"}), DerazReply::string("v"));
    redis.flushAll();
}

TEST(HiredisClientTest, ReconnectsAfterTheServerKillsTheClientAndSelectsAgain)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();
    HiredisClient client;
    ASSERT_TRUE(client.connect(redis.host(), redis.port()));
    ASSERT_TRUE(client.commandArgv({"SELECT", "3"}).isOK());
    client.setSelectedDatabase(3);

    const DerazReply id = client.commandArgv({"CLIENT", "ID"});
    ASSERT_TRUE(id.isInteger());
    redis.command({"CLIENT", "KILL", "ID", QByteArray::number(id.integer())});

    // The health check sees the closed socket before writing, reconnects and selects
    // database 3 again, so the write lands where the caller expects it.
    EXPECT_TRUE(client.commandArgv({"SET", "after-kill", "v"}).isOK());
    EXPECT_EQ(client.connectCount(), 2);
    HiredisClient check;
    ASSERT_TRUE(check.connect(redis.host(), redis.port()));
    EXPECT_EQ(check.pipeline(
                  {{"SELECT", "3"}, {"EXISTS", "after-kill"}, {"SELECT", "0"}, {"EXISTS", "after-kill"}}),
              QList<DerazReply>({DerazReply::status("OK"), DerazReply::integer(1), DerazReply::status("OK"),
                                 DerazReply::integer(0)}));
    redis.flushAll();
}

TEST(HiredisClientTest, ReconnectsOnlyAfterMoreThanThreeHundredIdleSeconds)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-01-01T10:00:00Z"), Qt::ISODate);
    Bastwick::setNowProvider([&now] { return now; });
    struct Restore
    {
        ~Restore() { Bastwick::setNowProvider({}); }
    } restore;

    struct Case
    {
        qint64 idleMs;
        int connectsAfter;
    };
    // Each step idles, then sends; the first command is measured from creation.
    const QList<Case> steps = {{300000, 1}, {300500, 2}, {1000, 2}, {299999, 2}, {300001, 3}};
    HiredisClient client;
    ASSERT_TRUE(client.connect(redis.host(), redis.port()));
    for (const Case &step : steps) {
        now = now.addMSecs(step.idleMs);
        EXPECT_EQ(client.commandArgv({"PING"}), DerazReply::status("PONG"));
        EXPECT_EQ(client.connectCount(), step.connectsAfter) << "after idling " << step.idleMs << " ms";
    }
}

TEST(HiredisClientTest, AuthenticatesWithThePasswordAlone)
{
    RedisServer secured;
    ASSERT_TRUE(secured.start()) << qPrintable(secured.error());
    // Set after start: the fixture's readiness check is a PING without password.
    secured.command({"CONFIG", "SET", "requirepass", "s3cret"});
    RedisServer &open = RedisServer::shared();
    ASSERT_TRUE(open.isRunning() || open.start());

    struct Case
    {
        const char *name;
        RedisServer *server;
        QByteArray password;
        bool connects;
        QByteArray errorPart;
    };
    const QList<Case> cases = {
        {"right password", &secured, "s3cret", true, ""},
        {"wrong password", &secured, "nope", false, "pass"},
        {"password to a server without one", &open, "anything", true, ""},
        {"no password to a server without one", &open, "", true, ""},
    };
    for (const Case &c : cases) {
        HiredisClient client;
        client.setPassword(c.password);
        const bool ok = client.connect(c.server->host(), c.server->port());
        EXPECT_EQ(ok, c.connects) << c.name << ": " << qPrintable(client.lastError());
        if (!c.connects) {
            EXPECT_TRUE(client.hasAuthError()) << c.name;
            EXPECT_TRUE(client.lastError().toUtf8().toLower().contains(c.errorPart))
                << c.name << ": " << qPrintable(client.lastError());
        } else {
            EXPECT_EQ(client.commandArgv({"PING"}), DerazReply::status("PONG")) << c.name;
        }
    }
}

TEST(HiredisClientTest, DropInsideATransactionFailsWithoutResending)
{
    FakeDerazServer fake;
    fake.start([](const FakeDerazServer::Command &c, int connection) {
        if (c.first() == "EXEC" && connection == 0)
            return FakeDerazServer::Action{{}, true};
        if (c.first() == "MULTI")
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        if (c.first() == "EXEC")
            return FakeDerazServer::Action{FakeDerazServer::array({})};
        return FakeDerazServer::Action{FakeDerazServer::status("QUEUED")};
    });
    HiredisClient client;
    ASSERT_TRUE(client.connect(fake.host(), fake.port()));
    const QList<DerazReply> replies =
        client.pipeline({{"MULTI"}, {"RPUSH", "l", "x"}, {"EXEC"}, {"RPUSH", "l", "y"}});
    ASSERT_EQ(replies.size(), 4);
    EXPECT_EQ(replies.at(1), DerazReply::status("QUEUED"));
    EXPECT_TRUE(replies.at(2).isNoReply());
    EXPECT_FALSE(replies.at(2).errorText().isEmpty());
    EXPECT_TRUE(replies.at(3).isNoReply());

    // The next batch reconnects first; nothing of the failed batch is sent again.
    EXPECT_TRUE(client.pipeline({{"MULTI"}, {"EXEC"}}).constLast().isArray());
    EXPECT_EQ(fake.connections(), 2);
    int rpushes = 0;
    for (const auto &c : fake.received())
        rpushes += c.first() == "RPUSH";
    EXPECT_EQ(rpushes, 1);
}

// Bytes the server sends after the answers, in the same write, are read with them; they
// end the session (a protocol error) and are never taken for the next command's reply.
TEST(HiredisClientTest, BytesNobodyAskedForAreNeverTakenForTheNextReply)
{
    const QList<QByteArray> extras = {
        FakeDerazServer::status("SURPRISE"), FakeDerazServer::integer(5) + FakeDerazServer::status("TWO"),
        "*2\r\n+A\r\n", // an array whose second element never comes
        "$3\r\nab",     // a bulk string cut short
    };
    for (const QByteArray &extra : extras) {
        SCOPED_TRACE(extra.constData());
        FakeDerazServer fake;
        ASSERT_TRUE(fake.start([&extra](const FakeDerazServer::Command &c, int) {
            if (c.first() == "EXEC")
                return FakeDerazServer::Action{FakeDerazServer::array({FakeDerazServer::ok()}) + extra};
            if (c.first() == "DBSIZE")
                return FakeDerazServer::Action{FakeDerazServer::integer(7)};
            return FakeDerazServer::Action{FakeDerazServer::status(c.first() == "MULTI" ? "OK" : "QUEUED")};
        }));
        HiredisClient client;
        ASSERT_TRUE(client.connect(fake.host(), fake.port()));
        TestSupport::LogCapture log;
        EXPECT_EQ(client.pipeline({{"MULTI"}, {"SET", "k", "v"}, {"EXEC"}}).constLast(),
                  DerazReply::array({DerazReply::status("OK")}));
        EXPECT_EQ(client.commandArgv({"DBSIZE"}), DerazReply::integer(7));
        EXPECT_EQ(fake.connections(), 2) << "the session that carried the extra bytes is closed";
        EXPECT_TRUE(log.contains(QStringLiteral("protocol error")));
    }
}

// The round trips of a reconnect (AUTH, then SELECT of the database the session had)
// are checked like any batch: bytes the server sends with or before their answers end
// the new session too, and the command that asked for the reconnect is not sent, rather
// than answered with those bytes.
TEST(HiredisClientTest, BytesNobodyAskedForAfterAReconnectsOwnCommandsAreNeverTakenForAReply)
{
    const QByteArray surprise = FakeDerazServer::status("SURPRISE");
    struct Case
    {
        const char *name;
        QByteArray password;
        QByteArray answerToAuth;
        QByteArray answerToSelect;
    };
    const QList<Case> cases = {
        {"after the answer to SELECT", "", FakeDerazServer::ok(), FakeDerazServer::ok() + surprise},
        {"before the answer to SELECT", "", FakeDerazServer::ok(), surprise + FakeDerazServer::ok()},
        {"after the answer to AUTH", "pw", FakeDerazServer::ok() + surprise, FakeDerazServer::ok()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDerazServer fake;
        ASSERT_TRUE(fake.start([&c](const FakeDerazServer::Command &command, int) {
            const QByteArray name = command.first().toUpper();
            if (name == "AUTH")
                return FakeDerazServer::Action{c.answerToAuth};
            if (name == "SELECT")
                return FakeDerazServer::Action{c.answerToSelect};
            if (name == "PING")
                return FakeDerazServer::Action{FakeDerazServer::status("PONG")};
            return FakeDerazServer::Action{FakeDerazServer::nil()};
        }));
        HiredisClient client;
        client.setPassword(c.password);
        TestSupport::LogCapture log;
        if (client.connect(fake.host(), fake.port())) {
            // The caller's own SELECT; whatever came with it ends this session at the
            // next health check, which connects again and selects database 3 again.
            client.commandArgv({"SELECT", "3"});
        } else {
            EXPECT_TRUE(client.lastError().contains(QLatin1String("nobody asked for")))
                << qPrintable(client.lastError());
            EXPECT_FALSE(client.hasAuthError());
        }
        for (const DerazArgv &command : {DerazArgv{"GET", "a"}, DerazArgv{"PING"}}) {
            // As the database objects do before each command: the session is to be on 3.
            client.setSelectedDatabase(3);
            const DerazReply reply = client.commandArgv(command);
            EXPECT_TRUE(reply.isNoReply())
                << command.first().constData() << ": " << qPrintable(reply.describe());
            EXPECT_TRUE(reply.errorText().contains(QLatin1String("nobody asked for")))
                << command.first().constData() << ": " << qPrintable(reply.errorText());
        }
        for (const FakeDerazServer::Command &received : fake.received())
            EXPECT_TRUE(received.first() == "AUTH" || received.first() == "SELECT")
                << received.first().constData() << " went out on a session that was not to be trusted";
        EXPECT_TRUE(log.contains(QStringLiteral("protocol error")));
    }
}

// Commands of a batch are made and sent while the server still answers earlier ones: a
// connection dropped in the middle of that stream ends the batch with an error, drops
// the context (the server never sees the transaction's EXEC) and leaves the next batch
// to reconnect.
TEST(HiredisClientTest, DropWhileCommandsAreInFlightFailsTheBatchAndNeverReachesExec)
{
    const qsizetype n = HiredisClient::kChunkSize * 5;
    const QByteArray dropKey = "k" + QByteArray::number(HiredisClient::kChunkSize + 17);
    FakeDerazServer fake;
    ASSERT_TRUE(fake.start([&](const FakeDerazServer::Command &c, int connection) {
        if (c.first() == "MULTI" || c.first() == "PING")
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        if (c.first() == "EXEC")
            return FakeDerazServer::Action{FakeDerazServer::array({})};
        if (connection == 0 && c.value(1) == dropKey)
            return FakeDerazServer::Action{{}, true};
        return FakeDerazServer::Action{FakeDerazServer::status("QUEUED")};
    }));
    HiredisClient client;
    client.setReplyTimeLimitMs(20000);
    ASSERT_TRUE(client.connect(fake.host(), fake.port()));
    qsizetype made = 0;
    qsizetype visited = 0;
    const HiredisClient::BatchResult read = client.batch(HiredisClient::BatchPlan::madeBy(
        n + 2,
        [&](qsizetype i) -> DerazArgv {
            made = i + 1;
            if (i == 0)
                return {"MULTI"};
            if (i == n + 1)
                return {"EXEC"};
            return {"SET", "k" + QByteArray::number(i - 1), "v"};
        },
        [&](qsizetype, const DerazRawReply &) { ++visited; }));
    EXPECT_FALSE(read.done);
    const QString &error = read.error;
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("time limit"))) << qPrintable(error);
    // No reply is taken for one the server never sent (the reset of the connection may
    // discard some it did send).
    EXPECT_LE(visited, HiredisClient::kChunkSize + 18);
    EXPECT_LT(made, n + 2) << "the batch stopped before its end was made";
    EXPECT_FALSE(client.hasContext());
    for (const FakeDerazServer::Command &c : fake.received())
        EXPECT_NE(c.first(), "EXEC");

    EXPECT_EQ(client.commandArgv({"PING"}), DerazReply::status("OK"));
    EXPECT_EQ(fake.connections(), 2);
}

TEST(HiredisClientTest, ConnectThatHangsEndsAtTheTimeout)
{
    FakeDerazServer fake;
    ASSERT_TRUE(fake.startNotAccepting());
    HiredisClient client;
    client.setConnectTimeoutMs(300);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(client.connect(fake.host(), fake.port()));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(client.lastError().isEmpty());

    HiredisClient refused;
    EXPECT_FALSE(refused.connect(QStringLiteral("127.0.0.1"), RedisServer::freePort()));
    EXPECT_FALSE(refused.hasAuthError());
}

TEST(HiredisClientTest, GetReplyCollectsExactlyTheRepliesOfAppendedCommands)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();
    HiredisClient client;
    ASSERT_TRUE(client.connect(redis.host(), redis.port()));

    struct Case
    {
        const char *name;
        QList<DerazArgv> appended;
        DerazReply expected;
    };
    const QList<Case> cases = {
        {"nothing appended", {}, DerazReply::noReply(QStringLiteral("no reply due"))},
        {"one command", {{"SET", "k", QByteArray("v\0w", 3)}}, DerazReply::status("OK")},
        {"several commands",
         {{"INCR", "n"}, {"INCR", "n"}, {"GET", "missing"}, {"GET", "k"}},
         DerazReply::array({DerazReply::integer(1), DerazReply::integer(2), DerazReply::nil(),
                            DerazReply::string(QByteArray("v\0w", 3))})},
    };
    for (const Case &c : cases) {
        for (const DerazArgv &argv : c.appended)
            ASSERT_TRUE(client.appendCommandArgv(argv)) << c.name;
        EXPECT_EQ(client.pendingReplies(), c.appended.size()) << c.name;
        const DerazReply reply = client.getReply();
        EXPECT_EQ(reply, c.expected) << c.name << ": " << qPrintable(reply.describe());
        EXPECT_EQ(client.pendingReplies(), 0) << c.name;
    }

    // Replies nobody collected never pass for the next command's reply.
    ASSERT_TRUE(client.appendCommandArgv({"INCR", "n"}));
    EXPECT_EQ(client.commandArgv({"GET", "n"}), DerazReply::string("3"));
    EXPECT_EQ(client.connectCount(), 1);
    redis.flushAll();
}

// A command without a word is no command: whichever road it takes, it fails as "empty
// command" and nothing of its batch is sent. In a list (a command, a pipeline: every
// entry answers so) or appended, it fails before the batch begins, the connection kept;
// made by a batch's maker, it stops the batch there, the connection dropped as with any
// batch stopped by its maker.
TEST(HiredisClientTest, AnEmptyCommandFailsAsOneOnEveryRoad)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();
    const DerazArgv write = {"SET", "written", "1"};
    struct Road
    {
        const char *name;
        // Sends the empty command (after the write, where the road takes several) and
        // answers the error of each command it answers for.
        std::function<QStringList(HiredisClient &)> errors;
        bool keepsConnection;
    };
    const auto errorsOf = [](const QList<DerazReply> &replies) {
        QStringList errors;
        for (const DerazReply &reply : replies)
            errors.append(reply.isNoReply() ? reply.errorText() : reply.describe());
        return errors;
    };
    const QList<Road> roads = {
        {"a command", [&](HiredisClient &c) { return errorsOf({c.commandArgv({})}); }, true},
        {"a pipeline",
         [&](HiredisClient &c) {
             return errorsOf(c.pipeline({write, {}}));
         },
         true},
        {"an appended command",
         [](HiredisClient &c) { return QStringList{c.appendCommandArgv({}) ? QString() : c.lastError()}; },
         true},
        {"a batch's maker",
         [&](HiredisClient &c) {
             const HiredisClient::BatchResult result = c.batch(HiredisClient::BatchPlan::madeBy(
                 2, [&](qsizetype i) { return i == 0 ? write : DerazArgv(); },
                 [](qsizetype, const DerazRawReply &) {}));
             return QStringList{result.done ? QString() : result.error};
         },
         false},
    };
    HiredisClient watcher;
    ASSERT_TRUE(watcher.connect(redis.host(), redis.port()));
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        HiredisClient client;
        // A mistake that went out would wait for a reply that never comes.
        client.setReplyTimeLimitMs(2000);
        ASSERT_TRUE(client.connect(redis.host(), redis.port()));
        const QStringList errors = road.errors(client);
        ASSERT_FALSE(errors.isEmpty());
        for (const QString &error : errors)
            EXPECT_EQ(error.toStdString(), "empty command");
        EXPECT_EQ(client.hasContext(), road.keepsConnection);
        EXPECT_EQ(client.pendingReplies(), 0);
        EXPECT_EQ(watcher.commandArgv({"GET", "written"}), DerazReply::nil());
        // The client goes on: the next command is answered.
        EXPECT_EQ(client.commandArgv({"ECHO", "next"}), DerazReply::string("next"));
    }
}

TEST(HiredisClientTest, ConvenienceConstructorSelectsTheDatabase)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();

    struct Case
    {
        qint64 database;
        std::optional<qint64> tracked;
    };
    // A number the server does not have still answers a client (on database 0); the
    // SELECT's reply is not reported.
    for (const Case &c : QList<Case>{{5, 5}, {0, 0}, {99, std::nullopt}}) {
        TestSupport::LogCapture log;
        const auto client = HiredisClient::derazDb(redis.host(), redis.port(), c.database);
        ASSERT_TRUE(client) << c.database;
        EXPECT_EQ(client->selectedDatabase(), c.tracked) << c.database;
        EXPECT_EQ(log.warnings(), QStringList()) << c.database;
        // After a server-side kill the reconnect lands on the same database again.
        const DerazReply id = client->commandArgv({"CLIENT", "ID"});
        redis.command({"CLIENT", "KILL", "ID", QByteArray::number(id.integer())});
        ASSERT_TRUE(client->commandArgv({"SET", "where", QByteArray::number(c.database)}).isOK());
    }
    HiredisClient probe;
    ASSERT_TRUE(probe.connect(redis.host(), redis.port()));
    EXPECT_EQ(probe.pipeline({{"SELECT", "5"}, {"GET", "where"}, {"SELECT", "0"}, {"GET", "where"}}),
              QList<DerazReply>({DerazReply::status("OK"), DerazReply::string("5"), DerazReply::status("OK"),
                                 DerazReply::string("99")}));
    EXPECT_FALSE(HiredisClient::derazDb(QStringLiteral("127.0.0.1"), RedisServer::freePort(), 1));
    redis.flushAll();
}

TEST(HiredisClientTest, ArgumentArraysBecomeByteVectors)
{
    const QByteArray binary("k\0\xff", 3);
    struct Case
    {
        const char *name;
        QVariantList arguments;
        std::optional<DerazArgv> first;  // cVectorFromArray
        std::optional<DerazArgv> second; // cVectorFromArray2
    };
    const QList<Case> cases = {
        {"texts and a number",
         {QStringLiteral("SET"), QStringLiteral("k"), 42},
         DerazArgv{"SET", "k", "42"},
         DerazArgv{"SET", "k", "42"}},
        {"bytes, lossless text and number kinds",
         {binary, Bastwick::textFromBytes("a\xfe"), true, qint64(-9007199254740993), 2.5, 1e21},
         DerazArgv{binary, "a\xfe", "1", "-9007199254740993", "2.5", "1e+21"},
         DerazArgv{binary, "a\xfe", "1", "-9007199254740993", "2.5", "1e+21"}},
        {"a repeated element fills only its first place",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")},
         DerazArgv{"a", "b", "a"},
         DerazArgv{"a", "b", QByteArray()}},
        {"an element of another kind", {QStringLiteral("SET"), QVariantMap{}}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(HiredisClient::cVectorFromArray(c.arguments, &error), c.first) << c.name;
        EXPECT_EQ(error.isEmpty(), c.first.has_value()) << c.name;
        EXPECT_EQ(HiredisClient::cVectorFromArray2(c.arguments), c.second) << c.name;
    }

    ScriptedServer fake(
        [](const FakeDerazServer::Command &) { return FakeDerazServer::Action{FakeDerazServer::ok()}; });
    HiredisClient client;
    ASSERT_TRUE(client.connect(fake.server.host(), fake.server.port()));
    const auto argv = HiredisClient::cVectorFromArray({QStringLiteral("SET"), QStringLiteral("k"), 42});
    ASSERT_TRUE(argv);
    EXPECT_TRUE(client.commandArgv(*argv).isOK());
    EXPECT_EQ(fake.server.received(), QList<FakeDerazServer::Command>({{"SET", "k", "42"}}));
}

TEST(HiredisClientTest, GetReplyAfterADropReportsItAndTheNextAppendReconnects)
{
    FakeDerazServer fake;
    fake.start([](const FakeDerazServer::Command &c, int connection) {
        if (c.first() == "DROP" && connection == 0)
            return FakeDerazServer::Action{{}, true};
        return FakeDerazServer::Action{FakeDerazServer::ok()};
    });
    HiredisClient client;
    ASSERT_TRUE(client.connect(fake.host(), fake.port()));
    ASSERT_TRUE(client.appendCommandArgv({"SET", "a", "1"}));
    ASSERT_TRUE(client.appendCommandArgv({"DROP"}));
    const DerazReply replies = client.getReply();
    ASSERT_TRUE(replies.isArray()) << qPrintable(replies.describe());
    EXPECT_EQ(replies.at(0), DerazReply::status("OK"));
    EXPECT_TRUE(replies.at(1).isNoReply());
    EXPECT_FALSE(replies.at(1).errorText().isEmpty());
    EXPECT_EQ(client.pendingReplies(), 0);

    // Nothing is due on the broken context; the next append reconnects before it queues.
    ASSERT_TRUE(client.appendCommandArgv({"PING"}));
    EXPECT_EQ(client.getReply(), DerazReply::status("OK"));
    EXPECT_EQ(fake.connections(), 2);
}

TEST(HiredisClientTest, ALengthAServerAnnouncesCostsNothingUntilItsBytesArrive)
{
    // The server answers GET with the start of a reply announcing a huge length, then
    // sends nothing more; it answers everything else with OK.
    struct Case
    {
        const char *name;
        QByteArray start;
        bool summary;
    };
    const QList<Case> cases = {
        {"array of 2,147,483,647 elements", "*2147483647\r\n", false},
        {"the same array read as a summary", "*2147483647\r\n", true},
        {"such an array inside an array", "*2\r\n:1\r\n*2147483647\r\n", false},
        {"bulk text of 2 GB", "$2147483647\r\n", false},
        {"bulk text of 2 GB inside an array, partly sent", "*1\r\n$2147483647\r\nabc", false},
    };
    constexpr qint64 kAllowedGrowth = 64 * 1024 * 1024;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDerazServer fake;
        ASSERT_TRUE(fake.start([&c](const FakeDerazServer::Command &command, int connection) {
            if (command.first() == "GET" && connection == 0)
                return FakeDerazServer::Action{c.start};
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        }));
        HiredisClient client;
        client.setReplyTimeLimitMs(1000);
        ASSERT_TRUE(client.connect(fake.host(), fake.port()));

        // The read runs on a thread of its own; this one watches the memory meanwhile.
        TestSupport::MemoryGrowth growth;
        std::atomic<bool> done{false};
        bool read = true;
        QString error;
        std::thread reader([&] {
            const HiredisClient::BatchResult result =
                client.batch(HiredisClient::BatchPlan::madeBy(
                                 1,
                                 [](qsizetype) {
                                     return DerazArgv{"GET", "k"};
                                 },
                                 [](qsizetype, const DerazRawReply &) {})
                                 .readingSummaries(c.summary ? 0 : -1));
            read = result.done;
            error = result.error;
            done = true;
        });
        EXPECT_TRUE(waitFor(
            [&] {
                growth.sample();
                return done.load();
            },
            20000));
        reader.join();
        EXPECT_FALSE(read);
        EXPECT_TRUE(error.contains(QStringLiteral("time limit of 1 s"))) << qPrintable(error);
        EXPECT_LT(growth.heap, kAllowedGrowth) << "heap bytes";
        EXPECT_LT(growth.resident, kAllowedGrowth) << "resident bytes";

        // The stuck context was dropped: the next command connects again and is answered.
        // The limit is raised first, so that a busy machine's slow answer is not taken for
        // a server that stopped answering.
        EXPECT_FALSE(client.hasContext());
        client.setReplyTimeLimitMs(20000);
        EXPECT_EQ(client.commandArgv({"PING"}), DerazReply::status("OK"));
        EXPECT_EQ(fake.connections(), 2);
    }
}

// A server that stops answering may still apply what it received: the time-limit error,
// and the no reply it leaves, say so when a command that may write had gone out, and only
// then.
TEST(HiredisClientTest, ATimeLimitAfterAWriteWentOutSaysItsOutcomeIsUnknown)
{
    const QString unknown = QStringLiteral("outcome is unknown");
    struct Case
    {
        const char *name;
        QList<DerazArgv> commands; // the server never answers the last one
        bool appended;             // sent by appendCommandArgv() and getReply()
        bool wrote;
    };
    const QList<Case> cases = {
        {"transaction of a write", {{"MULTI"}, {"SET", "k", "v"}, {"EXEC"}}, false, true},
        {"write alone", {{"del", "k"}}, false, true},
        {"read", {{"GET", "k"}}, false, false},
        {"transaction of reads", {{"MULTI"}, {"TYPE", "k"}, {"ttl", "k"}, {"EXEC"}}, false, false},
        {"appended write", {{"PING"}, {"HSET", "h", "f", "v"}}, true, true},
        {"appended read", {{"PING"}, {"LRANGE", "l", "0", "-1"}}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray last = c.commands.constLast().constFirst();
        FakeDerazServer fake;
        ASSERT_TRUE(fake.start([&last](const FakeDerazServer::Command &command, int) {
            FakeDerazServer::Action action{
                FakeDerazServer::status(command.first() == "MULTI" ? "OK" : "QUEUED")};
            action.hang = command.first() == last;
            return action;
        }));
        HiredisClient client;
        client.setReplyTimeLimitMs(200);
        ASSERT_TRUE(client.connect(fake.host(), fake.port()));
        QString error;
        DerazReply unanswered;
        if (c.appended) {
            for (const DerazArgv &argv : c.commands)
                ASSERT_TRUE(client.appendCommandArgv(argv));
            const DerazReply reply = client.getReply();
            ASSERT_TRUE(reply.isNoReply() || reply.isArray()) << qPrintable(reply.describe());
            unanswered = reply.isArray() ? reply.at(reply.size() - 1) : reply;
            error = client.lastError();
        } else {
            unanswered = client.pipeline(c.commands).constLast();
            error = unanswered.errorText();
        }
        // What happened and, after a write, what may follow from it: nothing of what becomes
        // of the connection, which each road tells as it is (an operation connects again,
        // the key tree closes the connection and says so).
        const QString timedOut = HiredisClient::serverAddress(fake.host(), fake.port()) +
                                 QStringLiteral(": The server sent no reply within the time limit of 0.2 s.");
        EXPECT_EQ(error.toStdString(),
                  (c.wrote ? timedOut + QLatin1Char(' ') + HiredisClient::outcomeUnknownText() : timedOut)
                      .toStdString());
        EXPECT_EQ(error.contains(unknown), c.wrote) << qPrintable(error);
        ASSERT_TRUE(unanswered.isNoReply()) << qPrintable(unanswered.describe());
        EXPECT_EQ(unanswered.outcomeUnknown(), c.wrote);
    }
}

namespace {

// The maker of a batch sent ahead: the commands of batch, in order.
HiredisClient::CommandWriter writerOf(const QList<DerazArgv> &batch)
{
    return [batch](qsizetype i, std::string &bytes) {
        QList<QByteArrayView> views;
        for (const QByteArray &argument : batch.at(i))
            views.append(argument);
        RespWriter::appendCommand(bytes, views);
        return true;
    };
}

} // namespace

// A batch sent ahead reaches the server before its replies are asked for, and they come in
// order when they are; a reply that never comes ends the receive at the time limit,
// dropping the connection as any batch does.
TEST(HiredisClientTest, ABatchSentAheadIsAnsweredWhenReceived)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();
    const QList<DerazArgv> batch = {{"SET", "ahead", "1"}, {"INCR", "ahead"}, {"GET", "ahead"}};
    const HiredisClient::CommandWriter write = writerOf(batch);
    HiredisClient client;
    ASSERT_TRUE(client.connect(redis.host(), redis.port()));
    ASSERT_TRUE(client.sendAhead(batch.size(), write).done);
    EXPECT_TRUE(client.hasBatchAhead());
    // The server ran the batch while its replies wait unread.
    HiredisClient watcher;
    ASSERT_TRUE(watcher.connect(redis.host(), redis.port()));
    EXPECT_TRUE(waitFor([&] { return watcher.commandArgv({"GET", "ahead"}) == DerazReply::string("2"); }));
    QList<DerazReply> replies;
    const HiredisClient::BatchResult received =
        client.receiveAhead([&](qsizetype index, const DerazRawReply &reply) {
            EXPECT_EQ(index, replies.size());
            replies.append(reply.toReply());
        });
    ASSERT_TRUE(received.done) << qPrintable(received.error);
    EXPECT_EQ(replies,
              (QList<DerazReply>{DerazReply::status("OK"), DerazReply::integer(2), DerazReply::string("2")}));
    EXPECT_FALSE(client.hasBatchAhead());
    EXPECT_EQ(client.commandArgv({"GET", "ahead"}), DerazReply::string("2"));
    EXPECT_EQ(client.connectCount(), 1);

    redis.flushAll();

    // A reply that never comes.
    FakeDerazServer fake;
    ASSERT_TRUE(fake.start([](const FakeDerazServer::Command &command, int) {
        FakeDerazServer::Action action{FakeDerazServer::ok()};
        action.hang = command.first() == "GET";
        return action;
    }));
    HiredisClient stuck;
    stuck.setReplyTimeLimitMs(200);
    ASSERT_TRUE(stuck.connect(fake.host(), fake.port()));
    ASSERT_TRUE(stuck.sendAhead(batch.size(), write).done);
    const HiredisClient::BatchResult stuckResult =
        stuck.receiveAhead([](qsizetype, const DerazRawReply &) {});
    EXPECT_FALSE(stuckResult.done);
    const QString &error = stuckResult.error;
    EXPECT_TRUE(error.contains(QStringLiteral("time limit of 0.2 s"))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral("outcome is unknown"))) << qPrintable(error);
    EXPECT_TRUE(stuckResult.outcomeUnknown);
    EXPECT_FALSE(stuck.hasContext());
    EXPECT_FALSE(stuck.hasBatchAhead());
}

// The client calls nobody back for a batch sent ahead: whoever sent it reads its replies
// before anything else uses the client. Any other use while they are unread, whichever
// use that is, drops that batch's connection (logged) rather than take its replies for its
// own, goes out on a new connection, and the batch's own read then fails.
TEST(HiredisClientTest, AnyOtherUseWhileABatchSentAheadIsUnreadDropsItsConnection)
{
    RedisServer &redis = RedisServer::shared();
    ASSERT_TRUE(redis.isRunning() || redis.start()) << qPrintable(redis.error());
    redis.flushAll();
    const QList<DerazArgv> batch = {{"SET", "dropped", "1"}, {"INCR", "dropped"}, {"GET", "dropped"}};
    const HiredisClient::CommandWriter write = writerOf(batch);
    struct Use
    {
        const char *name;
        std::function<bool(HiredisClient &)> run;
    };
    const QList<Use> uses{
        {"a command",
         [](HiredisClient &c) {
             return c.commandArgv({"ECHO", "mine"}) == DerazReply::string("mine");
         }},
        {"a pipeline",
         [](HiredisClient &c) {
             return c.pipeline({{"ECHO", "a"}, {"ECHO", "b"}}) ==
                    QList<DerazReply>{DerazReply::string("a"), DerazReply::string("b")};
         }},
        {"an appended command",
         [](HiredisClient &c) {
             return c.appendCommandArgv({"ECHO", "appended"}) &&
                    c.getReply() == DerazReply::string("appended");
         }},
        {"another batch sent ahead",
         [&](HiredisClient &c) {
             QList<DerazReply> mine;
             return c.sendAhead(1,
                                [](qsizetype, std::string &bytes) {
                                    const QByteArrayView echo[] = {"ECHO", "ahead"};
                                    RespWriter::appendCommand(bytes, echo);
                                    return true;
                                })
                        .done &&
                    c.receiveAhead([&](qsizetype, const DerazRawReply &r) {
                         mine.append(r.toReply());
                     }).done &&
                    mine == QList<DerazReply>{DerazReply::string("ahead")};
         }},
    };
    for (const Use &use : uses) {
        SCOPED_TRACE(use.name);
        HiredisClient client;
        ASSERT_TRUE(client.connect(redis.host(), redis.port()));
        ASSERT_TRUE(client.sendAhead(batch.size(), write).done);
        EXPECT_NE(client.batchAheadNumber(), 0u);
        {
            TestSupport::LogCapture log;
            EXPECT_TRUE(use.run(client));
            EXPECT_TRUE(log.contains(QStringLiteral("never read"))) << qPrintable(log.lines().join('\n'));
        }
        EXPECT_EQ(client.connectCount(), 2);
        EXPECT_EQ(client.batchAheadNumber(), 0u);
        EXPECT_FALSE(client.receiveAhead([](qsizetype, const DerazRawReply &) {}).done);
        // The batch went out before its connection was dropped: the server ran it.
        EXPECT_EQ(client.commandArgv({"GET", "dropped"}), DerazReply::string("2"));
        redis.flushAll();
    }
}

TEST(DerazReplyText, ALimitedDescriptionIsTheStartOfTheWholeOne)
{
    QList<DerazReply> elements;
    for (int i = 0; i < 2000; ++i)
        elements.append(i % 2 ? DerazReply::integer(i)
                              : DerazReply::string("élément-" + QByteArray::number(i)));
    const DerazReply nested = DerazReply::array({DerazReply::status("OK"), DerazReply::array(elements),
                                                 DerazReply::error("ERR x"), DerazReply::nil()});
    const DerazReply bigText = DerazReply::string(QByteArray(1'000'000, 'x'));

    struct Case
    {
        const char *name;
        DerazReply reply;
    };
    for (const Case &c :
         {Case{"nested arrays", nested}, Case{"one large value", bigText},
          Case{"short reply", DerazReply::array({DerazReply::integer(0), DerazReply::nil()})}}) {
        const QString whole = c.reply.describe();
        const QString cut = c.reply.describe(200);
        EXPECT_TRUE(whole.startsWith(cut)) << c.name;
        if (whole.size() <= 200)
            EXPECT_EQ(cut, whole) << c.name;
        else
            EXPECT_GT(cut.size(), 200) << c.name << ": the cut text must show that it was cut";
        EXPECT_LE(cut.size(), 260) << c.name << ": a limited description stops near its limit";
    }
    EXPECT_TRUE(nested.describe().endsWith(QStringLiteral("], (error) ERR x, (nil)]")));
}

// However the client fails for want of its server (the server closed the connection, sent
// no reply within the time limit, sent bytes nobody asked for, refused the password when
// the client connected again), the failure names the server once, and says why.
TEST(HiredisClientFailures, EachNamesTheServerOnce)
{
    using Action = FakeDerazServer::Action;
    using Command = FakeDerazServer::Command;
    const struct
    {
        const char *what;
        std::function<Action(const Command &)> answer;
        QByteArray password;
        // The command that fails: none when the connect fails.
        int commands;
        QString why;
        // The commands go out on the session the client had once connected, or not at all
        // (a session that watches keys).
        bool onFirstSession = false;
    } cases[] = {
        {"connection closed",
         [](const Command &) {
             return Action{{}, true, false};
         },
         {},
         1,
         QStringLiteral("Server closed the connection")},
        {"no reply",
         [](const Command &) {
             return Action{{}, false, true};
         },
         {},
         1,
         QStringLiteral("time limit of 0.2 s")},
        {"bytes nobody asked for",
         [](const Command &) { return Action{FakeDerazServer::ok() + FakeDerazServer::ok()}; }, "pw", 0,
         QStringLiteral("nobody asked for")},
        // The first AUTH is taken, every later one refused; GET closes the connection.
        {"password refused on connecting again",
         [n = std::make_shared<std::atomic_int>(0)](const Command &c) {
             if (c.value(0).toUpper() == "AUTH")
                 return Action{++*n == 1 ? FakeDerazServer::ok() : FakeDerazServer::error("WRONGPASS no")};
             return Action{{}, true, false};
         },
         "pw", 2, QStringLiteral("WRONGPASS no")},
        // The first GET loses the session; the second is not sent on another one.
        {"session lost while it watched keys",
         [](const Command &) {
             return Action{{}, true, false};
         },
         {},
         2,
         QStringLiteral("The session that watched the keys of this change was lost"),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer fake(c.answer);
        const QString server = QStringLiteral("%1:%2").arg(fake.server.host()).arg(fake.server.port());
        HiredisClient client;
        client.setPassword(c.password);
        client.setReplyTimeLimitMs(200);
        const bool connected = client.connect(fake.server.host(), fake.server.port());
        ASSERT_EQ(connected, c.commands > 0) << qPrintable(client.lastError());
        DerazReply reply = DerazReply::noReply(client.lastError());
        std::optional<HiredisClient::OnSession> held;
        if (c.onFirstSession)
            held.emplace(client, client.session());
        for (int i = 0; i < c.commands; ++i)
            reply = client.commandArgv({"GET", "k"});
        ASSERT_TRUE(reply.isNoReply());
        EXPECT_EQ(reply.errorText().count(server), 1) << qPrintable(reply.errorText());
        EXPECT_TRUE(reply.errorText().contains(c.why)) << qPrintable(reply.errorText());
        EXPECT_EQ(client.lastError(), reply.errorText());
    }
}

// Bytes nobody asked for end the session, and the failure says so once: what the server
// did and that nothing was sent. Whether the connection is closed for it is the caller's
// to tell (the key tree closes it and says so in its own words), so the text does not.
TEST(HiredisClientFailures, BytesNobodyAskedForAreToldWithoutSayingTheConnectionWasClosed)
{
    ScriptedServer fake([](const FakeDerazServer::Command &) {
        return FakeDerazServer::Action{FakeDerazServer::ok() + FakeDerazServer::ok()};
    });
    HiredisClient client;
    client.setPassword("pw");
    ASSERT_FALSE(client.connect(fake.server.host(), fake.server.port()));
    EXPECT_EQ(client.lastError().toStdString(),
              QStringLiteral("%1: Protocol error: the server sent bytes nobody asked for, so its replies "
                             "cannot be trusted; nothing was sent.")
                  .arg(HiredisClient::serverAddress(fake.server.host(), fake.server.port()))
                  .toStdString());
}

namespace {

// The clients of the server other than the one asking (each command of the test server
// comes on a socket of its own, the one running CLIENT LIST).
QList<QByteArray> clientsBesidesTheAsker(const RedisServer &redis)
{
    QList<QByteArray> others;
    for (const QByteArray &line : redis.command({"CLIENT", "LIST"}).split('\n')) {
        const QByteArray client = line.trimmed();
        if (!client.isEmpty() && !client.startsWith('$') && !client.contains("cmd=client|list"))
            others.append(client);
    }
    return others;
}

// The connections the server has accepted so far, from INFO stats; -1 when unreadable.
qint64 connectionsAccepted(const RedisServer &redis)
{
    const QByteArray field = "total_connections_received:";
    const QByteArray info = redis.command({"INFO", "stats"});
    const qsizetype at = info.indexOf(field);
    if (at < 0)
        return -1;
    const qsizetype from = at + field.size();
    return info.mid(from, info.indexOf('\r', from) - from).toLongLong();
}

} // namespace

// Once the process ends every session (the application quits), no session of it reaches a
// server again: the open one's next command fails without connecting again, and one made
// afterwards fails to connect, each saying why; the server is left with no connection of
// ours and accepted none after the end. The end holds for the whole process, so this runs
// in a child process of its own, which names each promise broken and then exits with 1.
TEST(HiredisClientDeathTest, AfterEverySessionIsEndedNoSessionConnectsAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int failures = [] {
                QStringList broken;
                const auto check = [&broken](bool holds, const QString &what) {
                    if (!holds)
                        broken.append(what);
                };
                RedisServer redis;
                if (!redis.start()) {
                    std::fprintf(stderr, "no server: %s\n", qPrintable(redis.error()));
                    return 1;
                }
                const QString refused =
                    QStringLiteral("127.0.0.1:%1: the application is quitting, so no connection is made")
                        .arg(redis.port());

                HiredisClient before;
                check(before.connect(redis.host(), redis.port()), "the session before the end connects");
                check(before.commandArgv({"CLIENT", "SETNAME", "before-the-end"}).isOK(),
                      "the session before the end names itself");
                check(waitFor([&] {
                          const QList<QByteArray> others = clientsBesidesTheAsker(redis);
                          return others.size() == 1 && others.constFirst().contains("name=before-the-end");
                      }),
                      "the server lists the session before the end");

                HiredisSession::endEverySession();
                const qint64 acceptedAtTheEnd = connectionsAccepted(redis);

                const DerazReply reply = before.commandArgv({"SET", "written-after-the-end", "v"});
                check(reply.isNoReply(), "the open session's command after the end gets no reply");
                check(reply.errorText() == refused,
                      "the open session's command says the application is quitting (it says: " +
                          reply.errorText() + ")");
                check(before.connectCount() == 1 && !before.hasContext(),
                      "the open session did not connect again");

                HiredisClient after;
                check(!after.connect(redis.host(), redis.port()),
                      "a session made after the end does not connect");
                check(after.lastError() == refused,
                      "the session made after the end says the application is quitting (it says: " +
                          after.lastError() + ")");
                check(after.connectCount() == 0 && !after.hasContext(),
                      "the session made after the end holds no connection");

                // Only the connection asking for the count came since the end.
                const qint64 acceptedAfterwards = connectionsAccepted(redis);
                check(acceptedAtTheEnd >= 0 && acceptedAfterwards == acceptedAtTheEnd + 1,
                      QStringLiteral(
                          "the server accepted no connection since the end but the asker's (%1 more)")
                          .arg(acceptedAfterwards - acceptedAtTheEnd - 1));
                check(waitFor([&] { return clientsBesidesTheAsker(redis).isEmpty(); }),
                      "no client of ours is left on the server (left: " +
                          QString::fromLatin1(clientsBesidesTheAsker(redis).join(" | ")) + ")");
                check(redis.command({"EXISTS", "written-after-the-end"}) == ":0\r\n",
                      "the command after the end did not reach the server");
                for (const QString &what : broken)
                    std::fprintf(stderr, "broken: %s\n", qPrintable(what));
                return int(broken.size());
            }();
            std::fflush(stderr);
            std::_Exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
