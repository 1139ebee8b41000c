// Connecting a profile and loading its sixteen databases.

#include "DerazTestHelpers.h"

#include <kestrune/data/deraz/DerazPagesInTurn.h>
#include <kestrune/data/deraz/HiredisClient.h>

#include <bastwick/platform/DispatchQueue.h>

#include "support/FakeDerazServer.h"
#include "support/RedisServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

using namespace DerazTest;
using TestSupport::FakeDerazServer;
using TestSupport::RedisServer;

namespace {

class DerazConnectionTest : public ServerTest
{
};

} // namespace

TEST_F(DerazConnectionTest, LoadsSixteenDatabasesWithKeysOnlyInDatabaseThree)
{
    const QByteArrayList keys = {"plain", "with blank", QByteArray("nul\0byte", 8), "bad\xff\xfe utf8"};
    HiredisClient probe;
    ASSERT_TRUE(probe.connect(redis().host(), redis().port()));
    probe.commandArgv({"SELECT", "3"});
    for (const QByteArray &k : keys)
        ASSERT_TRUE(probe.commandArgv({"SET", k, "v"}).isOK());

    const Connected c = connectTo(redis().host(), redis().port());
    ASSERT_FALSE(c.error) << qPrintable(describe(c.error));
    ASSERT_EQ(c.databases.size(), 16);
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(c.db(i));
        EXPECT_EQ(c.db(i)->name(), QStringLiteral("DB%1").arg(i));
        EXPECT_EQ(c.db(i)->number(), i);
        if (i != 3) {
            EXPECT_EQ(c.db(i)->numberOfKeys(), 0) << "DB" << i;
        }
    }
    QByteArrayList loaded = c.db(3)->keys().toList();
    std::sort(loaded.begin(), loaded.end());
    QByteArrayList expected = keys;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loaded, expected);

    // The connection lists its databases while the store holds them.
    auto connection = c.db(3)->derazConnection();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->databases().size(), 16);
    EXPECT_EQ(connection->databaseWithName(QStringLiteral("DB3")), c.db(3));
    EXPECT_EQ(c.store->databaseWithName(QStringLiteral("DB15")), c.db(15));
}

TEST_F(DerazConnectionTest, FetchAnswersTheLoadedListUntilReload)
{
    const Connected first = connectTo(redis().host(), redis().port());
    ASSERT_FALSE(first.error);
    bool called = false;
    DBStore::DatabaseList again;
    first.store->fetchDatabasesWithCallback(
        [&](const DBStore::DatabaseList &dbs, const auto &, const auto &) {
            again = dbs;
            called = true;
        });
    EXPECT_TRUE(called) << "a loaded store answers at once";
    ASSERT_EQ(again.size(), 16);
    EXPECT_EQ(again.first(), first.databases.first());

    HiredisClient probe;
    ASSERT_TRUE(probe.connect(redis().host(), redis().port()));
    probe.commandArgv({"SET", "new", "1"});
    first.store->reload();
    EXPECT_FALSE(first.store->isLoaded());
    bool done = false;
    first.store->fetchDatabasesWithCallback(
        [&](const DBStore::DatabaseList &dbs, const auto &, const auto &) {
            again = dbs;
            done = true;
        });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_EQ(again.size(), 16);
    EXPECT_NE(again.first(), first.databases.first());
    EXPECT_EQ(std::dynamic_pointer_cast<DerazDatabase>(again.first())->keys().toList(),
              QByteArrayList{"new"});
}

TEST_F(DerazConnectionTest, RefusesWhatCannotConnect)
{
    RedisServer secured;
    ASSERT_TRUE(secured.start()) << qPrintable(secured.error());
    // Set after start: the fixture's readiness check is a PING without password.
    secured.command({"CONFIG", "SET", "requirepass", "pw"});
    // Servers that answer SELECT but refuse KEYS: by access rule, and by a disabled command.
    RedisServer keysDenied;
    ASSERT_TRUE(keysDenied.start()) << qPrintable(keysDenied.error());
    keysDenied.command({"SET", "hidden", "1"});
    keysDenied.command({"ACL", "SETUSER", "default", "-keys"});
    RedisServer keysDisabled;
    ASSERT_TRUE(keysDisabled.start({"--rename-command", "KEYS", ""})) << qPrintable(keysDisabled.error());

    struct Case
    {
        const char *name;
        std::shared_ptr<DBProfile> profile;
        bool connects;
        QString errorPart;
    };
    const QList<Case> cases = {
        {"closed port", profileFor(QStringLiteral("127.0.0.1"), RedisServer::freePort()), false,
         QStringLiteral("server connect failed!")},
        {"no host", profileFor(QString(), redis().port()), false, QStringLiteral("no host")},
        {"password required but not given", profileFor(secured.host(), secured.port()), false,
         QStringLiteral("NOAUTH")},
        {"wrong password", profileFor(secured.host(), secured.port(), QStringLiteral("bad")), false,
         QStringLiteral("pass")},
        {"right password", profileFor(secured.host(), secured.port(), QStringLiteral("pw")), true, QString()},
        {"KEYS refused by an access rule", profileFor(keysDenied.host(), keysDenied.port()), false,
         QStringLiteral("no permissions to run the 'keys' command")},
        {"KEYS disabled", profileFor(keysDisabled.host(), keysDisabled.port()), false,
         QStringLiteral("unknown command")},
    };
    for (const Case &c : cases) {
        const Connected result = connectProfile(c.profile);
        ASSERT_TRUE(result.store) << c.name;
        if (c.connects) {
            EXPECT_FALSE(result.error) << c.name << ": " << qPrintable(describe(result.error));
            EXPECT_EQ(result.databases.size(), 16) << c.name;
        } else {
            ASSERT_TRUE(result.error) << c.name;
            EXPECT_EQ(result.error->domain, QStringLiteral("com.fenwarp.Deraz.error"));
            EXPECT_EQ(result.error->code, 1);
            EXPECT_TRUE(result.error->description.contains(c.errorPart, Qt::CaseInsensitive))
                << c.name << ": " << qPrintable(result.error->description);
            // Every failed connect is told alike first, a refused password too.
            EXPECT_TRUE(result.error->description.startsWith(QStringLiteral("server connect failed! ")))
                << c.name << ": " << qPrintable(result.error->description);
            EXPECT_TRUE(result.databases.isEmpty()) << c.name;
            EXPECT_FALSE(result.store->isLoaded()) << c.name << ": the next fetch tries again";
        }
    }
}

// The connect narrows the port to 16 bits: a port above 65535 would reach the server on
// the port it wraps to, while everything names the port the user typed.
TEST_F(DerazConnectionTest, APortNoServerCanListenOnIsRefusedBeforeAnyConnect)
{
    RedisServer wrapTarget;
    ASSERT_TRUE(wrapTarget.start()) << qPrintable(wrapTarget.error());
    const qint64 port = wrapTarget.port();
    const auto connectionsReceived = [&] {
        const QByteArray info = wrapTarget.command({"INFO", "stats"});
        const qsizetype at = info.indexOf("total_connections_received:");
        return at < 0 ? -1 : info.mid(at + 27, info.indexOf('\r', at) - at - 27).toLongLong();
    };

    for (const qint64 refused :
         {port + 65536, port + (qint64(1) << 32), qint64(65536), qint64(0), qint64(-1)}) {
        // Each look at the counter is itself one connection.
        const qint64 before = connectionsReceived();
        ASSERT_GT(before, 0);
        const Connected result = connectProfile(ProfileTest::derazProfile(wrapTarget.host(), refused));
        ASSERT_TRUE(result.error) << refused << " connected";
        EXPECT_EQ(result.error->code, 1);
        EXPECT_EQ(result.error->description,
                  QStringLiteral("server connect failed! %1:%2: the port is not a number from 1 to 65535.")
                      .arg(wrapTarget.host())
                      .arg(refused));
        EXPECT_TRUE(result.databases.isEmpty());
        EXPECT_EQ(connectionsReceived(), before + 1) << refused << " reached the server on " << port;
    }
    // The same server on its own port connects: the refusal is the port's alone.
    EXPECT_FALSE(connectProfile(ProfileTest::derazProfile(wrapTarget.host(), port)).error);
}

TEST_F(DerazConnectionTest, ServerWithFewerDatabasesLeavesTheMissingOnesEmpty)
{
    RedisServer small;
    ASSERT_TRUE(small.start({"--databases", "4"})) << qPrintable(small.error());
    HiredisClient probe;
    ASSERT_TRUE(probe.connect(small.host(), small.port()));
    probe.commandArgv({"SET", "in-db0", "1"});

    const Connected c = connectTo(small.host(), small.port());
    ASSERT_FALSE(c.error) << qPrintable(describe(c.error));
    ASSERT_EQ(c.databases.size(), 16);
    EXPECT_EQ(c.db(0)->keys().toList(), QByteArrayList{"in-db0"});
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(c.db(i)->numberOfKeys(), 0) << "DB" << i;
    // The tracked selection is the last database whose SELECT answered OK.
    EXPECT_EQ(c.db(0)->derazConnection()->deraz()->selectedDatabase(), std::optional<qint64>(3));
}

// A database whose SELECT the server refuses cannot be read: its empty key list says
// nothing of what it holds, and the connection tells it apart from an empty one. Choosing
// it tells the server's refusal naming that server, as an answer (the connection stays
// usable); a server that is gone gives no answer.
TEST_F(DerazConnectionTest, DatabasesWhoseSelectIsRefusedAreNotRead)
{
    RedisServer fewer;
    ASSERT_TRUE(fewer.start({"--databases", "4"})) << qPrintable(fewer.error());
    RedisServer selectDenied;
    ASSERT_TRUE(selectDenied.start()) << qPrintable(selectDenied.error());
    selectDenied.command({"SET", "hidden", "1"});
    selectDenied.command({"ACL", "SETUSER", "default", "-select"});
    RedisServer stopping;
    ASSERT_TRUE(stopping.start()) << qPrintable(stopping.error());
    // Chooses the database: its error, and whether the server answered.
    const auto select = [](DerazDatabase &db) {
        std::optional<std::pair<std::optional<Bastwick::Error>, bool>> outcome;
        db.chooseSelf(DerazDatabase::SelectCompletion(
            [&](const std::optional<Bastwick::Error> &e, bool answered) { outcome.emplace(e, answered); }));
        EXPECT_TRUE(waitFor([&] { return outcome.has_value(); }, 20000));
        return outcome.value_or(std::pair(std::optional<Bastwick::Error>(), true));
    };

    struct Case
    {
        const char *name;
        RedisServer *server;
        QList<int> read;
        QString refusal; // of choosing DB5, or nothing when it is chosen
    };
    const QList<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const QList<Case> cases = {
        {"every SELECT answered", &redis(), all, QString()},
        {"a server of four databases", &fewer, {0, 1, 2, 3}, QStringLiteral("ERR DB index is out of range")},
        {"a user who may not select",
         &selectDenied,
         {},
         QStringLiteral("NOPERM this user has no permissions to run the 'select' command")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Connected connected = connectTo(c.server->host(), c.server->port());
        ASSERT_FALSE(connected.error) << qPrintable(describe(connected.error));
        ASSERT_EQ(connected.databases.size(), 16);
        const auto connection = connected.db(0)->derazConnection();
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(connection->keysWereRead(i), c.read.contains(i)) << "DB" << i;
            EXPECT_EQ(connected.db(i)->numberOfKeys(), 0) << "DB" << i;
        }
        const auto [error, answered] = select(*connected.db(5));
        EXPECT_TRUE(answered);
        if (c.refusal.isEmpty()) {
            EXPECT_FALSE(error) << qPrintable(describe(error));
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, 1);
        EXPECT_EQ(error->description,
                  QStringLiteral("%1:%2: ").arg(c.server->host()).arg(c.server->port()) + c.refusal)
            << qPrintable(error->description);
    }
    const Connected gone = connectTo(stopping.host(), stopping.port());
    ASSERT_FALSE(gone.error) << qPrintable(describe(gone.error));
    stopping.stop();
    const auto [error, answered] = select(*gone.db(5));
    EXPECT_FALSE(answered) << "a server that is gone gives no answer";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description.count(QStringLiteral("%1:%2").arg(stopping.host()).arg(stopping.port())), 1)
        << qPrintable(error->description);
}

TEST_F(DerazConnectionTest, ConnectionLostWhileLoadingFailsTheConnect)
{
    FakeDerazServer fake;
    int execs = 0;
    fake.start([&execs](const FakeDerazServer::Command &c, int) {
        if (c.first() == "MULTI")
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        if (c.first() == "EXEC") {
            if (++execs > 2)
                return FakeDerazServer::Action{{}, true};
            return FakeDerazServer::Action{FakeDerazServer::array(
                {FakeDerazServer::ok(), FakeDerazServer::array({FakeDerazServer::bulk("k")})})};
        }
        return FakeDerazServer::Action{FakeDerazServer::status("QUEUED")};
    });
    const Connected c = connectTo(fake.host(), fake.port());
    ASSERT_TRUE(c.error);
    EXPECT_EQ(c.error->code, 1);
    EXPECT_TRUE(c.databases.isEmpty());
}

TEST_F(DerazConnectionTest, ContainerServesOnlyTheDerazScheme)
{
    auto profile = profileFor(QStringLiteral("h"), 1);
    EXPECT_TRUE(DerazContainer::sharedInstance().canConnectToDBProfile(*profile));
    profile->setScheme(QStringLiteral("Deraz"));
    EXPECT_FALSE(DerazContainer::sharedInstance().canConnectToDBProfile(*profile));
    EXPECT_EQ(DBContainer::sharedInstance().primaryURLScheme(), QStringLiteral("mysql"));

    auto same = profileFor(QStringLiteral("h"), 1);
    EXPECT_NE(DerazContainer::sharedInstance().storeWithDBProfile(same),
              DerazContainer::sharedInstance().storeWithDBProfile(same));
    same->setUrl(QString());
    EXPECT_FALSE(DerazContainer::sharedInstance().storeWithDBProfile(same));
}

TEST_F(DerazConnectionTest, RepliesOfUnexpectedShapeBecomeErrors)
{
    // A server that loads normally, then answers reads with short or odd EXEC arrays.
    FakeDerazServer fake;
    QByteArray readExec;
    TestSupport::QueuedCommands transactions;
    fake.start([&readExec, &transactions](const FakeDerazServer::Command &c, int connection) {
        const QByteArray name = c.first().toUpper();
        const bool queued = transactions.queued(c, connection);
        if (name == "MULTI" || (name == "SELECT" && !queued))
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        if (name == "EXEC" && readExec.isEmpty())
            return FakeDerazServer::Action{FakeDerazServer::array(
                {FakeDerazServer::ok(), FakeDerazServer::array({FakeDerazServer::bulk("k")})})};
        if (name == "EXEC")
            return FakeDerazServer::Action{readExec};
        return FakeDerazServer::Action{FakeDerazServer::status("QUEUED")};
    });
    const Connected c = connectTo(fake.host(), fake.port());
    ASSERT_FALSE(c.error) << qPrintable(describe(c.error));
    auto db = c.db(0);

    struct Case
    {
        const char *name;
        QByteArray exec;
    };
    const QList<Case> cases = {
        {"short EXEC array", FakeDerazServer::array({FakeDerazServer::status("string")})},
        {"TTL that is not an integer",
         FakeDerazServer::array({FakeDerazServer::status("string"), FakeDerazServer::bulk("soon")})},
        {"EXEC refused", FakeDerazServer::error("EXECABORT Transaction discarded")},
    };
    for (const Case &k : cases) {
        readExec = k.exec;
        Bastwick::Error error;
        const QList<DerazUnit> units = db->derazUnitsFromKeys({"k"}, &error);
        EXPECT_TRUE(units.isEmpty()) << k.name;
        EXPECT_EQ(error.code, 1) << k.name;
        EXPECT_FALSE(error.description.isEmpty()) << k.name;

        bool failed = false;
        db->fetchKeyInfo(
            "k", [](const auto &) {}, [&failed](const Bastwick::Error &) { failed = true; });
        EXPECT_TRUE(waitFor([&] { return failed; }))
            << k.name << ": reads report through the failure callback";
    }

    readExec = FakeDerazServer::array({FakeDerazServer::ok()});
    const auto error = await([&](auto d) { db->removeKeys({"a", "b"}, d); });
    ASSERT_TRUE(error) << "an EXEC array without one result per command is an error";
}

TEST_F(DerazConnectionTest, ServerRefusalsOfEveryOperationAreReported)
{
    // A server that loads normally, then refuses every command but TYPE and TTL, like one
    // whose user may not read or write values: plain commands get the error, queued ones
    // an error element in EXEC's array. Its SELECT of database 9 answers a number.
    const QByteArray readOnly = "NOPERM this user has no permissions to run this command";
    std::atomic<bool> loaded{false};
    std::mutex lock;
    std::map<int, QByteArrayList> queued; // per connection: command names queued since MULTI
    FakeDerazServer fake;
    fake.start([&](const FakeDerazServer::Command &c, int connection) {
        std::lock_guard<std::mutex> guard(lock);
        const QByteArray name = c.first().toUpper();
        const auto open = queued.find(connection);
        if (name == "MULTI") {
            queued[connection].clear();
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        }
        if (name == "DISCARD" && open != queued.end()) {
            queued.erase(open);
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        }
        if (name == "EXEC") {
            const QByteArrayList names = open == queued.end() ? QByteArrayList() : open->second;
            queued.erase(connection);
            if (!loaded)
                return FakeDerazServer::Action{FakeDerazServer::array(
                    {FakeDerazServer::ok(), FakeDerazServer::array({FakeDerazServer::bulk("k")})})};
            QList<QByteArray> results;
            for (const QByteArray &queuedName : names)
                results.append(queuedName == "TYPE"  ? FakeDerazServer::status("string")
                               : queuedName == "TTL" ? FakeDerazServer::integer(-1)
                                                     : FakeDerazServer::error(readOnly));
            return FakeDerazServer::Action{FakeDerazServer::array(results)};
        }
        if (open != queued.end()) {
            open->second.append(name);
            return FakeDerazServer::Action{FakeDerazServer::status("QUEUED")};
        }
        if (name == "SELECT")
            return FakeDerazServer::Action{c.value(1) == "9" ? FakeDerazServer::integer(0)
                                                             : FakeDerazServer::ok()};
        return FakeDerazServer::Action{FakeDerazServer::error(readOnly)};
    });
    const Connected c = connectTo(fake.host(), fake.port());
    ASSERT_FALSE(c.error) << qPrintable(describe(c.error));
    loaded = true;
    auto db = c.db(0);
    auto db9 = c.db(9);

    struct Case
    {
        const char *name;
        std::function<void(DerazTest::AnyCompletion)> op;
        QString expected; // part of the error's description
    };
    const QString refusal = QString::fromUtf8(readOnly);
    const QString select9 = QStringLiteral("SELECT 9");
    QList<Case> cases = {
        {"removeKey", [&](auto d) { db->removeKey("k", d); }, refusal},
        {"removeKeys",
         [&](auto d) {
             db->removeKeys({"k", "j"}, d);
         },
         refusal},
        {"removeAllKey", [&](auto d) { db->removeAllKey(d); }, refusal},
        {"saveStringKey", [&](auto d) { db->saveStringKey("k", "v", -1, d); }, refusal},
        {"saveStringKey with expiry", [&](auto d) { db->saveStringKey("k", "v", 60, d); }, refusal},
        {"saveHashKey", [&](auto d) { db->saveHashKey("h", "f", "v", d); }, refusal},
        {"removeHashKey", [&](auto d) { db->removeHashKey("h", "f", d); }, refusal},
        {"saveListKey", [&](auto d) { db->saveListKey("l", "v", d); }, refusal},
        {"removeListKey", [&](auto d) { db->removeListKey("l", 0, "a", d); }, refusal},
        {"saveKVs", [&](auto d) { db->saveKVs({QVariant::fromValue(DerazKV("k", "v", -1))}, 0, -1, d); },
         refusal},
        {"execCommandWithError", [&](auto d) { db->execCommandWithError("SET k v", d); }, refusal},
        {"execCommandArrays", [&](auto d) { db->execCommandArrays({QByteArray("SET k v")}, d); }, refusal},
        {"selectSelf answered by a number", [&](auto d) { db9->selectSelf(d); }, select9},
        {"removeAllKey after a SELECT answered by a number", [&](auto d) { db9->removeAllKey(d); }, select9},
    };
    // Reads: the value read refused after TYPE and TTL answered.
    const auto readOne = [&](DerazDatabase::ErrorCompletion done) {
        db->fetchKeyInfo(
            "k", [done](const auto &) { done(std::nullopt); }, [done](const Bastwick::Error &e) { done(e); });
    };
    const auto readPage = [&](DerazDatabase::ErrorCompletion done) {
        db->fetchResultSetForRecordsAtIndexes(
            Bastwick::IndexSet::fromRange(0, 1), [done](const auto &) { done(std::nullopt); },
            [done](const Bastwick::Error &e) { done(e); });
    };
    const auto readSync = [&](DerazDatabase::ErrorCompletion done) {
        Bastwick::Error e;
        const QList<DerazUnit> units = db->derazUnitsFromKeys({"k"}, &e);
        done(e.domain.isEmpty() && !units.isEmpty() ? std::nullopt : std::optional(e));
    };
    cases.append({{"fetchKeyInfo", readOne, refusal},
                  {"a page read", readPage, refusal},
                  {"derazUnitsFromKeys", readSync, refusal}});
    for (const Case &k : cases) {
        const auto error = await(k.op);
        EXPECT_TRUE(error) << k.name << ": a refusal must not complete as success";
        if (!error)
            continue;
        EXPECT_EQ(error->code, 1) << k.name;
        EXPECT_TRUE(error->description.contains(k.expected))
            << k.name << ": " << qPrintable(error->description);
    }
    const QList<FakeDerazServer::Command> received = fake.received();
    const auto flushes = std::count_if(received.begin(), received.end(), [](const auto &command) {
        return command.first().toUpper() == "FLUSHDB";
    });
    EXPECT_EQ(flushes, 1) << "a failed SELECT sends nothing else";
}

// A database whose connection is gone fails every operation with "no connection", and one
// whose connection has no client (its connect failed) with the connect's failure: the
// writes and commands through their completions, the reads through their failure, the
// waiting reads through their error. Reads that wait tell a missing connection as a
// failed connect.
TEST_F(DerazConnectionTest, OperationsWithoutAClientFailWithTheReason)
{
    const QString noConnection = QStringLiteral("no connection");
    const QString connectFailed = QStringLiteral("server connect failed!");
    struct Database
    {
        const char *name;
        std::shared_ptr<DerazDatabase> db;
        QString queued;
    };
    const QList<Database> databases = {
        {"no connection", std::make_shared<DerazDatabase>(nullptr, QStringLiteral("DB1")), noConnection},
        {"no client",
         std::make_shared<DerazDatabase>(
             std::make_shared<DerazConnection>(profileFor(redis().host(), redis().port())),
             QStringLiteral("DB1")),
         connectFailed},
    };
    for (const Database &d : databases) {
        const std::shared_ptr<DerazDatabase> db = d.db;
        const auto asError = [](const QString &reason) {
            return std::optional(derazError(kDerazFailedCode, reason));
        };
        struct Case
        {
            const char *name;
            std::function<void(AnyCompletion)> op;
            QString expected;
        };
        const QList<Case> cases = {
            {"a write", [&](auto done) { db->removeKey("k", done); }, d.queued},
            {"a command", [&](auto done) { db->execCommandWithError("SET k v", done); }, d.queued},
            {"an update",
             [&](auto done) {
                 DerazUnit loaded;
                 loaded.setKey("k");
                 loaded.setType(0);
                 db->updateKVs(loaded, {QVariant::fromValue(DerazKV("k", "v", -1))}, -1, false,
                               [done](const WriteOutcome &outcome, const auto &) { done(outcome.error()); });
             },
             d.queued},
            {"a console line",
             [&](auto done) {
                 db->execCommand("PING", [done, asError](const DerazReply &reply) {
                     done(reply.isNoReply() ? asError(reply.errorText()) : std::nullopt);
                 });
             },
             d.queued},
            {"a choice of the database",
             [&](auto done) {
                 db->chooseSelf([done, asError](const std::optional<Bastwick::Error> &error, bool answered) {
                     done(answered ? asError(QStringLiteral("answered")) : error);
                 });
             },
             d.queued},
            {"a key's read",
             [&](auto done) {
                 db->fetchKeyInfo(
                     "k", [done](const auto &) { done(std::nullopt); },
                     [done](const Bastwick::Error &e) { done(e); });
             },
             d.queued},
            {"a page read",
             [&](auto done) {
                 db->fetchResultSetForRecordsAtIndexes(
                     Bastwick::IndexSet::fromRange(0, 1), [done](const auto &) { done(std::nullopt); },
                     [done](const Bastwick::Error &e) { done(e); });
             },
             d.queued},
            {"a waiting read of keys",
             [&](auto done) {
                 Bastwick::Error error;
                 db->derazUnitsFromKeys({"k"}, &error);
                 done(error.domain.isEmpty() ? std::nullopt : std::optional(error));
             },
             connectFailed},
            {"a waiting read of a key",
             [&](auto done) {
                 Bastwick::Error error;
                 db->derazUnitFromKey("k", &error);
                 done(error.domain.isEmpty() ? std::nullopt : std::optional(error));
             },
             connectFailed},
        };
        for (const Case &c : cases) {
            const std::optional<Bastwick::Error> error = await(c.op);
            ASSERT_TRUE(error) << d.name << ", " << c.name << ": completed as success";
            EXPECT_EQ(error->code, kDerazFailedCode) << d.name << ", " << c.name;
            EXPECT_EQ(error->description, c.expected) << d.name << ", " << c.name;
        }
        EXPECT_FALSE(awaitKeyDetail(db)) << d.name;
    }
}

TEST_F(DerazConnectionTest, ConnectionIsReleasedWithItsDatabases)
{
    Connected c = connectTo(redis().host(), redis().port());
    ASSERT_FALSE(c.error) << qPrintable(describe(c.error));
    std::weak_ptr<DerazConnection> connection = c.db(0)->derazConnection();
    ASSERT_FALSE(connection.expired());
    // The connection's chosen database is kept without owning it, so it makes no cycle.
    connection.lock()->setDatabase(c.db(4));
    EXPECT_EQ(connection.lock()->database(), c.db(4));

    // Every database answers through the same connection until the last holder lets go.
    const auto error = await([&](auto done) { c.db(4)->removeAllKey(done); });
    EXPECT_FALSE(error) << qPrintable(describe(error));
    c.databases.clear();
    EXPECT_FALSE(connection.expired()) << "the store still holds the databases";
    c.store->reload();
    EXPECT_TRUE(waitFor([&] { return connection.expired(); })) << "released once nothing holds its databases";

    // The store's database management opens a fresh connection, which offers none of
    // it, and closes it again: no server connection is left behind.
    HiredisClient probe;
    ASSERT_TRUE(probe.connect(redis().host(), redis().port()));
    const auto clients = [&probe] { return probe.commandArgv({"CLIENT", "LIST"}).text().count('\n'); };
    const qsizetype before = clients();
    EXPECT_FALSE(c.store->createDatabase(QStringLiteral("DB16"), {}));
    EXPECT_FALSE(c.store->renameDatabase(QStringLiteral("DB1"), QStringLiteral("DB2")));
    EXPECT_FALSE(c.store->isLoaded());
    EXPECT_TRUE(waitFor([&] { return clients() == before; }))
        << clients() << " clients, " << before << " before";
}

namespace {

// A connection opened the way the store opens one, with the given reply time limit.
struct Opened
{
    std::shared_ptr<DerazConnection> connection;
    QList<std::shared_ptr<DerazDatabase>> databases;
    Bastwick::Error error;
    bool ok = false;
};

Opened openWithLimit(const QString &host, int port, int limitMs)
{
    Opened out;
    out.connection = std::make_shared<DerazConnection>(profileFor(host, port));
    out.connection->setReplyTimeLimitMs(limitMs);
    out.ok = out.connection->open(&out.error);
    for (const auto &db : out.connection->takeDatabases())
        out.databases.append(std::dynamic_pointer_cast<DerazDatabase>(db));
    return out;
}

} // namespace

TEST_F(DerazConnectionTest, PausedServerFailsOperationsAtTheReplyTimeLimit)
{
    RedisServer server;
    ASSERT_TRUE(server.start()) << qPrintable(server.error());
    server.command({"SET", "k", "v"});
    EXPECT_EQ(std::make_shared<DerazConnection>(profileFor(server.host(), server.port()))->replyTimeLimitMs(),
              60000);
    const Opened opened = openWithLimit(server.host(), server.port(), 1000);
    ASSERT_TRUE(opened.ok) << qPrintable(opened.error.description);
    const auto db = opened.databases.value(0);
    const auto connectCount = [&] {
        int n = 0;
        opened.connection->queue()->sync([&] { n = opened.connection->deraz()->connectCount(); });
        return n;
    };
    const int connectsBefore = connectCount();

    server.pause();
    // Reads, writes, removals and batches each end at the limit with an error naming it.
    // (They touch other keys than k: a command sent before the pause may still run.)
    struct Case
    {
        const char *name;
        std::function<void(DerazTest::AnyCompletion)> start;
    };
    const QList<Case> cases = {
        {"removal", [&](auto done) { db->removeKey("gone", done); }},
        {"write", [&](auto done) { db->saveStringKey("n", "1", -1, done); }},
        {"removal of many",
         [&](auto done) {
             db->removeKeys({"x", "y"}, done);
         }},
        {"batch", [&](auto done) { db->execCommandArrays({QByteArray("SET a 1")}, done); }},
        {"read",
         [&](auto done) {
             db->fetchKeyInfo(
                 "k", [done](const auto &) { done(std::nullopt); },
                 [done](const Bastwick::Error &e) { done(e); });
         }},
    };
    for (const Case &c : cases) {
        const auto error = await(c.start);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code, 1) << c.name;
        EXPECT_TRUE(error->description.contains(QStringLiteral("time limit of 1 s")))
            << c.name << ": " << qPrintable(error->description);
    }
    // A load ends at the limit too.
    const Opened second = openWithLimit(server.host(), server.port(), 1000);
    EXPECT_FALSE(second.ok);
    EXPECT_TRUE(second.error.description.contains(QStringLiteral("time limit of 1 s")))
        << qPrintable(second.error.description);

    // A console line has no limit: well past it, it still waits for the server.
    bool consoleDone = false;
    DerazReply consoleReply;
    db->execCommand("GET k", [&](const DerazReply &r) {
        consoleReply = r;
        consoleDone = true;
    });
    EXPECT_FALSE(waitFor([&] { return consoleDone; }, 2500)) << qPrintable(consoleReply.describe());
    server.resume();
    ASSERT_TRUE(waitFor([&] { return consoleDone; }, 10000));
    EXPECT_EQ(consoleReply, DerazReply::string("v"));

    // Each timed-out operation dropped its context; the next one connected afresh.
    EXPECT_FALSE(await([&](auto done) { db->removeKey("k", done); }));
    EXPECT_GT(connectCount(), connectsBefore);
}

// A server that is slow rather than gone applies a change it received after the time limit
// has ended the operation: the error says that the outcome is unknown, and only an
// operation that sent a change says so. A transaction sends its MULTI alone first: when
// that is what the slow server holds, nothing of the change went out, and the error says
// that nothing was applied.
TEST_F(DerazConnectionTest, AChangeThatTimesOutMayStillBeAppliedAndTheErrorSaysSo)
{
    RedisServer server;
    ASSERT_TRUE(server.start()) << qPrintable(server.error());
    TestSupport::TempDir dir;
    const QString importPath = dir.path(QStringLiteral("import.txt"));
    {
        QFile file(importPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SET imported 1\n");
    }
    const QString unknown = QStringLiteral("outcome is unknown");
    struct Case
    {
        const char *name;
        std::function<void(const std::shared_ptr<DerazDatabase> &, DerazTest::AnyCompletion)> start;
        QByteArray key; // the key the change makes; empty: a read
        bool transaction = false;
    };
    const QList<Case> cases = {
        {"batch", [](auto db, auto done) { db->execCommandArrays({QByteArray("SET batched 1")}, done); },
         "batched", true},
        {"import", [&](auto db, auto done) { db->importFile(importPath, done); }, "imported", true},
        {"write", [](auto db, auto done) { db->saveStringKey("written", "1", -1, done); }, "written"},
        {"read",
         [](auto db, auto done) {
             db->fetchKeyInfo(
                 "k", [done](const auto &) { done(std::nullopt); },
                 [done](const Bastwick::Error &e) { done(e); });
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Right after the load the last database is the selected one: its operations send
        // no SELECT first, so the change itself is what reaches the paused server.
        const Opened opened = openWithLimit(server.host(), server.port(), 1000);
        ASSERT_TRUE(opened.ok) << qPrintable(opened.error.description);
        const auto db = opened.databases.value(15);
        server.pause();
        const auto error = await([&](auto done) { c.start(db, done); });
        server.resume();
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->description.contains(QStringLiteral("time limit of 1 s")))
            << qPrintable(error->description);
        EXPECT_EQ(error->description.contains(unknown), !c.key.isEmpty() && !c.transaction)
            << qPrintable(error->description);
        if (c.key.isEmpty())
            continue;
        HiredisClient probe;
        ASSERT_TRUE(probe.connect(server.host(), server.port()));
        if (c.transaction) {
            EXPECT_EQ(error->code, 1);
            EXPECT_TRUE(error->description.contains(QStringLiteral("nothing of it was applied")))
                << qPrintable(error->description);
            EXPECT_EQ(probe.pipeline({{"SELECT", "15"}, {"EXISTS", c.key}}).constLast(),
                      DerazReply::integer(0));
            continue;
        }
        EXPECT_TRUE(waitFor([&] {
            return probe.pipeline({{"SELECT", "15"}, {"EXISTS", c.key}}).constLast() ==
                   DerazReply::integer(1);
        })) << "the server applied the change after the error";
    }
}

namespace {

// Starts a server that loads (every database empty) and answers SETEX and SETNX, but
// never answers DEL: a removal waits in its read until the connection ends. delReceived
// is set once a DEL came.
void serveWithoutAnsweringDel(FakeDerazServer &fake, std::atomic<bool> &delReceived)
{
    auto transactions = std::make_shared<TestSupport::QueuedCommands>();
    fake.start([&delReceived, transactions](const FakeDerazServer::Command &c, int connection) {
        const QByteArray name = c.first().toUpper();
        const bool queued = transactions->queued(c, connection);
        if (name == "DEL") {
            delReceived = true;
            return FakeDerazServer::Action{{}, false, true};
        }
        if (name == "MULTI" || (name == "SELECT" && !queued) || name == "SETEX")
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        if (name == "EXEC")
            return FakeDerazServer::Action{
                FakeDerazServer::array({FakeDerazServer::ok(), FakeDerazServer::array({})})};
        if (name == "SETNX")
            return FakeDerazServer::Action{FakeDerazServer::integer(1)};
        return FakeDerazServer::Action{FakeDerazServer::status("QUEUED")};
    });
}

} // namespace

TEST_F(DerazConnectionTest, CloseEndsAnOperationBlockedOnTheServerAtOnce)
{
    FakeDerazServer fake;
    std::atomic<bool> delReceived{false};
    serveWithoutAnsweringDel(fake, delReceived);
    // A limit far beyond the waits below: only the close can end the removal in time.
    Opened opened = openWithLimit(fake.host(), fake.port(), 600000);
    ASSERT_TRUE(opened.ok) << qPrintable(opened.error.description);
    bool done = false;
    std::optional<Bastwick::Error> error;
    opened.databases.value(0)->removeKey("k", [&](const WriteOutcome &outcome) {
        error = outcome.error();
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return delReceived.load(); }));

    EXPECT_TRUE(opened.connection->close(nullptr));
    ASSERT_TRUE(waitFor([&] { return done; }, 5000)) << "close shuts the socket down";
    ASSERT_TRUE(error);
    // The DEL had gone out: whether the server applied it is unknown.
    EXPECT_EQ(error->code, kDerazOutcomeUnknownCode);

    // Released on this thread, the connection hands its queue to the queue's own worker.
    std::weak_ptr<DerazConnection> weak = opened.connection;
    opened = Opened();
    EXPECT_TRUE(waitFor([&] { return weak.expired(); }));
}

// A console line cut by the application's own close (the user closed the connection)
// tells that close, not the server's: the reply never came because the connection was
// closed here. A command that may write says, as any write cut short does, that its
// outcome is unknown.
TEST_F(DerazConnectionTest, ALineCutByTheApplicationsOwnCloseSaysTheConnectionWasClosed)
{
    // A server that loads, then never answers the console's commands.
    FakeDerazServer fake;
    std::atomic<int> waiting{0};
    TestSupport::QueuedCommands transactions;
    fake.start([&waiting, &transactions](const FakeDerazServer::Command &c, int connection) {
        const QByteArray name = c.first().toUpper();
        const bool queued = transactions.queued(c, connection);
        if (name == "MULTI" || (name == "SELECT" && !queued))
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        if (name == "EXEC")
            return FakeDerazServer::Action{
                FakeDerazServer::array({FakeDerazServer::ok(), FakeDerazServer::array({})})};
        if (queued)
            return FakeDerazServer::Action{FakeDerazServer::status("QUEUED")};
        ++waiting;
        return FakeDerazServer::Action{{}, false, true};
    });
    const QString closed = QStringLiteral("%1: The connection was closed before the reply came.")
                               .arg(HiredisClient::serverAddress(fake.host(), fake.port()));
    const struct
    {
        const char *line;
        QString told;
    } cases[] = {
        {"GET k", closed},
        {"BLPOP k 0", closed + QLatin1Char(' ') + HiredisClient::outcomeUnknownText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // No time limit: only the close can end the line.
        Opened opened = openWithLimit(fake.host(), fake.port(), 0);
        ASSERT_TRUE(opened.ok) << qPrintable(opened.error.description);
        const int before = waiting;
        std::optional<DerazReply> reply;
        opened.databases.value(0)->execCommand(c.line, [&](const DerazReply &r) { reply = r; });
        ASSERT_TRUE(waitFor([&] { return waiting > before; }));
        EXPECT_TRUE(opened.connection->close(nullptr));
        ASSERT_TRUE(waitFor([&] { return reply.has_value(); }, 5000));
        EXPECT_TRUE(reply->isNoReply());
        EXPECT_EQ(reply->errorText().toStdString(), c.told.toStdString());
    }
}

// A connection the application closed is closed for good: an operation still queued
// behind the one the close cut, and any started later, fail saying so, and none of them
// reaches the server on a new connection (before, the next operation connected again and
// wrote).
TEST_F(DerazConnectionTest, AConnectionTheApplicationClosedConnectsNoMore)
{
    FakeDerazServer fake;
    std::atomic<bool> delReceived{false};
    serveWithoutAnsweringDel(fake, delReceived);
    Opened opened = openWithLimit(fake.host(), fake.port(), 600000);
    ASSERT_TRUE(opened.ok) << qPrintable(opened.error.description);
    const auto db = opened.databases.value(0);
    std::optional<WriteOutcome> cut;
    db->removeKey("k", [&](const WriteOutcome &outcome) { cut = outcome; });
    ASSERT_TRUE(waitFor([&] { return delReceived.load(); }));
    std::optional<WriteOutcome> queued;
    db->saveStringKey("s", "v", -1, [&](const WriteOutcome &outcome) { queued = outcome; });
    const int connections = fake.connections();

    EXPECT_TRUE(opened.connection->close(nullptr));
    ASSERT_TRUE(waitFor([&] { return cut && queued; }, 5000));
    EXPECT_EQ(cut->kind(), WriteOutcome::Kind::OutcomeUnknown) << qPrintable(cut->reason());
    const QString closed = QStringLiteral("%1: The connection was closed, so nothing was sent.")
                               .arg(HiredisClient::serverAddress(fake.host(), fake.port()));
    EXPECT_EQ(queued->kind(), WriteOutcome::Kind::Refused) << qPrintable(queued->reason());
    EXPECT_EQ(queued->reason().toStdString(), closed.toStdString());
    const auto later = await([&](auto d) { db->saveStringKey("t", "v", 60, d); });
    ASSERT_TRUE(later);
    EXPECT_EQ(later->description.toStdString(), closed.toStdString());
    EXPECT_EQ(fake.connections(), connections) << "no new connection to the server";
    for (const FakeDerazServer::Command &command : fake.received())
        EXPECT_FALSE(command.first().toUpper().startsWith("SET")) << "nothing was written";
}

// A change whose keys are watched goes out on the session that watched them or not at
// all. When the application's own close cuts that session between the watch and the
// change, the failure says the connection was closed: the socket only reports that it
// ended, which would blame the server.
TEST_F(DerazConnectionTest, AWatchingSessionCutByTheApplicationsOwnCloseSaysTheConnectionWasClosed)
{
    FakeDerazServer fake;
    fake.start(
        [](const FakeDerazServer::Command &, int) { return FakeDerazServer::Action{FakeDerazServer::ok()}; });
    HiredisClient client;
    ASSERT_TRUE(client.connect(fake.host(), fake.port())) << qPrintable(client.lastError());
    ASSERT_TRUE(client.commandArgv({"WATCH", "k"}).isOK());
    const HiredisClient::OnSession watching(client, client.session());

    client.shutdownSocket();
    const DerazReply reply = client.commandArgv({"SET", "k", "v"});
    ASSERT_TRUE(reply.isNoReply());
    EXPECT_EQ(reply.errorText().toStdString(),
              QStringLiteral("%1: The session that watched the keys of this change was lost before the "
                             "change went out (the connection was closed); nothing was written.")
                  .arg(HiredisClient::serverAddress(fake.host(), fake.port()))
                  .toStdString());
    EXPECT_EQ(fake.connections(), 1);
    for (const FakeDerazServer::Command &command : fake.received())
        EXPECT_NE(command.first().toUpper(), "SET") << "nothing was written";
}

TEST_F(DerazConnectionTest, ReadsSendTheirCommandsInTheirOrder)
{
    // A server whose every database holds the string keys "a" and "b"; it records what it
    // receives, so each read's commands and their order can be checked exactly.
    std::mutex lock;
    std::map<int, QByteArrayList> queued; // per connection: command names queued since MULTI
    std::atomic<bool> loaded{false};
    FakeDerazServer fake;
    fake.start([&](const FakeDerazServer::Command &c, int connection) {
        std::lock_guard<std::mutex> guard(lock);
        const QByteArray name = c.first().toUpper();
        const auto open = queued.find(connection);
        if (name == "MULTI") {
            queued[connection].clear();
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        }
        if (name == "EXEC") {
            const QByteArrayList names = open == queued.end() ? QByteArrayList() : open->second;
            queued.erase(connection);
            if (!loaded)
                return FakeDerazServer::Action{FakeDerazServer::array(
                    {FakeDerazServer::ok(),
                     FakeDerazServer::array({FakeDerazServer::bulk("a"), FakeDerazServer::bulk("b")})})};
            QList<QByteArray> results;
            for (const QByteArray &queuedName : names)
                results.append(queuedName == "TYPE"  ? FakeDerazServer::status("string")
                               : queuedName == "TTL" ? FakeDerazServer::integer(-1)
                                                     : FakeDerazServer::bulk("v"));
            return FakeDerazServer::Action{FakeDerazServer::array(results)};
        }
        if (open != queued.end()) {
            open->second.append(name);
            return FakeDerazServer::Action{FakeDerazServer::status("QUEUED")};
        }
        if (name == "GET")
            return FakeDerazServer::Action{FakeDerazServer::bulk("v")};
        return FakeDerazServer::Action{FakeDerazServer::ok()};
    });
    const Connected c = connectTo(fake.host(), fake.port());
    ASSERT_FALSE(c.error) << qPrintable(describe(c.error));
    loaded = true;
    auto db = c.db(0);
    ASSERT_TRUE(db);

    // The commands received since the last check, without the SELECT that puts the
    // shared connection on this database first.
    auto sent = [&] {
        QList<QByteArrayList> commands;
        for (const auto &command : fake.received())
            if (command.first().toUpper() != "SELECT")
                commands.append(command);
        fake.clearReceived();
        return commands;
    };
    using Commands = QList<QByteArrayList>;
    sent();

    // A page: all TYPEs, then all TTLs, in one transaction; then the values in another.
    bool done = false;
    QList<DerazUnit> page;
    db->fetchResultSetForRecordsAtIndexes(
        Bastwick::IndexSet{0, 1}, [&](const QList<DerazUnit> &units) { page = units, done = true; },
        [&](const Bastwick::Error &) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(sent(), (Commands{{"MULTI"},
                                {"TYPE", "a"},
                                {"TYPE", "b"},
                                {"ttl", "a"},
                                {"ttl", "b"},
                                {"EXEC"},
                                {"MULTI"},
                                {"GET", "a"},
                                {"GET", "b"},
                                {"EXEC"}}));

    // One key: TYPE and TTL in a transaction, the value on its own.
    done = false;
    db->fetchKeyInfo(
        "a", [&](const std::optional<DerazUnit> &) { done = true; },
        [&](const Bastwick::Error &) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(sent(), (Commands{{"MULTI"}, {"TYPE", "a"}, {"ttl", "a"}, {"EXEC"}, {"GET", "a"}}));

    // The detail read: TYPE and TTL of the keys in key order, in one transaction, as a
    // page's types are read.
    const auto detail = awaitKeyDetail(db);
    ASSERT_TRUE(detail);
    const Commands detailCommands = sent();
    ASSERT_GE(detailCommands.size(), 6);
    EXPECT_EQ(detailCommands.mid(0, 6),
              (Commands{{"MULTI"}, {"TYPE", "a"}, {"TYPE", "b"}, {"ttl", "a"}, {"ttl", "b"}, {"EXEC"}}));
}

TEST_F(DerazConnectionTest, ATransactionAnswerThatIsNoKeyListFailsTheConnect)
{
    // Every database loads normally but DB3, whose EXEC gets the case's answer, and whose
    // KEYS gets the case's answer while it is queued (QUEUED, when the case gives none). An
    // error reply is a refusal whatever its words, none included.
    using F = FakeDerazServer;
    std::mutex lock;
    std::map<int, QByteArray> selected; // per connection
    QByteArray badExec;
    QByteArray badKeys;
    FakeDerazServer fake;
    fake.start([&](const F::Command &c, int connection) {
        std::lock_guard guard(lock);
        const QByteArray name = c.first().toUpper();
        if (name == "MULTI")
            return F::Action{F::ok()};
        if (name == "SELECT")
            selected[connection] = c.value(1);
        if (name == "KEYS" && selected[connection] == "3" && !badKeys.isEmpty())
            return F::Action{badKeys};
        if (name != "EXEC")
            return F::Action{F::status("QUEUED")};
        if (selected[connection] == "3")
            return F::Action{badExec};
        return F::Action{F::array({F::ok(), F::array({F::bulk("k")})})};
    });

    struct Case
    {
        const char *name;
        QByteArray exec;
        QString errorPart;
        QByteArray keys = {};
    };
    const QString noWords = QStringLiteral("the server refused without giving a reason");
    const QString db3 = QStringLiteral("The keys of DB3 could not be read: the server answered ");
    const QList<Case> cases = {
        {"an integer", F::integer(7), db3 + "the integer 7"},
        {"nil", F::nil(), db3 + "nil"},
        {"a status", F::ok(), db3 + "the text \"OK\""},
        {"only SELECT's reply", F::array({F::ok()}), db3 + "an array of 1 element "},
        {"one reply too many", F::array({F::ok(), F::array({}), F::ok()}), db3 + "an array of 3 elements"},
        {"the key list answered by an integer", F::array({F::ok(), F::integer(5)}), db3 + "the integer 5"},
        {"SELECT answered by an integer", F::array({F::integer(1), F::array({})}), db3 + "the integer 1"},
        {"a key list holding a number", F::array({F::ok(), F::array({F::bulk("a"), F::integer(2)})}),
         db3 + "an array of 2 elements"},
        // A status is no key's name: KEYS answers bulk texts.
        {"a key list holding a status", F::array({F::ok(), F::array({F::bulk("a"), F::status("b")})}),
         db3 + "an array of 2 elements"},
        {"the transaction refused", F::error("ERR odd server"), QStringLiteral("ERR odd server")},
        {"the transaction refused without words", F::error(""), noWords},
        {"the key list refused without words", F::array({F::ok(), F::error("")}), noWords},
        {"KEYS refused while queuing", F::error("EXECABORT Transaction discarded"), QStringLiteral("ERR no"),
         F::error("ERR no")},
        {"KEYS refused without words while queuing", F::error("EXECABORT Transaction discarded"), noWords,
         F::error("")},
        {"a list announced and never sent", "*2147483647\r\n", QStringLiteral("time limit of 1 s")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard guard(lock);
            badExec = c.exec;
            badKeys = c.keys;
        }
        const Opened opened = openWithLimit(fake.host(), fake.port(), 1000);
        EXPECT_FALSE(opened.ok);
        EXPECT_TRUE(opened.databases.isEmpty()) << "never sixteen databases with one shown empty";
        EXPECT_EQ(opened.error.code, 1);
        EXPECT_TRUE(opened.error.description.contains(c.errorPart)) << qPrintable(opened.error.description);
    }
}

// Every road by which the failure of a connection reaches a screen names the server, once:
// the connect itself, and each operation of a database whose server stopped since it was
// loaded (the operation connects again and is refused).
TEST_F(DerazConnectionTest, EveryConnectionErrorNamesItsServerOnce)
{
    RedisServer stopping;
    ASSERT_TRUE(stopping.start()) << qPrintable(stopping.error());
    stopping.command({"SET", "k", "v"});
    const Connected c = connectTo(stopping.host(), stopping.port());
    ASSERT_FALSE(c.error) << qPrintable(describe(c.error));
    const std::shared_ptr<DerazDatabase> db = c.db(0);
    ASSERT_TRUE(db);
    const QString server = QStringLiteral("%1:%2").arg(stopping.host()).arg(stopping.port());
    stopping.stop();
    TestSupport::TempDir dir;
    const QString file = dir.path(QStringLiteral("commands.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SET a 1\n");
    }

    // Each road answers the text its screen shows.
    const auto text = [](const std::optional<Bastwick::Error> &e) { return e ? e->description : QString(); };
    const auto waited = [](const std::function<void(std::function<void(QString)>)> &start) {
        bool done = false;
        QString shown;
        start([&](const QString &t) {
            shown = t;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, 20000));
        return shown;
    };
    const struct
    {
        const char *road;
        std::function<QString()> error;
    } roads[] = {
        {"choosing the database", [&] { return text(await([&](auto done) { db->selectSelf(done); })); }},
        {"a page of the browser",
         [&] {
             return waited([&](auto told) {
                 db->fetchResultSetForRecordsAtIndexes(
                     Bastwick::IndexSet(0), [told](const QList<DerazUnit> &) { told(QString()); },
                     [told](const Bastwick::Error &e) { told(e.description); });
             });
         }},
        {"a key opened in a sheet",
         [&] {
             return waited([&](auto told) {
                 db->fetchKeyInfo(
                     "k", [told](const std::optional<DerazUnit> &) { told(QString()); },
                     [told](const Bastwick::Error &e) { told(e.description); });
             });
         }},
        {"a console line",
         [&] {
             return waited([&](auto told) {
                 db->execCommand("GET k", [told](const DerazReply &reply) { told(reply.errorText()); });
             });
         }},
        {"a query", [&] { return text(await([&](auto done) { db->execQuery("k*", done); })); }},
        {"an import",
         [&] {
             return waited([&](auto told) {
                 db->importCommands(file, [told](qsizetype, const WriteOutcome &o) { told(o.reason()); });
             });
         }},
        {"an export's read",
         [&] {
             return waited([&](auto told) {
                 db->derazConnection()->queue()->async([db, told] {
                     DerazPagesInTurn pages(db->derazConnection(), db->number(), 1,
                                            [](qint64) { return QByteArrayList{"k"}; });
                     const DerazPagesInTurn::Page page = pages.read(0, [] { return false; });
                     const QString shown = page.error ? page.error->description : QString();
                     Bastwick::mainQueue()->async([told, shown] { told(shown); });
                 });
             });
         }},
        {"a save",
         [&] { return text(await([&](auto done) { db->saveStringKVs({DerazKV("k", "w", -1)}, done); })); }},
        {"a removal", [&] { return text(await([&](auto done) { db->removeKeys({"k"}, done); })); }},
        {"sample data", [&] { return text(await([&](auto done) { db->magicData(3, done); })); }},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        const QString shown = r.error();
        EXPECT_EQ(shown.count(server), 1) << qPrintable(shown);
        EXPECT_TRUE(shown.contains(QStringLiteral("Connection refused"))) << qPrintable(shown);
    }
    // The connect itself, to a port where nothing listens.
    const int nobody = RedisServer::freePort();
    const QString refused = text(connectTo(stopping.host(), nobody).error);
    EXPECT_EQ(refused.count(QStringLiteral("%1:%2").arg(stopping.host()).arg(nobody)), 1)
        << qPrintable(refused);
    EXPECT_TRUE(refused.contains(QStringLiteral("Connection refused"))) << qPrintable(refused);
}

// Closing a store closes every connection it made, whenever: the one work begun before a
// reread still uses (a removal waiting for the server's reply ends at once, saying the
// connection was closed), the one a reread is loading (the fetch fails at once and keeps
// no databases), and any made later (a fetch after the close fails without connecting).
// Both fetches are told the close, naming the server.
TEST_F(DerazConnectionTest, ClosingAStoreClosesEveryConnectionItMade)
{
    // The first connection loads and then leaves DEL unanswered; every later one leaves its
    // load unanswered.
    FakeDerazServer fake;
    std::atomic<bool> delReceived{false};
    std::atomic<int> heldLoads{0};
    TestSupport::QueuedCommands transactions;
    fake.start([&](const FakeDerazServer::Command &c, int connection) {
        const QByteArray name = c.first().toUpper();
        const bool queued = transactions.queued(c, connection);
        if (connection > 0)
            ++heldLoads;
        else if (name == "DEL")
            delReceived = true;
        if (connection > 0 || name == "DEL")
            return FakeDerazServer::Action{{}, false, true};
        if (name == "MULTI" || (name == "SELECT" && !queued))
            return FakeDerazServer::Action{FakeDerazServer::ok()};
        if (name == "EXEC")
            return FakeDerazServer::Action{
                FakeDerazServer::array({FakeDerazServer::ok(), FakeDerazServer::array({})})};
        return FakeDerazServer::Action{FakeDerazServer::status("QUEUED")};
    });
    Connected first = connectTo(fake.host(), fake.port());
    ASSERT_FALSE(first.error) << qPrintable(first.error->description);
    const std::shared_ptr<DBStore> store = first.store;
    std::optional<WriteOutcome> removal;
    first.db(0)->removeKey("k", [&](const WriteOutcome &outcome) { removal = outcome; });
    ASSERT_TRUE(waitFor([&] { return delReceived.load(); }));

    store->reload();
    std::optional<std::optional<Bastwick::Error>> reread;
    store->fetchDatabasesWithCallback(
        [&](const DBStore::DatabaseList &, const auto &, const auto &error) { reread = error; });
    ASSERT_TRUE(waitFor([&] { return heldLoads > 0; }));

    store->close();
    ASSERT_TRUE(waitFor([&] { return removal && reread; }, 5000))
        << "a connection of the store was left open";
    EXPECT_EQ(removal->kind(), WriteOutcome::Kind::OutcomeUnknown) << qPrintable(removal->reason());
    const QString server = HiredisClient::serverAddress(fake.host(), fake.port());
    EXPECT_TRUE(removal->reason().startsWith(
        QStringLiteral("%1: The connection was closed before the reply came.").arg(server)))
        << qPrintable(removal->reason());
    const std::string closed = QStringLiteral("%1: The connection was closed.").arg(server).toStdString();
    ASSERT_TRUE(reread->has_value()) << "the reread of a closed store succeeded";
    EXPECT_EQ((*reread)->description.toStdString(), closed);
    EXPECT_FALSE(store->isLoaded());
    EXPECT_TRUE(store->databases().isEmpty());

    const int connections = fake.connections();
    std::optional<std::optional<Bastwick::Error>> later;
    store->fetchDatabasesWithCallback(
        [&](const DBStore::DatabaseList &, const auto &, const auto &error) { later = error; });
    ASSERT_TRUE(waitFor([&] { return later.has_value(); }));
    ASSERT_TRUE(later->has_value()) << "a fetch of a closed store succeeded";
    EXPECT_EQ((*later)->description.toStdString(), closed);
    EXPECT_EQ(fake.connections(), connections) << "a closed store connected again";
    EXPECT_TRUE(store->databases().isEmpty());
}
