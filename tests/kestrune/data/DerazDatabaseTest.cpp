// Every key operation of a database against a real redis-server.

#include "DerazTestHelpers.h"
#include "ScriptedKeys.h"

#include <kestrune/data/deraz/DerazPagesInTurn.h>
#include <kestrune/data/deraz/HiredisClient.h>
#include <kestrune/data/deraz/WriteOutcome.h>

#include <bastwick/platform/Clock.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/SerialQueue.h>

#include <kestrune/data/deraz/DerazHash.h>
#include <kestrune/data/deraz/DerazKeyUpdate.h>
#include <kestrune/data/deraz/DerazResultSet.h>
#include <kestrune/data/model/DBField.h>
#include <kestrune/data/model/DBResultSet.h>
#include <kestrune/data/records/CellText.h>

#include "support/FakeDerazServer.h"
#include "support/LogCapture.h"
#include "support/MultiDenied.h"
#include "support/RedisServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringEncoder>
#include <QtCore/QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace DerazTest;
using TestSupport::RedisServer;

namespace {

class DerazDatabaseTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(probe.connect(redis().host(), redis().port()));
        connected = connectTo(redis().host(), redis().port());
        ASSERT_FALSE(connected.error) << qPrintable(describe(connected.error));
        ASSERT_EQ(connected.databases.size(), 16);
    }
    // A command on the given database through a separate client.
    DerazReply on(int db, const DerazArgv &command)
    {
        const QList<DerazReply> r = probe.pipeline({{"SELECT", QByteArray::number(db)}, command});
        return r.last();
    }

    // The key as db reads it after its database was emptied and the setup commands ran.
    std::optional<DerazUnit> freshKey(const std::shared_ptr<DerazDatabase> &db, const QList<DerazArgv> &setup,
                                      const QByteArray &key)
    {
        on(int(db->number()), {"FLUSHDB"});
        for (const DerazArgv &command : setup)
            on(int(db->number()), command);
        return fetchKey(db, key);
    }

    HiredisClient probe;
    Connected connected;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A command file of that many lines SET k<i> v.
QByteArray setLines(int count)
{
    QByteArray file;
    for (int i = 0; i < count; ++i)
        file += "SET k" + QByteArray::number(i) + " v\n";
    return file;
}

DerazKV kv(const QByteArray &key, const QByteArray &value, qint64 ttl = -1)
{
    return DerazKV(key, value, ttl);
}

} // namespace

TEST_F(DerazDatabaseTest, WritesAndReadsEveryTypeWithTimeToLive)
{
    auto db = connected.db(3);
    const QByteArray binary("v\0\xff", 3);

    DerazHashKV hash;
    hash.setKey("h key");
    hash.setPairs({kv("f1", binary), kv("f 2", "two")});
    DerazListKV list;
    list.setKey("l");
    list.setValues({"x", "", "x"});
    DerazSetKV set;
    set.setKey("s");
    set.setValues({"m1", "m2"});
    DerazZSetKV zset;
    zset.setKey("z");
    DerazKV a, b;
    a.setValue("a");
    a.setScore(1.5);
    b.setValue("ts");
    b.setScore(1700000000123.0);
    zset.setPairs({a, b});

    struct Case
    {
        int type;
        QVariantList records;
        qint64 ttl;
        QByteArray key;
        qint64 expectedSize;
    };
    const QList<Case> cases = {
        {0, {QVariant::fromValue(kv("str", binary, 42))}, -1, "str", 3},
        {1, {QVariant::fromValue(hash)}, 100, "h key", 2},
        {2, {QVariant::fromValue(list)}, -1, "l", 3},
        {3, {QVariant::fromValue(set)}, 0, "s", 2},
        {4, {QVariant::fromValue(zset)}, 50, "z", 2},
    };
    for (const Case &c : cases) {
        const auto error = await([&](auto done) { db->saveKVs(c.records, c.type, c.ttl, done); });
        EXPECT_FALSE(error) << "type " << c.type << ": " << qPrintable(describe(error));
        const auto unit = fetchKey(db, c.key);
        ASSERT_TRUE(unit) << "type " << c.type;
        EXPECT_EQ(unit->key(), c.key);
        EXPECT_EQ(unit->type(), c.type);
        EXPECT_EQ(unit->size(), c.expectedSize) << "type " << c.type;
        const qint64 expectedTtl = c.type == 0 ? 42 : (c.ttl > 0 ? c.ttl : -1);
        if (expectedTtl > 0)
            EXPECT_TRUE(unit->ttl() > expectedTtl - 5 && unit->ttl() <= expectedTtl) << "type " << c.type;
        else
            EXPECT_EQ(unit->ttl(), -1) << "type " << c.type << ": a TTL of 0 or less means no expiry";
        // Every write went to DB3, none to the database selected after connecting.
        EXPECT_EQ(on(3, {"EXISTS", c.key}), DerazReply::integer(1));
        EXPECT_EQ(on(15, {"EXISTS", c.key}), DerazReply::integer(0));
    }

    const auto str = fetchKey(db, "str");
    EXPECT_EQ(str->values(), QByteArrayList{binary});
    const auto h = fetchKey(db, "h key");
    ASSERT_EQ(h->rows().size(), 2);
    QMap<QByteArray, QByteArray> fields;
    for (const DerazKV &row : h->rows())
        fields.insert(row.key(), row.value());
    EXPECT_EQ(fields.value("f1"), binary);
    EXPECT_EQ(fields.value("f 2"), QByteArray("two"));
    EXPECT_EQ(fetchKey(db, "l")->values(), QByteArrayList({"x", "", "x"}));
    const auto z = fetchKey(db, "z");
    ASSERT_EQ(z->rows().size(), 2);
    EXPECT_EQ(z->rows().at(0).value(), QByteArray("ts"));
    EXPECT_EQ(z->rows().at(0).score(), 1700000000123.0) << "scores keep double precision";
    EXPECT_EQ(z->rows().at(1).score(), 1.5);

    // Page reads in index order, skipping keys that are gone.
    const QByteArrayList pageKeys = {"str", "gone", "z"};
    Bastwick::Error error;
    const QList<DerazUnit> units = db->derazUnitsFromKeys(pageKeys, &error);
    EXPECT_TRUE(error.domain.isEmpty());
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units.at(0).key(), QByteArray("str"));
    EXPECT_EQ(units.at(1).key(), QByteArray("z"));
    EXPECT_TRUE(db->derazUnitsFromKeys({}, &error).isEmpty());
    EXPECT_FALSE(fetchKey(db, "gone"));
}

TEST_F(DerazDatabaseTest, TheAddRoadMergesWithWhatTheKeyHolds)
{
    auto db = connected.db(2);
    DerazListKV list;
    list.setKey("l");
    list.setValues({"a", "b"});
    DerazHashKV hash;
    hash.setKey("h");
    hash.setPairs({kv("keep", "1"), kv("other", "2")});
    ASSERT_FALSE(await([&](auto done) { db->saveKVs({QVariant::fromValue(list)}, 2, -1, done); }));
    ASSERT_FALSE(await([&](auto done) { db->saveKVs({QVariant::fromValue(hash)}, 1, -1, done); }));

    // Writes only add: the list grows, the hash keeps the fields the record leaves out.
    EXPECT_FALSE(await([&](auto done) { db->saveKVs({QVariant::fromValue(list)}, 2, 30, done); }));
    EXPECT_EQ(fetchKey(db, "l")->values(), QByteArrayList({"a", "b", "a", "b"}));
    EXPECT_GT(fetchKey(db, "l")->ttl(), 0);
    hash.setPairs({kv("keep", "10")});
    EXPECT_FALSE(await([&](auto done) { db->saveKVs({QVariant::fromValue(hash)}, 1, -1, done); }));
    EXPECT_EQ(fetchKey(db, "h")->size(), 2);

    // An unknown type code and a key of another type are refused.
    EXPECT_TRUE(await([&](auto done) { db->saveKVs({QVariant::fromValue(list)}, 7, -1, done); }));
    DerazZSetKV clash;
    clash.setKey("l");
    DerazKV member;
    member.setValue("m");
    clash.setPairs({member});
    const auto wrongType = await([&](auto done) { db->saveKVs({QVariant::fromValue(clash)}, 4, -1, done); });
    ASSERT_TRUE(wrongType);
    EXPECT_TRUE(wrongType->description.contains("The key l holds a list"))
        << qPrintable(wrongType->description);
}

TEST_F(DerazDatabaseTest, SingleKeyOperationsFollowTheirReplyRules)
{
    auto db = connected.db(1);
    struct Case
    {
        const char *name;
        std::function<void(DerazTest::AnyCompletion)> op;
        std::optional<qint64> errorCode;
    };
    const QList<Case> steps = {
        {"setnx new", [&](auto d) { db->saveStringKey("s", "1", -1, d); }, std::nullopt},
        {"setnx existing", [&](auto d) { db->saveStringKey("s", "2", 0, d); }, 0},
        {"setex", [&](auto d) { db->saveStringKey("s", "3", 60, d); }, std::nullopt},
        {"hset new field", [&](auto d) { db->saveHashKey("h", "f", "v", d); }, std::nullopt},
        {"hset existing field", [&](auto d) { db->saveHashKey("h", "f", "w", d); }, 0},
        {"hdel", [&](auto d) { db->removeHashKey("h", "f", d); }, std::nullopt},
        {"hdel missing", [&](auto d) { db->removeHashKey("h", "f", d); }, 0},
        {"rpush", [&](auto d) { db->saveListKey("l", "a", d); }, std::nullopt},
        {"rpush again", [&](auto d) { db->saveListKey("l", "b", d); }, std::nullopt},
        {"remove list element 0", [&](auto d) { db->removeListKey("l", 0, "a", d); }, std::nullopt},
        {"remove outside the list", [&](auto d) { db->removeListKey("l", 9, "a", d); }, kDerazKeyChangedCode},
        {"remove element of a string", [&](auto d) { db->removeListKey("s", 0, "3", d); }, 1},
    };
    for (const Case &c : steps) {
        const auto error = await(c.op);
        if (c.errorCode) {
            ASSERT_TRUE(error) << c.name;
            EXPECT_EQ(error->code, *c.errorCode) << c.name;
        } else {
            EXPECT_FALSE(error) << c.name << ": " << qPrintable(describe(error));
        }
    }
    EXPECT_EQ(on(1, {"GET", "s"}), DerazReply::string("3"));
    EXPECT_EQ(on(1, {"LRANGE", "l", "0", "-1"}), DerazReply::array({DerazReply::string("b")}));
}

// Only the element at the index goes; elements equal to it, or to any marker value, stay.
TEST_F(DerazDatabaseTest, RemovingAListElementKeepsEveryOtherElement)
{
    auto db = connected.db(1);
    const QByteArray binary("\0\xff", 2);
    struct Case
    {
        QByteArrayList before;
        qint64 index;
        QByteArrayList after;
    };
    const QList<Case> cases = {
        {{"a", "__XXXDeled__", "b", "__XXXDeled__"}, 0, {"__XXXDeled__", "b", "__XXXDeled__"}},
        {{"x", "x", "x"}, 1, {"x", "x"}},
        {{"a", "", binary, ""}, -1, {"a", "", binary}},
    };
    for (const Case &c : cases) {
        on(1, {"DEL", "l"});
        DerazArgv push = {"RPUSH", "l"};
        push.append(c.before);
        on(1, push);
        const QByteArray seen = c.before.at(c.index < 0 ? c.before.size() + c.index : c.index);
        const auto error = await([&](auto d) { db->removeListKey("l", c.index, seen, d); });
        EXPECT_FALSE(error) << c.index << ": " << qPrintable(describe(error));
        const DerazReply left = on(1, {"LRANGE", "l", "0", "-1"});
        QByteArrayList after;
        for (const DerazReply &e : left.elements())
            after.append(e.text());
        EXPECT_EQ(after, c.after) << "index " << c.index << " of " << c.before.join(',').constData();
    }
}

namespace {

// The writes the server ran since the last call: command name -> calls, from its command
// statistics (reads, transactions and WATCH are left out).
QMap<QByteArray, int> writesSince(HiredisClient &client)
{
    static const QByteArrayList writes = {"set",   "setex", "del",  "unlink", "hset",    "hmset", "hdel",
                                          "rpush", "lpush", "lset", "lrem",   "linsert", "ltrim", "sadd",
                                          "srem",  "zadd",  "zrem", "expire", "persist"};
    const DerazReply stats = client.commandArgv({"INFO", "commandstats"});
    client.commandArgv({"CONFIG", "RESETSTAT"});
    QMap<QByteArray, int> out;
    for (const QByteArray &line : stats.text().split('\n')) {
        if (!line.startsWith("cmdstat_"))
            continue;
        const QByteArray name = line.mid(8, line.indexOf(':') - 8);
        const qsizetype calls = line.indexOf("calls=") + 6;
        if (writes.contains(name))
            out.insert(name, line.mid(calls, line.indexOf(',', calls) - calls).toInt());
    }
    return out;
}

// An update's end as the tests look at it: its outcome, the error it stands for, whether
// anything was written (written, or applied in part), and the key as read again.
struct UpdateResult
{
    WriteOutcome outcome = WriteOutcome::refused(QStringLiteral("the update never completed"));
    std::optional<Bastwick::Error> error;
    bool wrote = false;
    std::optional<DerazUnit> current;
    bool readAgain = false;
};

UpdateResult update(const std::shared_ptr<DerazDatabase> &db, const DerazUnit &loaded, const QVariant &edited,
                    std::optional<qint64> ttl = std::nullopt)
{
    bool done = false;
    UpdateResult result;
    db->updateKVs(loaded, {edited}, ttl.value_or(loaded.ttl()), ttl.has_value(),
                  [&](const WriteOutcome &outcome, const std::optional<DerazDatabase::KeyNow> &now) {
                      result.outcome = outcome;
                      result.error = outcome.error();
                      result.wrote = outcome.kind() == WriteOutcome::Kind::Written ||
                                     outcome.kind() == WriteOutcome::Kind::AppliedInPart;
                      result.readAgain = now.has_value();
                      if (now)
                          result.current = now->unit;
                      done = true;
                  });
    EXPECT_TRUE(waitFor([&] { return done; }, 20000));
    return result;
}

// The sheet's record of a loaded key (a hash, DerazHashKV; a sorted set, DerazZSetKV;
// a list, DerazListKV; a set, DerazSetKV), its rows changed by edit or its elements given.
template <typename Record>
QVariant rowsRecord(const DerazUnit &unit, const std::function<void(QList<DerazKV> &)> &edit)
{
    QList<DerazKV> rows = unit.rows();
    edit(rows);
    Record record;
    record.setKey(unit.key());
    record.setPairs(rows);
    return QVariant::fromValue(record);
}

QVariant hashRecord(const DerazUnit &unit, const std::function<void(QList<DerazKV> &)> &edit)
{
    return rowsRecord<DerazHashKV>(unit, edit);
}

QVariant zsetRecord(const DerazUnit &unit, const std::function<void(QList<DerazKV> &)> &edit)
{
    return rowsRecord<DerazZSetKV>(unit, edit);
}

template <typename Record> QVariant elementsRecord(const DerazUnit &unit, const QByteArrayList &elements)
{
    Record record;
    record.setKey(unit.key());
    record.setValues(elements);
    return QVariant::fromValue(record);
}

QVariant listRecord(const DerazUnit &unit, const QByteArrayList &elements)
{
    return elementsRecord<DerazListKV>(unit, elements);
}

QVariant setRecord(const DerazUnit &unit, const QByteArrayList &members)
{
    return elementsRecord<DerazSetKV>(unit, members);
}

QByteArrayList texts(const DerazReply &reply)
{
    QByteArrayList out;
    for (const DerazReply &e : reply.elements())
        out.append(e.text());
    return out;
}

QByteArrayList sortedTexts(const DerazReply &reply)
{
    QByteArrayList out = texts(reply);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// The update road sends what the user changed and nothing else: one field, one element,
// one member, the time to live only when it was edited; an unchanged record sends nothing.
TEST_F(DerazDatabaseTest, AnUpdateSendsOnlyWhatTheUserChanged)
{
    auto db = connected.db(4);
    using Writes = QMap<QByteArray, int>;
    struct Case
    {
        const char *name;
        QList<DerazArgv> setup;
        QByteArray key;
        std::function<QVariant(const DerazUnit &)> edit;
        std::optional<qint64> ttl; // typed; nothing: the field left alone
        Writes writes;
        DerazArgv read;          // the key read back...
        QByteArrayList expected; // ...sorted for hashes and sets
        qint64 ttlAtLeast = -1;  // the time to live after, at least (-1: none)
    };
    const auto same = [](const DerazUnit &u) {
        switch (u.type()) {
        case 0:
            return QVariant::fromValue(DerazKV(u.key(), u.values().value(0), u.ttl()));
        case 1:
            return hashRecord(u, [](auto &) {});
        case 2:
            return listRecord(u, u.values());
        case 3:
            return setRecord(u, u.values());
        default:
            return zsetRecord(u, [](auto &) {});
        }
    };
    const QList<Case> cases = {
        {"one hash field",
         {{"HSET", "h", "a", "1", "b", "2", "c", "3"}, {"EXPIRE", "h", "1000"}},
         "h",
         [](const DerazUnit &u) { return hashRecord(u, [](auto &rows) { rows[1].setValue("20"); }); },
         std::nullopt,
         {{"hset", 1}},
         {"HGETALL", "h"},
         {"1", "20", "3", "a", "b", "c"},
         990},
        {"a hash field renamed and one removed",
         {{"HSET", "h", "a", "1", "b", "2", "c", "3"}, {"EXPIRE", "h", "1000"}},
         "h",
         [](const DerazUnit &u) {
             return hashRecord(u, [](auto &rows) {
                 for (DerazKV &row : rows)
                     if (row.key() == "a")
                         row.setKey("z");
                 rows.removeIf([](const DerazKV &row) { return row.key() == "c"; });
             });
         },
         std::nullopt,
         {{"hset", 1}, {"hdel", 1}},
         {"HGETALL", "h"},
         {"1", "2", "b", "z"},
         990},
        {"a set member added, one removed",
         {{"SADD", "s", "a", "b", "c"}},
         "s",
         [](const DerazUnit &u) {
             return setRecord(u, {"a", "c", "d"});
         },
         std::nullopt,
         {{"sadd", 1}, {"srem", 1}},
         {"SMEMBERS", "s"},
         {"a", "c", "d"}},
        {"a sorted-set score",
         {{"ZADD", "z", "1", "a", "2", "b"}},
         "z",
         [](const DerazUnit &u) {
             return zsetRecord(u, [](auto &rows) {
                 for (DerazKV &row : rows)
                     if (row.value() == "a")
                         row.setScore(5);
             });
         },
         std::nullopt,
         {{"zadd", 1}},
         {"ZRANGE", "z", "0", "-1", "WITHSCORES"},
         {"b", "2", "a", "5"}},
        {"a string keeps its time to live",
         {{"SET", "s", "v", "EX", "1000"}},
         "s",
         [](const DerazUnit &u) { return QVariant::fromValue(DerazKV(u.key(), "w", u.ttl())); },
         std::nullopt,
         {{"set", 1}},
         {"GET", "s"},
         {"w"},
         990},
        {"only the time to live edited",
         {{"HSET", "h", "a", "1"}, {"EXPIRE", "h", "1000"}},
         "h",
         same,
         50,
         {{"expire", 1}},
         {"HGETALL", "h"},
         {"1", "a"},
         45},
        {"the time to live edited to none",
         {{"SADD", "s", "m"}, {"EXPIRE", "s", "1000"}},
         "s",
         same,
         -1,
         {{"persist", 1}},
         {"SMEMBERS", "s"},
         {"m"},
         -1},
        {"a string's time to live edited in its row",
         {{"SET", "s", "v", "EX", "1000"}},
         "s",
         [](const DerazUnit &u) { return QVariant::fromValue(DerazKV(u.key(), "v", 60)); },
         std::nullopt,
         {{"expire", 1}},
         {"GET", "s"},
         {"v"},
         55},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DerazUnit> loaded = freshKey(db, c.setup, c.key);
        ASSERT_TRUE(loaded);
        writesSince(probe);
        const auto outcome = update(db, *loaded, c.edit(*loaded), c.ttl);
        EXPECT_FALSE(outcome.error) << qPrintable(describe(outcome.error));
        EXPECT_TRUE(outcome.wrote);
        EXPECT_EQ(writesSince(probe), c.writes);
        const DerazReply after = on(4, c.read);
        if (c.read.first() == "HGETALL" || c.read.first() == "SMEMBERS")
            EXPECT_EQ(sortedTexts(after), c.expected);
        else if (after.isArray())
            EXPECT_EQ(texts(after), c.expected);
        else
            EXPECT_EQ(after.text(), c.expected.value(0));
        const qint64 ttl = on(4, {"TTL", c.key}).integer();
        if (c.ttlAtLeast < 0)
            EXPECT_EQ(ttl, -1);
        else
            EXPECT_GE(ttl, c.ttlAtLeast);

        // The same record again, now unchanged, sends nothing at all.
        const std::optional<DerazUnit> now = fetchKey(db, c.key);
        ASSERT_TRUE(now);
        const auto again = update(db, *now, same(*now));
        EXPECT_FALSE(again.error) << qPrintable(describe(again.error));
        EXPECT_FALSE(again.wrote);
        EXPECT_EQ(writesSince(probe), Writes());
    }
}

// A list's elements are set, removed or inserted where they stand; the others stay.
TEST_F(DerazDatabaseTest, AListUpdateTouchesOnlyTheElementsThatChanged)
{
    auto db = connected.db(4);
    const struct
    {
        QByteArrayList before;
        QByteArrayList after;
        QMap<QByteArray, int> writes;
    } cases[] = {
        {{"x", "y", "z"}, {"x", "Y", "z"}, {{"lset", 1}}},
        {{"x", "x", "y", "x"}, {"x", "y", "x"}, {{"lset", 1}, {"lrem", 1}}},
        {{"a", "b", "c", "d"}, {"a", "c", "d", "e"}, {{"lset", 3}}},
        {{"a"}, {"a", "b", "c"}, {{"rpush", 1}}},
        {{"a", "b", "a"}, {"a", "n", "m", "b", "a"}, {{"lset", 2}, {"linsert", 2}}},
        {{"a", "b", "c"}, {"c"}, {{"lset", 2}, {"lrem", 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before.join(',').constData());
        on(4, {"DEL", "l"});
        on(4, DerazArgv{"RPUSH", "l"} + c.before);
        const std::optional<DerazUnit> loaded = fetchKey(db, "l");
        ASSERT_TRUE(loaded);
        writesSince(probe);
        const auto outcome = update(db, *loaded, listRecord(*loaded, c.after));
        EXPECT_FALSE(outcome.error) << qPrintable(describe(outcome.error));
        EXPECT_EQ(writesSince(probe), c.writes);
        EXPECT_EQ(texts(on(4, {"LRANGE", "l", "0", "-1"})), c.after);
    }
}

// Between the read the update was made from and its save, another client changed the
// key: nothing is written, and the outcome holds the key as it is now.
TEST_F(DerazDatabaseTest, AnUpdateOfAKeyChangedSinceItWasReadWritesNothing)
{
    auto db = connected.db(4);
    struct Case
    {
        const char *name;
        QList<DerazArgv> setup;
        QByteArray key;
        QList<DerazArgv> meanwhile;
        std::function<QVariant(const DerazUnit &)> edit;
        std::optional<int> currentType; // nothing: gone
        DerazArgv read;
        QByteArrayList expected; // sorted
    };
    const QList<Case> cases = {
        {"another client's HSET",
         {{"HSET", "H", "f1", "one", "f2", "two"}},
         "H",
         {{"HSET", "H", "f3", "three", "f2", "TWO"}},
         [](const DerazUnit &u) { return hashRecord(u, [](auto &rows) { rows[0].setValue("edited"); }); },
         1,
         {"HGETALL", "H"},
         {"TWO", "f1", "f2", "f3", "one", "three"}},
        {"a job pushed onto a queue",
         {{"RPUSH", "q", "job1"}},
         "q",
         {{"RPUSH", "q", "job2"}},
         [](const DerazUnit &u) {
             return listRecord(u, {"job1", "note"});
         },
         2,
         {"LRANGE", "q", "0", "-1"},
         {"job1", "job2"}},
        {"deleted",
         {{"SADD", "s", "m"}},
         "s",
         {{"DEL", "s"}},
         [](const DerazUnit &u) {
             return setRecord(u, {"m", "n"});
         },
         std::nullopt,
         {"SMEMBERS", "s"},
         {}},
        {"made a string",
         {{"ZADD", "z", "1", "m"}},
         "z",
         {{"DEL", "z"}, {"SET", "z", "text"}},
         [](const DerazUnit &u) { return zsetRecord(u, [](auto &rows) { rows[0].setScore(2); }); },
         0,
         {"GET", "z"},
         {"text"}},
        {"a string rewritten",
         {{"SET", "k", "old"}},
         "k",
         {{"SET", "k", "new"}},
         [](const DerazUnit &u) { return QVariant::fromValue(DerazKV(u.key(), "mine", u.ttl())); },
         0,
         {"GET", "k"},
         {"new"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DerazUnit> loaded = freshKey(db, c.setup, c.key);
        ASSERT_TRUE(loaded);
        for (const DerazArgv &command : c.meanwhile)
            on(4, command);
        writesSince(probe);
        const auto outcome = update(db, *loaded, c.edit(*loaded));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, kDerazKeyChangedCode) << qPrintable(outcome.error->description);
        EXPECT_FALSE(outcome.wrote);
        EXPECT_EQ(writesSince(probe), (QMap<QByteArray, int>()));
        const DerazReply after = on(4, c.read);
        EXPECT_EQ(after.isArray() ? sortedTexts(after) : QByteArrayList{after.text()}, c.expected);
        ASSERT_EQ(outcome.current.has_value(), c.currentType.has_value());
        if (outcome.current) {
            EXPECT_EQ(outcome.current->type(), *c.currentType);
            EXPECT_EQ(outcome.current->key(), c.key);
        }
    }
}

// Another client's push between the caller's read of the list and the removal moves the
// elements: the element now at the index is not the one the caller saw, and stays.
TEST_F(DerazDatabaseTest, RemovingAListElementRemovesOnlyTheOneTheCallerSaw)
{
    auto db = connected.db(1);
    on(1, {"RPUSH", "l", "a", "b", "c"});
    const std::optional<DerazUnit> seen = fetchKey(db, "l");
    ASSERT_TRUE(seen);
    on(1, {"LPUSH", "l", "pushed"});
    const auto error = await([&](auto d) { db->removeListKey("l", 1, seen->values().at(1), d); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kDerazKeyChangedCode);
    EXPECT_TRUE(error->description.contains("changed meanwhile")) << qPrintable(error->description);
    EXPECT_EQ(texts(on(1, {"LRANGE", "l", "0", "-1"})), (QByteArrayList{"pushed", "a", "b", "c"}));

    // Read again, the element is removed where it stands now.
    EXPECT_FALSE(await([&](auto d) { db->removeListKey("l", 2, "b", d); }));
    EXPECT_EQ(texts(on(1, {"LRANGE", "l", "0", "-1"})), (QByteArrayList{"pushed", "a", "c"}));
}

namespace {

// The calls of WATCH the server has run, from its command statistics.
qint64 watchCalls()
{
    const QByteArray stats = redis().command({"INFO", "commandstats"});
    const qsizetype at = stats.indexOf("cmdstat_watch:calls=");
    if (at < 0)
        return 0;
    const qsizetype from = at + qsizetype(strlen("cmdstat_watch:calls="));
    return stats.mid(from, stats.indexOf(',', from) - from).toLongLong();
}

// Whether every socket of this process connected to the port has seen its peer close it.
bool peersClosedOn(int port)
{
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in peer{};
        socklen_t size = sizeof(peer);
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0 ||
            peer.sin_family != AF_INET || ntohs(peer.sin_port) != port)
            continue;
        pollfd p{fd, POLLRDHUP, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            return false;
    }
    return true;
}

// Loses a connection's session right after its WATCH step, every time: the first reading
// of the clock on the connection's queue after the server ran a WATCH (the health check
// of the batch that follows the WATCH step reads it) has the server close every other
// client's connection, waits until this process's sockets have seen the close, and then
// runs meanwhile, another client's write that the lost WATCH would have caught. The
// server is asked on the main thread, which waits for the operation meanwhile.
class SessionLostAfterWatch
{
public:
    SessionLostAfterWatch(const std::shared_ptr<DerazConnection> &connection, std::function<void()> meanwhile)
        : m_state(std::make_shared<State>())
    {
        m_state->queue = connection->queue();
        m_state->meanwhile = std::move(meanwhile);
        m_state->watchesBefore = watchCalls();
        Bastwick::setNowProvider([state = m_state] {
            if (!state->dropped && Bastwick::SerialQueue::isOnCurrentStack(state->queue.get()))
                Bastwick::mainQueue()->sync([&] {
                    if (watchCalls() == state->watchesBefore)
                        return;
                    redis().command({"CLIENT", "KILL", "TYPE", "normal", "SKIPME", "yes"});
                    state->closeSeen = waitFor([] { return peersClosedOn(redis().port()); });
                    state->meanwhile();
                    state->dropped = true;
                });
            return QDateTime::currentDateTimeUtc();
        });
    }
    ~SessionLostAfterWatch() { Bastwick::setNowProvider({}); }
    SessionLostAfterWatch(const SessionLostAfterWatch &) = delete;
    SessionLostAfterWatch &operator=(const SessionLostAfterWatch &) = delete;

    // The session was dropped after the WATCH, and the client's socket had seen it.
    bool dropped() const { return m_state->dropped && m_state->closeSeen; }

private:
    struct State
    {
        Bastwick::SerialQueuePtr queue;
        std::function<void()> meanwhile;
        qint64 watchesBefore = 0;
        std::atomic_bool dropped = false;
        bool closeSeen = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace

// A WATCH lives only in the session that sent it. When that session is lost right after
// the WATCH step and another client writes the key, the save's transaction must not go
// out on a new session, where nothing is watched: it would write over the other client's
// key (an expiry on its string, a list element removed that the user never saw). Nothing
// is written, and the error says so.
TEST_F(DerazDatabaseTest, AWatchedWriteWhoseSessionWasLostWritesNothing)
{
    const auto db = connected.db(0);
    DerazListKV added;
    added.setKey("tk");
    added.setValues({"a"});
    struct Road
    {
        const char *name;
        QList<DerazArgv> setup;
        DerazArgv meanwhile;
        std::function<std::optional<Bastwick::Error>()> run;
        QByteArrayList after; // GET tk, or the elements of the list tk
    };
    std::optional<DerazUnit> loaded;
    const QList<Road> roads = {
        {"add road",
         {},
         {"SET", "tk", "precious"},
         [&] { return await([&](auto d) { db->saveKVs({QVariant::fromValue(added)}, 2, 60, d); }); },
         {"precious"}},
        {"update",
         {{"RPUSH", "tk", "a", "b", "c"}},
         {"SET", "tk", "precious"},
         [&] {
             return update(db, *loaded, listRecord(*loaded, {"a", "B", "c", "d"}), 60).error;
         },
         {"precious"}},
        {"removal of a list element",
         {{"RPUSH", "tk", "a", "b", "c"}},
         {"LSET", "tk", "1", "precious"},
         [&] { return await([&](auto d) { db->removeListKey("tk", 1, "b", d); }); },
         {"a", "precious", "c"}},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        on(0, {"DEL", "tk"});
        for (const DerazArgv &command : road.setup)
            on(0, command);
        loaded = fetchKey(db, "tk");
        std::optional<Bastwick::Error> error;
        {
            SessionLostAfterWatch lost(db->derazConnection(), [&] { redis().command(road.meanwhile); });
            error = road.run();
            EXPECT_TRUE(lost.dropped());
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, 1) << qPrintable(error->description);
        EXPECT_TRUE(error->description.contains("nothing was written")) << qPrintable(error->description);
        EXPECT_EQ(error->description.count(QStringLiteral("%1:%2").arg(redis().host()).arg(redis().port())),
                  1)
            << "names the server";
        const DerazReply type = on(0, {"TYPE", "tk"});
        const DerazReply now =
            type.text() == "list" ? on(0, {"LRANGE", "tk", "0", "-1"}) : on(0, {"GET", "tk"});
        EXPECT_EQ(now.isArray() ? texts(now) : QByteArrayList{now.text()}, road.after);
        EXPECT_EQ(on(0, {"TTL", "tk"}).integer(), -1);
        // The next operation connects again and works.
        EXPECT_TRUE(fetchKey(db, "tk"));
    }
}

// A key whose type changed between the read of its type and the read of its values
// (its value read refused as WRONGTYPE) comes without values; the rest of the page, of
// the query's page and the key-info read come as read.
TEST_F(DerazDatabaseTest, AKeyWhoseTypeChangedBetweenItsReadsComesWithoutValues)
{
    using Fake = TestSupport::FakeDerazServer;
    ScriptedKeys server;
    server.types = {{"a", "string"}, {"b", "hash"}, {"c", "list"}};
    server.values = {{"a", Fake::bulk("va")},
                     {"b", Fake::error("WRONGTYPE Operation against a key holding the wrong kind of value")},
                     {"c", Fake::array({Fake::bulk("x"), Fake::bulk("y")})}};
    const Connected connection = connectTo(server.fake().host(), server.fake().port());
    ASSERT_FALSE(connection.error) << qPrintable(describe(connection.error));
    const auto db = connection.db(0);
    ASSERT_EQ(db->numberOfKeys(), 3);
    ASSERT_FALSE(await([&](auto d) { db->execQuery("*", d); }));

    for (const bool query : {false, true}) {
        SCOPED_TRACE(query ? "query page" : "key list page");
        std::optional<QList<DerazUnit>> page;
        std::optional<Bastwick::Error> failure;
        const auto success = [&](const QList<DerazUnit> &units) { page = units; };
        const auto failed = [&](const Bastwick::Error &e) { failure = e; };
        if (query)
            db->fetchQueryResultSetForRecordsAtIndexes(Bastwick::IndexSet::fromRange(0, 3), success, failed);
        else
            db->fetchResultSetForRecordsAtIndexes(Bastwick::IndexSet::fromRange(0, 3), success, failed);
        ASSERT_TRUE(waitFor([&] { return page || failure; }, 20000));
        ASSERT_FALSE(failure) << qPrintable(failure->description);
        ASSERT_EQ(page->size(), 3);
        QMap<QByteArray, DerazUnit> byKey;
        for (const DerazUnit &unit : *page)
            byKey.insert(unit.key(), unit);
        EXPECT_EQ(byKey.value("a").values(), QByteArrayList{"va"});
        EXPECT_TRUE(DerazKeyUpdate::hasContent(byKey.value("a")));
        EXPECT_FALSE(DerazKeyUpdate::hasContent(byKey.value("b")));
        EXPECT_EQ(byKey.value("b").type(), 1);
        EXPECT_EQ(byKey.value("c").values(), (QByteArrayList{"x", "y"}));
    }
    const std::optional<DerazUnit> b = fetchKey(db, "b");
    ASSERT_TRUE(b) << "the key-info read answers the record, without values";
    EXPECT_FALSE(DerazKeyUpdate::hasContent(*b));

    // The export's batch read still fails on it, so the export reads that page again.
    Bastwick::Error error;
    db->derazUnitsFromKeys({"a", "b"}, &error);
    EXPECT_TRUE(error.description.contains("WRONGTYPE")) << qPrintable(error.description);
}

// A key that changes after the compare, before the transaction runs, makes the server
// discard the transaction: nothing is written and the outcome says the key changed.
TEST_F(DerazDatabaseTest, AnUpdateTheServerDiscardsForAWatchedChangeSaysSo)
{
    using Fake = TestSupport::FakeDerazServer;
    ScriptedKeys server;
    server.types = {{"h", "hash"}};
    server.values = {{"h", Fake::array({Fake::bulk("f"), Fake::bulk("v")})}};
    const Connected connection = connectTo(server.fake().host(), server.fake().port());
    ASSERT_FALSE(connection.error) << qPrintable(describe(connection.error));
    const auto db = connection.db(0);
    const std::optional<DerazUnit> loaded = fetchKey(db, "h");
    ASSERT_TRUE(loaded);
    server.discardWrites = true;
    server.fake().clearReceived();
    const auto outcome = update(db, *loaded, hashRecord(*loaded, [](auto &rows) { rows[0].setValue("w"); }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, kDerazKeyChangedCode) << qPrintable(outcome.error->description);
    EXPECT_FALSE(outcome.wrote);
    ASSERT_TRUE(outcome.current);
    EXPECT_EQ(outcome.current->rows().value(0).value(), "v");
    QByteArrayList names;
    for (const Fake::Command &c : server.fake().received())
        names.append(c.first().toUpper());
    const qsizetype watch = names.indexOf("WATCH");
    const qsizetype multi = names.indexOf("MULTI", watch);
    ASSERT_GE(watch, 0);
    EXPECT_LT(watch, names.indexOf("HGETALL")) << "the key is watched before it is compared";
    EXPECT_LT(names.indexOf("HGETALL"), multi);
    EXPECT_EQ(names.mid(multi, 3), (QByteArrayList{"MULTI", "HSET", "EXEC"}));
}

TEST_F(DerazDatabaseTest, OperationsLandOnTheirOwnDatabase)
{
    auto db3 = connected.db(3);
    on(15, {"SET", "in15", "1"});
    on(3, {"SET", "in3", "1"});
    // Emptying DB3 right after connecting (DB15 selected) empties DB3.
    EXPECT_FALSE(await([&](auto d) { db3->removeAllKey(d); }));
    EXPECT_EQ(on(3, {"DBSIZE"}), DerazReply::integer(0));
    EXPECT_EQ(on(15, {"DBSIZE"}), DerazReply::integer(1));

    // A batch may not select another database (its lines would land elsewhere than the
    // user chose): it is refused whole, and DB3's next operation still lands on DB3.
    const auto refused = await([&](auto d) {
        db3->execCommandArrays({QByteArray("SET a 1"), QByteArray("select 7"), QByteArray("SET c 1")}, d);
    });
    EXPECT_TRUE(refused && refused->description.contains("SELECT cannot be run"))
        << qPrintable(describe(refused));
    EXPECT_EQ(on(7, {"EXISTS", "a"}), DerazReply::integer(0));
    EXPECT_EQ(on(3, {"EXISTS", "a"}), DerazReply::integer(0));
    EXPECT_FALSE(await([&](auto d) { db3->saveKVs({QVariant::fromValue(kv("b", "1"))}, 0, -1, d); }));
    EXPECT_EQ(on(3, {"EXISTS", "b"}), DerazReply::integer(1));
    EXPECT_EQ(on(7, {"EXISTS", "b"}), DerazReply::integer(0));

    // Another database object of the same connection takes its turn the same way.
    EXPECT_FALSE(
        await([&](auto d) { connected.db(5)->saveKVs({QVariant::fromValue(kv("c", "1"))}, 0, -1, d); }));
    EXPECT_FALSE(await([&](auto d) { db3->removeKeys({"b"}, d); }));
    EXPECT_EQ(on(5, {"EXISTS", "c"}), DerazReply::integer(1));
    EXPECT_EQ(on(3, {"DBSIZE"}), DerazReply::integer(0));

    // Select of a database the server does not have fails and changes nothing; the
    // failure is the completion's to report, and no log line is written for it.
    auto db = std::make_shared<DerazDatabase>(db3->derazConnection(), QStringLiteral("DB99"));
    TestSupport::LogCapture log;
    const auto error = await([&](auto d) { db->selectSelf(d); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 1);
    EXPECT_EQ(log.warnings(), QStringList());
    const auto flushError = await([&](auto d) { db->removeAllKey(d); });
    ASSERT_TRUE(flushError) << "a failed SELECT sends nothing else";
    EXPECT_EQ(flushError->code, 1);
    EXPECT_EQ(on(3, {"DBSIZE"}), DerazReply::integer(0));
    EXPECT_EQ(on(15, {"DBSIZE"}), DerazReply::integer(1));
}

TEST_F(DerazDatabaseTest, RemovesKeysWithBlanksAndBytesExactly)
{
    auto db = connected.db(4);
    const QByteArray binary("k\0\xff", 3);
    for (const QByteArray &k : QByteArrayList{"a b", "a", "b", binary, "keep"})
        on(4, {"SET", k, "1"});
    EXPECT_FALSE(await([&](auto d) { db->removeKey("a b", d); }));
    EXPECT_EQ(on(4, {"EXISTS", "a"}), DerazReply::integer(1));
    EXPECT_EQ(on(4, {"EXISTS", "b"}), DerazReply::integer(1));
    EXPECT_EQ(on(4, {"EXISTS", "a b"}), DerazReply::integer(0));
    const auto missing = await([&](auto d) { db->removeKey("a b", d); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, 1);

    EXPECT_FALSE(await([&](auto d) { db->removeKeys({binary, "a", "a", "nothing"}, d); }));
    EXPECT_EQ(on(4, {"EXISTS", binary}), DerazReply::integer(0));
    EXPECT_EQ(on(4, {"DBSIZE"}), DerazReply::integer(2)); // b and keep
    EXPECT_FALSE(await([&](auto d) { db->removeKeys({}, d); }));
}

TEST_F(DerazDatabaseTest, QueryFindsKeysAndRemovesThem)
{
    auto db = connected.db(6);
    for (const QByteArray &k : QByteArrayList{"user:1", "user:2", "user:\xff", "other"})
        on(6, {"SET", k, "1"});
    EXPECT_FALSE(db->queryKeys());
    EXPECT_FALSE(await([&](auto d) { db->execQuery("  user:*", d); }));
    ASSERT_TRUE(db->queryKeys());
    EXPECT_EQ(db->numberOfQueryKeys(), 3);
    EXPECT_FALSE(await([&](auto d) { db->execQuery("Keys other", d); }));
    EXPECT_EQ(db->queryKeys()->toList(), QByteArrayList{"other"});
    const auto refused = await([&](auto d) { db->execQuery("keys a b", d); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, 1);
    EXPECT_FALSE(db->queryKeys()) << "an error reply empties the query result";

    EXPECT_FALSE(await([&](auto d) { db->execQuery("user:*", d); }));
    // A page of the query result.
    bool done = false;
    QList<DerazUnit> page;
    db->fetchQueryResultSetForRecordsAtIndexes(
        Bastwick::IndexSet::fromRange(0, 100),
        [&](const QList<DerazUnit> &u) {
            page = u;
            done = true;
        },
        [&](const Bastwick::Error &) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(page.size(), 3);

    {
        // A removal the server refuses changed nothing: the result is kept, every key of
        // it still there, so the user can see it and try again.
        on(6, {"ACL", "SETUSER", "default", "resetkeys", "%R~*"});
        const std::shared_ptr<void> restore(nullptr, [&](void *) {
            on(6, {"ACL", "SETUSER", "default", "resetkeys", "~*"});
        });
        const auto denied = await([&](auto d) { db->removeAllQueryKey(d); });
        ASSERT_TRUE(denied);
        EXPECT_TRUE(denied->description.contains(QLatin1String("NOPERM"))) << qPrintable(denied->description);
    }
    ASSERT_TRUE(db->queryKeys()) << "a refused removal keeps the result";
    EXPECT_EQ(db->numberOfQueryKeys(), 3);

    EXPECT_FALSE(await([&](auto d) { db->removeAllQueryKey(d); }));
    EXPECT_FALSE(db->queryKeys());
    EXPECT_EQ(on(6, {"DBSIZE"}), DerazReply::integer(1));
    bool immediate = false;
    db->removeAllQueryKey([&](const WriteOutcome &outcome) {
        immediate = outcome.kind() == WriteOutcome::Kind::NothingToSend;
    });
    EXPECT_TRUE(immediate) << "nothing to remove completes at once";
}

// Patterns that begin with the letters of the command word are patterns all the same.
TEST_F(DerazDatabaseTest, QueryTextIsACommandOnlyWhenItsFirstWordIsKeys)
{
    auto db = connected.db(6);
    for (const QByteArray &k :
         QByteArrayList{"keys:1", "keys:2", "keysx", "keyspace:a", "user:1", "my key:1"})
        on(6, {"SET", k, "1"});
    struct Case
    {
        QByteArray text;
        QByteArrayList found; // sorted
    };
    const QList<Case> cases = {
        {"keys:*", {"keys:1", "keys:2"}},
        {"keys*", {"keys:1", "keys:2", "keyspace:a", "keysx"}},
        {"keyspace:*", {"keyspace:a"}},
        {"KEYS:*", {}},
        {"keys user:*", {"user:1"}},
        {"Keys  keys:1", {"keys:1"}},
        {"  kEYS *x", {"keysx"}},
        {"user:*", {"user:1"}},
        // A quoted pattern is one argument, blanks and all.
        {"\"my key:*\"", {"my key:1"}},
        {"keys \"my *\"", {"my key:1"}},
    };
    for (const Case &c : cases) {
        const auto error = await([&](auto d) { db->execQuery(c.text, d); });
        EXPECT_FALSE(error) << c.text.constData() << ": " << qPrintable(describe(error));
        ASSERT_TRUE(db->queryKeys()) << c.text.constData();
        QByteArrayList found = db->queryKeys()->toList();
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << c.text.constData();
    }
    // The bare command word is the command, which the server refuses without a pattern.
    const auto bare = await([&](auto d) { db->execQuery("keys", d); });
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->code, 1);
}

TEST_F(DerazDatabaseTest, ConsoleRefusesStateChangingCommandsAndReturnsReplies)
{
    auto db = connected.db(8);
    auto run = [&](const QByteArray &line) {
        bool done = false;
        DerazReply reply;
        db->execCommand(line, [&](const DerazReply &r) {
            reply = r;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return reply;
    };
    for (const QByteArray &line : QByteArrayList{"select 1", "MULTI", "exec", "subscribe ch",
                                                 "client reply off", "auth x", "monitor", "quit", "   "}) {
        const DerazReply reply = run(line);
        EXPECT_TRUE(reply.isError()) << line.constData();
        EXPECT_FALSE(reply.text().isEmpty()) << line.constData();
    }
    // A line of blanks is refused here: nothing reaches the server.
    EXPECT_FALSE(run("   ").text().startsWith("ERR")) << run("   ").text().constData();
    EXPECT_EQ(run("set \"a b\" v"), DerazReply::status("OK"));
    EXPECT_EQ(on(8, {"GET", "a b"}), DerazReply::string("v"));
    EXPECT_TRUE(run("GET missing").isNil());
    EXPECT_TRUE(run("set  a b").isError()) << "two blanks give an empty argument; the server refuses it";
    EXPECT_EQ(run("client info").kind(), DerazReply::Kind::String);
    EXPECT_EQ(on(8, {"DBSIZE"}), DerazReply::integer(1));
}

TEST_F(DerazDatabaseTest, SampleDataFillsEveryTypeWithinItsBounds)
{
    auto db = connected.db(9);
    EXPECT_FALSE(await([&](auto d) { db->magicData(0, d); }));
    EXPECT_EQ(on(9, {"DBSIZE"}), DerazReply::integer(0));
    EXPECT_FALSE(await([&](auto d) { db->magicData(300, d); }));
    const DerazReply keys = on(9, {"KEYS", "*"});
    ASSERT_TRUE(keys.isArray());
    ASSERT_GT(keys.size(), 0);
    QSet<QByteArray> types;
    for (const DerazReply &k : keys.elements()) {
        const QByteArray type = on(9, {"TYPE", k.text()}).text();
        types.insert(type);
        EXPECT_FALSE(k.text().contains(' '));
        if (type == "zset") {
            const DerazReply members = on(9, {"ZRANGE", k.text(), "0", "-1", "WITHSCORES"});
            for (qsizetype i = 0; i + 1 < members.size(); i += 2) {
                EXPECT_LT(members.at(i).text().toInt(), 200);
                EXPECT_LT(members.at(i + 1).text().toDouble(), 20.0);
            }
        } else if (type == "hash") {
            // Fields and values are numbers below 100 (a key drawn twice gathers more fields).
            const DerazReply all = on(9, {"HGETALL", k.text()});
            for (const DerazReply &e : all.elements())
                EXPECT_LT(e.text().toInt(), 100);
        }
    }
    EXPECT_EQ(types, QSet<QByteArray>({"string", "hash", "list", "set", "zset"}));
}

TEST_F(DerazDatabaseTest, ImportOfAnExportRebuildsIdenticalKeys)
{
    auto db = connected.db(10);
    const QByteArray tricky("a \"q\" \\ \t\n\xff\x00", 13);
    on(10, {"SET", "s", tricky});
    on(10, {"SET", "plain", "é"});
    on(10, {"SET", "json", "{\"a\":1}"});
    on(10, {"HSET", "h", "f 1", tricky, "", "empty field"});
    on(10, {"RPUSH", "l", "1", " lead", "trail ", "1"});
    on(10, {"SADD", "s et", "m", tricky});
    on(10, {"ZADD", "z", "1.5", "a", "1700000000123", "b", "-inf", "c", "0.1", "d"});

    const QByteArrayList keys = {"s", "plain", "json", "h", "l", "s et", "z"};
    Bastwick::Error error;
    const QList<DerazUnit> before = db->derazUnitsFromKeys(keys, &error);
    ASSERT_EQ(before.size(), keys.size()) << qPrintable(error.description);
    QByteArray text;
    for (const DerazUnit &u : before)
        text += u.cmd();

    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("export.txt"));
    ASSERT_TRUE(writeFile(path, text));

    redis().flushAll();
    const auto importError = await([&](auto d) { db->importFile(path, d); });
    EXPECT_FALSE(importError) << qPrintable(describe(importError));
    const QList<DerazUnit> after = db->derazUnitsFromKeys(keys, &error);
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after.at(i).type(), before.at(i).type()) << before.at(i).key().constData();
        QByteArrayList a = after.at(i).values(), b = before.at(i).values();
        if (before.at(i).type() == 3) {
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
        }
        EXPECT_EQ(a, b) << before.at(i).key().constData();
        QList<DerazKV> ra = after.at(i).rows(), rb = before.at(i).rows();
        auto byKeyValue = [](const DerazKV &x, const DerazKV &y) {
            return std::tie(x.key(), x.value()) < std::tie(y.key(), y.value());
        };
        std::sort(ra.begin(), ra.end(), byKeyValue);
        std::sort(rb.begin(), rb.end(), byKeyValue);
        EXPECT_EQ(ra, rb) << before.at(i).key().constData();
    }
}

TEST_F(DerazDatabaseTest, ImportRefusesBadFilesAndSendsNothing)
{
    auto db = connected.db(11);
    TestSupport::TempDir dir;
    struct Case
    {
        const char *name;
        QByteArray content; // null: no file
        const char *says;   // part of the error; null: no error
        qint64 keysAfter;
    };
    const QList<Case> cases = {
        {"missing file", QByteArray(), "could not be read", 0},
        {"transaction command", "SET a 1\nMULTI\nSET b 2\n", "Line 2: MULTI cannot be run", 0},
        {"quoted transaction command in lower case", "SET a 1\n\"exec\" \nSET b 2\n",
         "Line 2: EXEC cannot be run", 0},
        // Commands that would change or end the session the transaction runs in.
        {"reset, quoted and in lower case", "SET a 1\n\"reset\"\nSET b 2\n", "Line 2: RESET cannot be run",
         0},
        {"protocol switch", "SET a 1\nHELLO 3\nSET b 2\n", "Line 2: HELLO cannot be run", 0},
        {"replies switched off", "SET a 1\n\nclient Reply OFF\n", "Line 3: CLIENT REPLY cannot be run", 0},
        {"subscription", "SET a 1\nSUBSCRIBE news\n", "Line 2: SUBSCRIBE cannot be run", 0},
        {"own connection killed", "SET a 1\nCLIENT KILL SKIPME no\n", "Line 2: CLIENT KILL cannot be run", 0},
        {"other client commands pass", "CLIENT SETNAME importer\nSET a 1\n", nullptr, 1},
        {"server refuses a line while queuing", "SET a 1\nSET\nSET b 2\n",
         "Line 2 was refused (ERR wrong number of arguments for 'set' command); nothing was applied.", 0},
        {"blank and one-letter lines skipped", "SET a 1\r\n\n x \nSET b 2", nullptr, 2},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFSET a 1\nSET b 2\n", nullptr, 2},
        {"UTF-16 text", QByteArray("\xFF\xFES\0E\0T\0 \0a\0 \0\xE9\0\n\0", 18), nullptr, 1},
    };
    for (const Case &c : cases) {
        redis().flushAll();
        const QString path = dir.path(QString::fromLatin1(c.name));
        if (!c.content.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const auto error = await([&](auto d) { db->importFile(path, d); });
        EXPECT_EQ(bool(error), c.says != nullptr) << c.name << ": " << qPrintable(describe(error));
        if (error && c.says) {
            EXPECT_TRUE(error->description.contains(QLatin1String(c.says)))
                << c.name << ": " << qPrintable(error->description);
        }
        EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(c.keysAfter)) << c.name;
    }
}

// Every command that would change or end the session is refused, whatever its letter case
// and whether or not it is quoted, while commands whose names share its size and letters
// go through.
TEST_F(DerazDatabaseTest, ImportRefusesEverySessionCommandInAnyLetterCase)
{
    auto db = connected.db(11);
    TestSupport::TempDir dir;
    const char *const refused[] = {
        "EXEC",         "QUIT",         "AUTH",        "SYNC",       "MULTI",       "WATCH",
        "RESET",        "HELLO",        "PSYNC",       "SELECT",     "DISCARD",     "UNWATCH",
        "MONITOR",      "SUBSCRIBE",    "PSUBSCRIBE",  "SSUBSCRIBE", "UNSUBSCRIBE", "PUNSUBSCRIBE",
        "SUNSUBSCRIBE", "CLIENT REPLY", "CLIENT KILL",
    };
    const QString path = dir.path(QStringLiteral("session.txt"));
    for (const char *name : refused) {
        for (const bool quoted : {false, true}) {
            // Mixed case (every other letter in lower case), each word quoted or not.
            QByteArrayList words = QByteArray(name).split(' ');
            for (QByteArray &word : words) {
                for (qsizetype i = 0; i < word.size(); i += 2)
                    word[i] = char(word[i] - 'A' + 'a');
                if (quoted)
                    word = '"' + word + '"';
            }
            const QByteArray written = words.join(' ');
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("SET a 1\n" + written + " x\n");
            f.close();
            const auto error = await([&](auto d) { db->importFile(path, d); });
            ASSERT_TRUE(error) << written.constData();
            EXPECT_TRUE(error->description.contains(
                QStringLiteral("Line 2: %1 cannot be run").arg(QLatin1String(name))))
                << written.constData() << ": " << qPrintable(error->description);
        }
    }
    // Names of the same sizes and the same first or last letters.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("SADD s a\nRPUSH l a\nsetex e 100 v\nCLIENT SETNAME importer\nSET a 1\n");
    f.close();
    redis().flushAll();
    EXPECT_FALSE(await([&](auto d) { db->importFile(path, d); }));
    EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(4));
}

// A transaction is not rolled back: the commands that did not fail when EXEC ran them are
// applied, and the error says so, naming the first failed line and counting the others.
// A line the server refuses while queuing discards the whole file, which the error says
// instead.
TEST_F(DerazDatabaseTest, ImportSaysWhetherTheOtherCommandsWereApplied)
{
    auto db = connected.db(11);
    TestSupport::TempDir dir;
    const QString notAnInteger = QStringLiteral("(ERR value is not an integer or out of range)");
    const QString wrongType =
        QStringLiteral("(WRONGTYPE Operation against a key holding the wrong kind of value)");
    struct Case
    {
        const char *name;
        QByteArray content;
        QString says;
        qint64 code;
        QByteArrayList queue; // q afterwards
        bool after;           // the key "after" was written
    };
    const QList<Case> cases = {
        {"one line fails when it runs",
         "RPUSH q job1\nINCR notnum\nRPUSH q job2\nSET after 1\n",
         "Line 2 failed " + notAnInteger + "; the other 3 commands were applied.",
         kDerazPartlyAppliedCode,
         {"job1", "job2"},
         true},
        {"two lines fail, blank lines counted in their numbers",
         "RPUSH q job1\n\nINCR notnum\nLPUSH notnum x\nSET after 1\n",
         "Line 3 failed " + notAnInteger + "; 1 more line failed; the other 2 commands were applied.",
         kDerazPartlyAppliedCode,
         {"job1"},
         true},
        {"one other command",
         "INCR notnum\nSET after 1\n",
         "Line 1 failed " + notAnInteger + "; the other command was applied.",
         kDerazPartlyAppliedCode,
         {},
         true},
        {"every line fails",
         "INCR notnum\nLPUSH notnum x\n",
         "Line 1 failed " + notAnInteger + "; 1 more line failed; nothing was applied.",
         1,
         {},
         false},
        {"a line refused while queuing",
         "RPUSH q job1\nINCR\nRPUSH q job2\nSET after 1\n",
         "Line 2 was refused (ERR wrong number of arguments for 'incr' command); nothing was applied.",
         1,
         {},
         false},
        {"a wrong type",
         "SET after 1\nRPUSH after x\n",
         "Line 2 failed " + wrongType + "; the other command was applied.",
         kDerazPartlyAppliedCode,
         {},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        redis().flushAll();
        on(11, {"SET", "notnum", "a text"});
        const QString path = dir.path(QStringLiteral("commands.txt"));
        ASSERT_TRUE(writeFile(path, c.content));
        const auto error = await([&](auto d) { db->importFile(path, d); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description.toStdString(), c.says.toStdString());
        EXPECT_EQ(error->code, c.code);
        QByteArrayList queue;
        const DerazReply left = on(11, {"LRANGE", "q", "0", "-1"});
        for (const DerazReply &e : left.elements())
            queue.append(e.text());
        EXPECT_EQ(queue, c.queue);
        EXPECT_EQ(on(11, {"EXISTS", "after"}), DerazReply::integer(c.after ? 1 : 0));
        EXPECT_EQ(on(11, {"GET", "notnum"}), DerazReply::string("a text"));
    }
}

// A save whose later command fails when the transaction runs has still written what came
// before it: the error names the command and says that the rest was applied. (A real
// server fails nothing a save sends once its keys' types and its time to live have been
// checked, so a scripted one fails the expiry.)
TEST_F(DerazDatabaseTest, ASaveThatPartlyAppliedSaysWhatWasApplied)
{
    ScriptedKeys server;
    server.failWhenRun = {{"EXPIRE", "ERR invalid expire time in 'expire' command"},
                          {"SETEX", "ERR invalid expire time in 'setex' command"}};
    const Connected connection = connectTo(server.fake().host(), server.fake().port());
    ASSERT_FALSE(connection.error) << qPrintable(describe(connection.error));
    const auto db = connection.db(2);
    DerazHashKV hash;
    hash.setKey("h");
    hash.setPairs({kv("f", "v")});
    auto error = await([&](auto d) { db->saveKVs({QVariant::fromValue(hash)}, 1, 100, d); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kDerazPartlyAppliedCode);
    EXPECT_EQ(error->description.toStdString(), "Command 2 of 2 (EXPIRE) failed (ERR invalid expire time in "
                                                "'expire' command); the other command was applied.");

    // Strings: each record its own command; the one that fails is named by its place.
    error = await([&](auto d) {
        db->saveKVs({QVariant::fromValue(kv("s1", "a")), QVariant::fromValue(kv("s2", "b", 100)),
                     QVariant::fromValue(kv("s3", "c"))},
                    0, -1, d);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kDerazPartlyAppliedCode);
    EXPECT_EQ(error->description.toStdString(), "Command 2 of 3 (SETEX) failed (ERR invalid expire time in "
                                                "'setex' command); the other 2 commands were applied.");
}

// An update that was applied in part is told as such, not as a key that changed: the
// error says what was applied and what failed, the outcome says that something was
// written, and the key is read again as the server holds it now.
TEST_F(DerazDatabaseTest, AnUpdateAppliedInPartSaysWhatAndReadsTheKeyAgain)
{
    using Fake = TestSupport::FakeDerazServer;
    ScriptedKeys server;
    server.types = {{"L", "list"}};
    server.values = {{"L", Fake::array({Fake::bulk("a"), Fake::bulk("b"), Fake::bulk("c")})}};
    const Connected connection = connectTo(server.fake().host(), server.fake().port());
    ASSERT_FALSE(connection.error) << qPrintable(describe(connection.error));
    const auto db = connection.db(0);
    const std::optional<DerazUnit> loaded = fetchKey(db, "L");
    ASSERT_TRUE(loaded);
    server.failWhenRun = {{"EXPIRE", "ERR invalid expire time in 'expire' command"}};
    server.valuesAfterWrite = {
        {"L", Fake::array({Fake::bulk("a"), Fake::bulk("B"), Fake::bulk("c"), Fake::bulk("d")})}};
    const auto outcome = update(db, *loaded, listRecord(*loaded, {"a", "B", "c", "d"}), 100);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, kDerazPartlyAppliedCode);
    EXPECT_NE(outcome.error->code, kDerazKeyChangedCode);
    EXPECT_EQ(outcome.error->description.toStdString(),
              "Command 3 of 3 (EXPIRE) failed (ERR invalid expire time in 'expire' command); the other 2 "
              "commands were applied.");
    EXPECT_TRUE(outcome.wrote);
    EXPECT_TRUE(outcome.readAgain);
    ASSERT_TRUE(outcome.current);
    EXPECT_EQ(outcome.current->values(), (QByteArrayList{"a", "B", "c", "d"}));
}

// A write whose reply never came after it had gone out (the reply time limit passed, or
// the server closed the connection once it had read the write) may have been applied: on
// every write road its error has the code of an unknown outcome, which the screens read
// to tell the key lists, while a write the server refused, which applied nothing, keeps
// code 1.
TEST_F(DerazDatabaseTest, AWriteWhoseReplyNeverCameHasTheCodeOfAnUnknownOutcome)
{
    using Fake = TestSupport::FakeDerazServer;
    using Trouble = ScriptedKeys::Trouble;
    ScriptedKeys server;
    server.types = {{"L", "list"}, {"s", "string"}};
    server.values = {{"L", Fake::array({Fake::bulk("a"), Fake::bulk("b")})}, {"s", Fake::bulk("v")}};
    const Connected connection = connectTo(server.fake().host(), server.fake().port());
    ASSERT_FALSE(connection.error) << qPrintable(describe(connection.error));
    const auto db = connection.db(0);
    const std::optional<DerazUnit> loaded = fetchKey(db, "L");
    ASSERT_TRUE(loaded);
    // A short limit, kept by every context the client opens again.
    const auto derazConnection = db->derazConnection();
    derazConnection->queue()->sync([&] { derazConnection->deraz()->setReplyTimeLimitMs(300); });
    TestSupport::TempDir dir;
    const QString importPath = dir.path(QStringLiteral("import.txt"));
    {
        QFile file(importPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SET imported 1\n");
    }

    struct Road
    {
        const char *name;
        std::function<WriteOutcome()> run;
    };
    const QList<Road> roads = {
        {"save",
         [&] {
             return awaitWrite([&](auto d) { db->saveKVs({QVariant::fromValue(kv("n", "1"))}, 0, -1, d); });
         }},
        {"removal", [&] { return awaitWrite([&](auto d) { db->removeKeys({"s"}, d); }); }},
        {"removal of one key", [&] { return awaitWrite([&](auto d) { db->removeKey("s", d); }); }},
        {"import", [&] { return awaitWrite([&](auto d) { db->importFile(importPath, d); }); }},
        {"update",
         [&] {
             return update(db, *loaded, listRecord(*loaded, {"a", "B"})).outcome;
         }},
        {"empty database", [&] { return awaitWrite([&](auto d) { db->removeAllKey(d); }); }},
    };
    struct Case
    {
        const char *name;
        Trouble trouble;
        qint64 code;
    };
    const QList<Case> cases = {
        {"time limit", Trouble::Hang, kDerazOutcomeUnknownCode},
        {"closed by the server", Trouble::Close, kDerazOutcomeUnknownCode},
        {"refused", Trouble::Refuse, 1},
    };
    for (const Case &c : cases) {
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(c.name) + ", " + road.name);
            server.writeTrouble = c.trouble;
            const WriteOutcome outcome = road.run();
            server.writeTrouble = Trouble::None;
            const std::optional<Bastwick::Error> &error = outcome.error();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, c.code) << qPrintable(error->description);
            EXPECT_EQ(outcome.kind() == WriteOutcome::Kind::OutcomeUnknown,
                      c.code == kDerazOutcomeUnknownCode);
            EXPECT_EQ(outcome.mayHaveChanged(), c.code == kDerazOutcomeUnknownCode);
            // The text says so too, and only then.
            EXPECT_EQ(error->description.contains(HiredisClient::outcomeUnknownText()),
                      c.code == kDerazOutcomeUnknownCode)
                << qPrintable(error->description);
        }
    }
}

namespace {

// A connection to a scripted server holding the list L (a, b), and L as a caller read it.
struct ScriptedList
{
    ScriptedList()
    {
        using Fake = TestSupport::FakeDerazServer;
        server.types = {{"L", "list"}};
        server.values = {{"L", Fake::array({Fake::bulk("a"), Fake::bulk("b")})}};
        connection = connectTo(server.fake().host(), server.fake().port());
        EXPECT_FALSE(connection.error) << qPrintable(describe(connection.error));
        db = connection.db(0);
        if (db)
            loaded = fetchKey(db, "L");
    }

    ScriptedKeys server;
    Connected connection;
    std::shared_ptr<DerazDatabase> db;
    std::optional<DerazUnit> loaded;
};

// That server, its list L holding a and b at their indexes too, for the roads that write in
// a transaction: a command file of the commands given to import, and a list record n of x
// to save.
struct WritingRoads : ScriptedList
{
    explicit WritingRoads(const QByteArray &commands)
    {
        server.listElements = {{"L", {"a", "b"}}};
        fileWritten = writeFile(path, commands);
        for (const QByteArray &line : commands.split('\n'))
            if (!line.isEmpty())
                lines.append(line);
        added.setKey("n");
        added.setValues({"x"});
    }

    // The import of the file, the console's batch of its lines, and the save of n with a
    // time to live of 60 seconds, on the database given (the connection's first one when
    // none is), each waited for.
    using Database = std::shared_ptr<DerazDatabase>;
    WriteOutcome imported(const Database &on = {}) const
    {
        return awaitWrite([&](auto d) { (on ? on : db)->importFile(path, d); });
    }
    WriteOutcome batched(const Database &on = {}) const
    {
        return awaitWrite([&](auto d) { (on ? on : db)->execCommandArrays(lines, d); });
    }
    WriteOutcome saved(const Database &on = {}) const
    {
        return awaitWrite([&](auto d) { (on ? on : db)->saveKVs({QVariant::fromValue(added)}, 2, 60, d); });
    }

    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("import.txt"));
    bool fileWritten = false;
    QVariantList lines;
    DerazListKV added;
};

// The commands a server received, by name (upper case).
QByteArrayList namesOf(const QList<TestSupport::FakeDerazServer::Command> &received)
{
    QByteArrayList names;
    for (const auto &command : received)
        names.append(command.value(0).toUpper());
    return names;
}

// What a write stopped at its WATCH step sent after the MULTI that ended that step: only
// DISCARD, which ends the transaction and the WATCH.
void expectOnlyDiscardAfterMulti(const QList<TestSupport::FakeDerazServer::Command> &received)
{
    const QByteArrayList names = namesOf(received);
    ASSERT_EQ(names.count("MULTI"), 1) << names.join(' ').constData();
    EXPECT_EQ(names.mid(names.indexOf("MULTI") + 1), QByteArrayList{"DISCARD"})
        << names.join(' ').constData();
}

} // namespace

// WATCH, UNWATCH and the reads of a save's first step write nothing: a save whose server
// stops answering after only those went out wrote nothing, and is told so (not as one
// whose outcome is unknown).
TEST_F(DerazDatabaseTest, ASaveWhoseRepliesStopAfterItsWatchStepWroteNothing)
{
    ScriptedList list;
    ASSERT_TRUE(list.loaded);
    ScriptedKeys &server = list.server;
    const auto &db = list.db;
    const std::optional<DerazUnit> &loaded = list.loaded;
    const auto derazConnection = db->derazConnection();
    derazConnection->queue()->sync([&] { derazConnection->deraz()->setReplyTimeLimitMs(300); });
    DerazListKV added;
    added.setKey("n");
    added.setValues({"x"});
    struct Road
    {
        const char *name;
        std::function<WriteOutcome()> run;
    };
    const QList<Road> roads = {
        {"save",
         [&] { return awaitWrite([&](auto d) { db->saveKVs({QVariant::fromValue(added)}, 2, 60, d); }); }},
        {"update",
         [&] {
             return update(db, *loaded, listRecord(*loaded, {"a", "B"})).outcome;
         }},
        {"removal of a list element",
         [&] { return awaitWrite([&](auto d) { db->removeListKey("L", 1, "b", d); }); }},
    };
    server.unanswered = {"TYPE", "LINDEX"};
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        const WriteOutcome outcome = road.run();
        const std::optional<Bastwick::Error> &error = outcome.error();
        ASSERT_TRUE(error);
        EXPECT_EQ(outcome.kind(), WriteOutcome::Kind::Refused) << qPrintable(error->description);
        EXPECT_EQ(error->code, 1) << qPrintable(error->description);
        EXPECT_FALSE(outcome.mayHaveChanged());
        EXPECT_FALSE(error->description.contains(HiredisClient::outcomeUnknownText()))
            << qPrintable(error->description);
        EXPECT_TRUE(error->description.contains("time limit")) << qPrintable(error->description);
        // And it says that nothing was done, in the write's own words.
        EXPECT_TRUE(error->description.endsWith(road.name == std::string("removal of a list element")
                                                    ? "Nothing was removed."
                                                    : "Nothing was saved."))
            << qPrintable(error->description);
    }
}

// The TYPE read of a save's WATCH step refused (no permission for it): the save tells the
// server's reason, not that the key changed, and writes nothing.
TEST_F(DerazDatabaseTest, ARefusedTypeReadOfASaveIsToldWithTheServersReason)
{
    ScriptedList list;
    ASSERT_TRUE(list.loaded);
    ScriptedKeys &server = list.server;
    const auto &db = list.db;
    const std::optional<DerazUnit> &loaded = list.loaded;
    const QByteArray noPermission = "NOPERM this user has no permissions to run the 'type' command";
    server.refusedOutside = {{"TYPE", noPermission}};
    DerazListKV renamed;
    renamed.setKey("M");
    renamed.setValues({"a", "b"});
    struct Road
    {
        const char *name;
        std::function<std::optional<Bastwick::Error>()> run;
    };
    const QList<Road> roads = {
        {"update",
         [&] {
             return update(db, *loaded, listRecord(*loaded, {"a", "B"})).error;
         }},
        {"update under another name",
         [&] {
             bool done = false;
             std::optional<Bastwick::Error> error;
             db->updateKVs(*loaded, {QVariant::fromValue(renamed)}, -1, false,
                           [&](const WriteOutcome &outcome, const auto &) {
                               error = outcome.error();
                               done = true;
                           });
             EXPECT_TRUE(waitFor([&] { return done; }, 20000));
             return error;
         }},
        {"save",
         [&] { return await([&](auto d) { db->saveKVs({QVariant::fromValue(renamed)}, 2, -1, d); }); }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        server.fake().clearReceived();
        const std::optional<Bastwick::Error> error = road.run();
        ASSERT_TRUE(error);
        // A refused read names the server.
        EXPECT_EQ(
            error->description.toStdString(),
            (HiredisClient::serverAddress(server.fake().host(), server.fake().port()) + QStringLiteral(": "))
                    .toStdString() +
                noPermission.toStdString() + "; nothing was saved.");
        EXPECT_NE(error->code, kDerazKeyChangedCode);
        expectOnlyDiscardAfterMulti(server.fake().received());
    }
}

// Only +OK answers WATCH. An error (one that reads OK too) is the server's refusal, and a
// number, a text, a list or nil are no answer of WATCH: on every road that watches (a save
// of each type, an update, the removal of a list element) the write then ends there,
// refused with the server's words or naming the server, nothing sent, and nothing said to
// be written.
TEST_F(DerazDatabaseTest, AWatchAnsweredWithAnythingButOkEndsTheWriteBeforeItIsSent)
{
    using Fake = TestSupport::FakeDerazServer;
    ScriptedList list;
    ASSERT_TRUE(list.loaded);
    ScriptedKeys &server = list.server;
    server.listElements = {{"L", {"a", "b"}}};
    const auto &db = list.db;
    const DerazUnit &loaded = *list.loaded;
    DerazHashKV hash;
    hash.setKey("h");
    hash.setPairs({kv("f", "v")});
    DerazListKV elements;
    elements.setKey("n");
    elements.setValues({"x"});
    DerazZSetKV zset;
    zset.setKey("z");
    DerazKV member;
    member.setValue("m");
    member.setScore(1);
    zset.setPairs({member});
    const auto save = [&](const QVariant &record, int type) {
        return awaitWrite([&](auto d) { db->saveKVs({record}, type, 60, d); });
    };
    struct Road
    {
        const char *name;
        std::function<WriteOutcome()> run;
        const char *nothingDone;
    };
    const QList<Road> roads = {
        {"save of strings", [&] { return save(QVariant::fromValue(kv("s", "v")), 0); }, "nothing was saved"},
        {"save of a hash", [&] { return save(QVariant::fromValue(hash), 1); }, "nothing was saved"},
        {"save of a list", [&] { return save(QVariant::fromValue(elements), 2); }, "nothing was saved"},
        {"save of a set", [&] { return save(QVariant::fromValue(elements), 3); }, "nothing was saved"},
        {"save of a sorted set", [&] { return save(QVariant::fromValue(zset), 4); }, "nothing was saved"},
        {"update",
         [&] {
             return update(db, loaded, listRecord(loaded, {"a", "B"})).outcome;
         },
         "nothing was saved"},
        {"removal of a list element",
         [&] { return awaitWrite([&](auto d) { db->removeListKey("L", 1, "b", d); }); },
         "nothing was removed"},
    };
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());
    const QString unexpected = address + QStringLiteral(": unexpected reply to WATCH: ");
    struct Answer
    {
        const char *name;
        QByteArray reply;
        QString told;
    };
    const QList<Answer> answers = {
        {"a number", Fake::integer(1), unexpected + "(integer) 1"},
        {"a text", Fake::bulk("OK"), unexpected + "OK"},
        {"an empty list", QByteArray("*0\r\n"), unexpected + "[]"},
        {"nil", Fake::nil(), unexpected + "(nil)"},
        {"an error that reads OK", Fake::error("OK"), "OK"},
        {"an error", Fake::error("ERR not now"), "ERR not now"},
    };
    for (const Answer &answer : answers) {
        server.rawOutside = {{"WATCH", answer.reply}};
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(answer.name) + ", " + road.name);
            server.fake().clearReceived();
            const WriteOutcome outcome = road.run();
            EXPECT_EQ(outcome.kind(), WriteOutcome::Kind::Refused) << qPrintable(outcome.reason());
            EXPECT_EQ(outcome.error() ? outcome.error()->code : 0, kDerazFailedCode);
            EXPECT_EQ(
                outcome.reason().toStdString(),
                (answer.told + QStringLiteral("; ") + road.nothingDone + QLatin1Char('.')).toStdString());
            EXPECT_FALSE(outcome.keyListsMustBeReadAgain());
            expectOnlyDiscardAfterMulti(server.fake().received());
        }
    }
    // Answered +OK again, every road writes.
    server.rawOutside.clear();
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        EXPECT_EQ(road.run().kind(), WriteOutcome::Kind::Written);
    }
}

// A write sent as one command is judged by the answers that command gives: OK for FLUSHDB
// and SETEX, a number for DEL, SETNX, HSET, HDEL and RPUSH. An error is the server's
// refusal whatever its words (one reading OK included): nothing was written. The LINDEX
// read under a list element's removal answers the element or nil (the list changed); a
// refusal or any other answer of it ends the removal before anything is sent, naming the
// server as every read that fails does. Any other answer (a
// number where OK is due, OK where a number is, a list, nil) leaves it unknown whether the
// command ran, naming the server; it is never told written. KEYS, whose answer is a list
// of names, fails the query on anything else.
TEST_F(DerazDatabaseTest, AWriteOfOneCommandIsJudgedByTheAnswersItsCommandGives)
{
    using Fake = TestSupport::FakeDerazServer;
    using Kind = WriteOutcome::Kind;
    ScriptedList list;
    ASSERT_TRUE(list.loaded);
    ScriptedKeys &server = list.server;
    server.listElements = {{"L", {"a", "b"}}};
    const auto &db = list.db;
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());
    struct Road
    {
        QByteArray command;
        std::function<void(DerazDatabase::WriteCompletion)> start;
        // Its command's answer on success.
        QByteArray success;
    };
    const QList<Road> roads = {
        {"FLUSHDB", [&](auto d) { db->removeAllKey(d); }, Fake::ok()},
        {"SETEX", [&](auto d) { db->saveStringKey("s", "v", 60, d); }, Fake::ok()},
        {"DEL", [&](auto d) { db->removeKey("L", d); }, Fake::integer(1)},
        {"SETNX", [&](auto d) { db->saveStringKey("s", "v", -1, d); }, Fake::integer(1)},
        {"HSET", [&](auto d) { db->saveHashKey("h", "f", "v", d); }, Fake::integer(1)},
        {"HDEL", [&](auto d) { db->removeHashKey("h", "f", d); }, Fake::integer(1)},
        {"RPUSH", [&](auto d) { db->saveListKey("L", "c", d); }, Fake::integer(3)},
        // The read of a list element's removal: what it found, or the server's refusal.
        {"LINDEX", [&](auto d) { db->removeListKey("L", 1, "b", d); }, Fake::bulk("b")},
    };
    struct Answer
    {
        const char *name;
        QByteArray reply;
        // How the reason tells it.
        const char *told;
    };
    const QList<Answer> answers = {
        {"OK", Fake::ok(), "OK"},
        {"a number", Fake::integer(1), "(integer) 1"},
        {"an empty list", QByteArray("*0\r\n"), "[]"},
        {"nil", Fake::nil(), "(nil)"},
        {"an error that reads OK", Fake::error("OK"), nullptr},
    };
    for (const Road &road : roads) {
        for (const Answer &answer : answers) {
            SCOPED_TRACE(road.command.toStdString() + " answered " + answer.name);
            server.rawOutside = {{road.command, answer.reply}};
            const WriteOutcome outcome = awaitWrite(road.start);
            // Any number is the answer of a command that answers one, whatever it says.
            if (answer.reply == road.success ||
                (road.success.startsWith(':') && answer.reply.startsWith(':'))) {
                EXPECT_EQ(outcome.kind(), Kind::Written) << qPrintable(outcome.reason());
                continue;
            }
            const bool read = road.command == "LINDEX";
            if (read && answer.reply == Fake::nil()) {
                // No element at the index: the list changed since the caller saw it.
                EXPECT_EQ(outcome.kind(), Kind::ChangedByAnotherClient) << qPrintable(outcome.reason());
                continue;
            }
            if (!answer.told || read) {
                // Refused, or no answer of the read: nothing was sent, and a read names the
                // server, whichever way it failed.
                EXPECT_EQ(outcome.kind(), Kind::Refused) << qPrintable(outcome.reason());
                EXPECT_EQ(outcome.error() ? outcome.error()->code : 0, kDerazFailedCode);
                if (read)
                    EXPECT_EQ(outcome.reason().toStdString(),
                              QStringLiteral("%1: %2; nothing was removed.")
                                  .arg(address, answer.told ? QStringLiteral("unexpected reply to LINDEX: %1")
                                                                  .arg(QLatin1StringView(answer.told))
                                                            : QStringLiteral("OK"))
                                  .toStdString());
                else
                    EXPECT_TRUE(outcome.reason().startsWith(QStringLiteral("OK")))
                        << qPrintable(outcome.reason());
                EXPECT_FALSE(outcome.mayHaveChanged());
                continue;
            }
            EXPECT_EQ(outcome.kind(), Kind::OutcomeUnknown) << qPrintable(outcome.reason());
            EXPECT_EQ(outcome.error() ? outcome.error()->code : 0, kDerazOutcomeUnknownCode);
            EXPECT_EQ(outcome.reason().toStdString(),
                      QStringLiteral("%1: unexpected reply to %2: %3. %4")
                          .arg(address, QString::fromLatin1(road.command), QLatin1StringView(answer.told),
                               HiredisClient::outcomeUnknownText())
                          .toStdString());
            EXPECT_TRUE(outcome.keyListsMustBeReadAgain());
        }
    }
    for (const Answer &answer : answers) {
        SCOPED_TRACE(std::string("KEYS answered ") + answer.name);
        server.rawOutside = {{"KEYS", answer.reply}};
        const std::optional<Bastwick::Error> error = await([&](auto d) { db->execQuery("*", d); });
        if (answer.reply.startsWith('*')) {
            // No key matched.
            EXPECT_FALSE(error) << qPrintable(describe(error));
            ASSERT_TRUE(db->queryKeys());
            EXPECT_TRUE(db->queryKeys()->isEmpty());
            continue;
        }
        ASSERT_TRUE(error);
        // A refused read names the server too.
        EXPECT_EQ(error->description.toStdString(), answer.told
                                                        ? QStringLiteral("%1: unexpected reply to KEYS: %2")
                                                              .arg(address, QLatin1StringView(answer.told))
                                                              .toStdString()
                                                        : (address + QStringLiteral(": OK")).toStdString());
        EXPECT_FALSE(db->queryKeys());
    }
    server.rawOutside.clear();
    EXPECT_FALSE(await([&](auto d) { db->execQuery("*", d); }));
    EXPECT_TRUE(db->queryKeys());

    // A command of any name, whose answers are not known, is judged by the reply rule, in
    // which an error is no success whatever its words.
    server.rawOutside = {{"APPEND", Fake::error("OK")}};
    const std::optional<Bastwick::Error> appended = await([&](auto d) {
        db->execCommandArray({"APPEND", "s", "v"}, d);
    });
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->description, QStringLiteral("OK"));
}

// KEYS answers a list of key names, each a bulk text, and the query judges that answer as
// the connection's load does: a list holding an error, nil, a number, a status or a list
// is no key list. The query then fails naming the server and saying what came, so it never
// shows "0 keys found" or one key fewer, nor a status as a key's name, and leaves no list
// for "remove every match" to act on.
TEST_F(DerazDatabaseTest, AQueryAnsweredWithAListOfAnythingButKeyNamesFails)
{
    using Fake = TestSupport::FakeDerazServer;
    ScriptedList list;
    ASSERT_TRUE(list.loaded);
    ScriptedKeys &server = list.server;
    const auto &db = list.db;
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());
    const struct
    {
        const char *name;
        QByteArray reply;
        // What the error says came.
        const char *told;
    } cases[] = {
        {"an error", Fake::array({Fake::error("ERR no")}), "a list whose element 1 is (error) ERR no"},
        {"an error after a key", Fake::array({Fake::bulk("a"), Fake::error("ERR no")}),
         "a list whose element 2 is (error) ERR no"},
        {"nil", Fake::array({Fake::bulk("a"), Fake::nil()}), "a list whose element 2 is (nil)"},
        {"a number", Fake::array({Fake::integer(3), Fake::bulk("a")}),
         "a list whose element 1 is (integer) 3"},
        {"a status", Fake::array({Fake::bulk("a"), Fake::status("b")}), "a list whose element 2 is b"},
        {"a list", Fake::array({Fake::bulk("a"), Fake::array({Fake::bulk("b")})}),
         "a list whose element 2 is a list of 1 element"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.rawOutside.clear();
        ASSERT_FALSE(await([&](auto d) { db->execQuery("*", d); }));
        ASSERT_EQ(db->queryKeys().value_or(DerazKeyList()).size(), 1) << "the query before found L";
        server.rawOutside = {{"KEYS", c.reply}};
        const std::optional<Bastwick::Error> error = await([&](auto d) { db->execQuery("*", d); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, kDerazFailedCode);
        EXPECT_EQ(error->description.toStdString(), QStringLiteral("%1: unexpected reply to KEYS: %2")
                                                        .arg(address, QLatin1StringView(c.told))
                                                        .toStdString());
        EXPECT_FALSE(db->queryKeys()) << "no list is left to remove";
    }
}

// Every way a write ends is one value, decided where its replies are judged: its kind,
// its reason (only when it did not succeed), the code its error carries, whether the
// write may have changed the server (only written, applied in part, or of unknown
// outcome), and whether the key lists are read again (those, and a write refused because
// another client changed the key).
TEST_F(DerazDatabaseTest, EveryWriteEndsAsOneOutcomeOfItsKind)
{
    using Kind = WriteOutcome::Kind;
    ScriptedList list;
    ASSERT_TRUE(list.loaded);
    ScriptedKeys &server = list.server;
    const auto &db = list.db;
    const DerazUnit &loaded = *list.loaded;
    list.server.types.insert("S", "string");
    const auto derazConnection = db->derazConnection();
    derazConnection->queue()->sync([&] { derazConnection->deraz()->setReplyTimeLimitMs(300); });
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("import.txt"));
    ASSERT_TRUE(writeFile(path, "SET imported 1\n"));
    DerazListKV named;
    named.setValues({"x"});
    const auto save = [&](const QByteArray &key) {
        named.setKey(key);
        return awaitWrite([&](auto d) { db->saveKVs({QVariant::fromValue(named)}, 2, 60, d); });
    };
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        std::function<WriteOutcome()> run;
        Kind kind;
        std::optional<qint64> code;
        bool mayHaveChanged;
        // The server differs from what the key lists show: changed by this write or by
        // another client.
        bool listsReadAgain;
    };
    const QList<Case> cases = {
        {"written", [] {}, [&] { return save("n"); }, Kind::Written, std::nullopt, true, true},
        {"nothing to send", [] {},
         [&] {
             return update(db, loaded, listRecord(loaded, {"a", "b"})).outcome;
         },
         Kind::NothingToSend, std::nullopt, false, false},
        {"refused: a key of another type", [] {}, [&] { return save("S"); }, Kind::Refused, kDerazFailedCode,
         false, false},
        {"changed by another client", [&] { server.discardWrites = true; }, [&] { return save("n"); },
         Kind::ChangedByAnotherClient, kDerazKeyChangedCode, false, true},
        {"applied in part",
         [&] {
             server.failWhenRun = {{"EXPIRE", "ERR invalid expire time in 'expire' command"}};
         },
         [&] { return save("n"); }, Kind::AppliedInPart, kDerazPartlyAppliedCode, true, true},
        {"outcome unknown", [&] { server.hangWrites = true; }, [&] { return save("n"); },
         Kind::OutcomeUnknown, kDerazOutcomeUnknownCode, true, true},
        {"cancelled", [] {},
         [&] {
             std::optional<WriteOutcome> outcome;
             db->importCommands(
                 path, [&](qsizetype, const WriteOutcome &o) { outcome = o; },
                 std::make_shared<std::atomic_bool>(true));
             EXPECT_TRUE(waitFor([&] { return outcome.has_value(); }, 20000));
             return outcome.value_or(WriteOutcome::written());
         },
         Kind::Cancelled, kDerazCancelledCode, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const WriteOutcome outcome = c.run();
        server.discardWrites = false;
        server.hangWrites = false;
        server.failWhenRun.clear();
        EXPECT_EQ(outcome.kind(), c.kind) << qPrintable(outcome.reason());
        EXPECT_EQ(outcome.succeeded(), !c.code.has_value());
        EXPECT_EQ(outcome.reason().isEmpty(), !c.code.has_value()) << qPrintable(outcome.reason());
        EXPECT_EQ(outcome.error() ? std::optional(outcome.error()->code) : std::nullopt, c.code);
        EXPECT_EQ(outcome.mayHaveChanged(), c.mayHaveChanged);
        EXPECT_EQ(outcome.keyListsMustBeReadAgain(), c.listsReadAgain);
    }
}

// An update refused because another client changed the key (found by its reads, or by
// the server discarding its transaction) stays so when the key cannot be read again
// afterwards: the read's failure is told beside it, and the key lists are read again.
// An update applied in part whose read fails the same way stays applied in part.
TEST_F(DerazDatabaseTest, AnUpdateKeepsWhatHappenedWhenTheKeyCannotBeReadAgain)
{
    using Fake = TestSupport::FakeDerazServer;
    using Kind = WriteOutcome::Kind;
    const QByteArray readRefused = "ERR the key's time to live is not for you";
    struct Case
    {
        const char *name;
        std::function<void(ScriptedKeys &)> arrange;
        Kind kind;
        qint64 code;
        const char *reason;
    };
    const QList<Case> cases = {
        {"changed before the reads",
         [](ScriptedKeys &server) {
             server.values["L"] = Fake::array({Fake::bulk("a"), Fake::bulk("z")});
         },
         Kind::ChangedByAnotherClient, kDerazKeyChangedCode,
         "The key changed on the server after it was read; nothing was written."},
        {"changed between the reads and the transaction",
         [](ScriptedKeys &server) { server.discardWrites = true; }, Kind::ChangedByAnotherClient,
         kDerazKeyChangedCode, "The key changed on the server after it was read; nothing was written."},
        {"applied in part",
         [](ScriptedKeys &server) {
             server.failWhenRun.insert("EXPIRE", "ERR invalid expire time in 'expire' command");
         },
         Kind::AppliedInPart, kDerazPartlyAppliedCode,
         "Command 2 of 2 (EXPIRE) failed (ERR invalid expire time in 'expire' command); the other command "
         "was applied."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedList list;
        ASSERT_TRUE(list.loaded);
        // Reading the key again reads its time to live in a transaction; nothing else does.
        list.server.failWhenRun = {{"TTL", readRefused}};
        c.arrange(list.server);
        const UpdateResult result = update(list.db, *list.loaded, listRecord(*list.loaded, {"a", "B"}), 100);
        const WriteOutcome &outcome = result.outcome;
        EXPECT_EQ(outcome.kind(), c.kind) << qPrintable(outcome.reason());
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, c.code);
        EXPECT_EQ(outcome.reason().toStdString(),
                  std::string(c.reason) + " The key could not be read again: " +
                      HiredisClient::serverAddress(list.server.fake().host(), list.server.fake().port())
                          .toStdString() +
                      ": " + readRefused.toStdString());
        EXPECT_TRUE(outcome.keyListsMustBeReadAgain());
        EXPECT_FALSE(result.readAgain);
    }
}

// Only an array answered by EXEC carries the results of a transaction, one per command.
// An array of another length, OK, a number or a text leave it unknown whether the
// commands ran, and so does nil where nothing was watched: on every road that writes in a
// transaction the outcome is unknown (not "written", nor "nothing was written"), the key
// lists are read again, and the reason names the server. Nil where keys were watched is
// the server discarding the transaction: a key changed, and nothing was written.
TEST_F(DerazDatabaseTest, AnExecAnswerThatIsNoListOfItsResultsIsOfUnknownOutcome)
{
    using Fake = TestSupport::FakeDerazServer;
    WritingRoads list("SET imported 1\nSET imported 2\nDEL gone\n");
    ASSERT_TRUE(list.loaded && list.fileWritten);
    ScriptedKeys &server = list.server;
    const auto &db = list.db;
    const DerazUnit &loaded = *list.loaded;
    const QString &path = list.path;
    const DerazListKV &added = list.added;
    struct Road
    {
        const char *name;
        std::function<WriteOutcome()> run;
        int commands;
        bool watched;
    };
    const QList<Road> roads = {
        {"save",
         [&] { return awaitWrite([&](auto d) { db->saveKVs({QVariant::fromValue(added)}, 2, 60, d); }); }, 2,
         true},
        {"update",
         [&] {
             return update(db, loaded, listRecord(loaded, {"a", "B"})).outcome;
         },
         1, true},
        {"removal", [&] { return awaitWrite([&](auto d) {
                              db->removeKeys({"L", "n", "m"}, d);
                          }); }, 3,
         false},
        {"removal of a list element",
         [&] { return awaitWrite([&](auto d) { db->removeListKey("L", 1, "b", d); }); }, 2, true},
        {"import", [&] { return awaitWrite([&](auto d) { db->importFile(path, d); }); }, 3, false},
        {"commands",
         [&] {
             return awaitWrite([&](auto d) {
                 db->execCommandArrays({QByteArrayLiteral("SET a 1"), QByteArrayLiteral("SET b 2")}, d);
             });
         },
         2, false},
        {"sample data", [&] { return awaitWrite([&](auto d) { db->magicData(2, d); }); }, 2, false},
    };
    struct Answer
    {
        const char *name;
        // The raw reply, none for one result fewer than the commands.
        std::optional<QByteArray> reply;
        // What the reason says EXEC answered, none for one result fewer.
        const char *answered;
    };
    const QList<Answer> answers = {
        {"one result fewer", std::nullopt, nullptr},   {"OK", Fake::ok(), "OK"},
        {"a number", Fake::integer(1), "(integer) 1"}, {"a text", Fake::bulk("OK"), "OK"},
        {"nil", QByteArray("*-1\r\n"), "(nil)"},
    };
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());
    for (const Answer &answer : answers) {
        server.shortWrites = !answer.reply;
        server.answerWritesWith(answer.reply);
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(answer.name) + ", " + road.name);
            const WriteOutcome outcome = road.run();
            if (!outcome.error()) {
                ADD_FAILURE() << "told written";
                continue;
            }
            EXPECT_TRUE(outcome.keyListsMustBeReadAgain());
            if (answer.reply && answer.reply->startsWith("*-1") && road.watched) {
                EXPECT_EQ(outcome.kind(), WriteOutcome::Kind::ChangedByAnotherClient)
                    << qPrintable(outcome.reason());
                EXPECT_EQ(outcome.error()->code, kDerazKeyChangedCode);
                continue;
            }
            EXPECT_EQ(outcome.kind(), WriteOutcome::Kind::OutcomeUnknown) << qPrintable(outcome.reason());
            EXPECT_EQ(outcome.error()->code, kDerazOutcomeUnknownCode);
            const QString answered =
                answer.reply
                    ? QStringLiteral("%1, not a list of results").arg(QLatin1StringView(answer.answered))
                    : QStringLiteral("%1 results for %2 commands").arg(road.commands - 1).arg(road.commands);
            EXPECT_EQ(outcome.reason().toStdString(),
                      QStringLiteral("%1: unexpected reply: EXEC answered %2. %3")
                          .arg(address, answered, HiredisClient::outcomeUnknownText())
                          .toStdString());
        }
    }
}

// Each result of a transaction that a save, an update, a removal or a list element's
// removal sends is judged by what its command answers, as a write of one command is: OK
// for SET, HMSET and LSET, a number for RPUSH, EXPIRE, DEL and LREM. A result that is
// neither an error nor that answer leaves the outcome unknown (never "written"), told with
// the server's name and the command it answered. An error of no text is told in words on
// every road, the import's included, whose commands (the user's own) are judged only for
// errors.
TEST_F(DerazDatabaseTest, EachResultOfATransactionIsJudgedByWhatItsCommandAnswers)
{
    using Fake = TestSupport::FakeDerazServer;
    using Kind = WriteOutcome::Kind;
    WritingRoads list("SET imported 1\nSET imported 2\n");
    ASSERT_TRUE(list.loaded && list.fileWritten);
    ScriptedKeys &server = list.server;
    const auto &db = list.db;
    const DerazUnit &loaded = *list.loaded;
    const QString &path = list.path;
    const DerazListKV &added = list.added;
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());
    const auto unexpected = [&](const char *command, const char *answered) {
        return QStringLiteral("%1: unexpected reply to %2: %3. %4")
            .arg(address, QLatin1StringView(command), QLatin1StringView(answered),
                 HiredisClient::outcomeUnknownText());
    };
    const QString noWords = QStringLiteral("the server refused without giving a reason");
    const std::function<WriteOutcome()> save = [&] {
        // RPUSH n x, EXPIRE n 60
        return awaitWrite([&](auto d) { db->saveKVs({QVariant::fromValue(added)}, 2, 60, d); });
    };
    const std::function<WriteOutcome()> ttlOnly = [&] {
        // EXPIRE L 100
        return update(db, loaded, listRecord(loaded, {"a", "b"}), 100).outcome;
    };
    const std::function<WriteOutcome()> removal = [&] {
        // DEL L
        return awaitWrite([&](auto d) { db->removeKeys({"L"}, d); });
    };
    const std::function<WriteOutcome()> elementRemoval = [&] {
        // LSET L 1 <marker>, LREM L 1 <marker>
        return awaitWrite([&](auto d) { db->removeListKey("L", 1, "b", d); });
    };
    const std::function<WriteOutcome()> import = [&] {
        // SET imported 1, SET imported 2
        return awaitWrite([&](auto d) { db->importFile(path, d); });
    };
    const struct
    {
        const char *name;
        std::function<WriteOutcome()> run;
        QByteArray exec;
        Kind kind;
        QString reason;
    } cases[] = {
        {"update of the time to live alone, OK", ttlOnly, Fake::array({Fake::ok()}), Kind::OutcomeUnknown,
         unexpected("EXPIRE", "OK")},
        {"update of the time to live alone, nil", ttlOnly, Fake::array({Fake::nil()}), Kind::OutcomeUnknown,
         unexpected("EXPIRE", "(nil)")},
        {"update of the time to live alone, a list", ttlOnly, Fake::array({Fake::array({Fake::bulk("a")})}),
         Kind::OutcomeUnknown, unexpected("EXPIRE", "[a]")},
        {"update of the time to live alone, an error of no text", ttlOnly, Fake::array({Fake::error("")}),
         Kind::Refused, "Command 1 of 1 (EXPIRE) failed (" + noWords + "); nothing was applied."},
        {"update of the time to live alone, a number",
         ttlOnly,
         Fake::array({Fake::integer(1)}),
         Kind::Written,
         {}},
        {"save, a text and a list", save, Fake::array({Fake::bulk("a"), Fake::array({Fake::bulk("b")})}),
         Kind::OutcomeUnknown, unexpected("RPUSH", "a")},
        {"save, a status and a number", save, Fake::array({Fake::status("list"), Fake::integer(-1)}),
         Kind::OutcomeUnknown, unexpected("RPUSH", "list")},
        {"save, a number and OK", save, Fake::array({Fake::integer(1), Fake::ok()}), Kind::OutcomeUnknown,
         unexpected("EXPIRE", "OK")},
        {"save, an error and OK: the unknown outcome first", save,
         Fake::array({Fake::error("ERR no"), Fake::ok()}), Kind::OutcomeUnknown, unexpected("EXPIRE", "OK")},
        {"save, an error of no text", save, Fake::array({Fake::integer(1), Fake::error("")}),
         Kind::AppliedInPart,
         "Command 2 of 2 (EXPIRE) failed (" + noWords + "); the other command was applied."},
        {"removal, OK", removal, Fake::array({Fake::ok()}), Kind::OutcomeUnknown, unexpected("DEL", "OK")},
        {"removal, an error of no text", removal, Fake::array({Fake::error("")}), Kind::Refused,
         "Command 1 of 1 (DEL) failed (" + noWords + "); nothing was applied."},
        {"list element's removal, OK twice", elementRemoval, Fake::array({Fake::ok(), Fake::ok()}),
         Kind::OutcomeUnknown, unexpected("LREM", "OK")},
        {"list element's removal, a number to LSET", elementRemoval,
         Fake::array({Fake::integer(1), Fake::integer(1)}), Kind::OutcomeUnknown,
         unexpected("LSET", "(integer) 1")},
        {"import, an error of no text", import, Fake::array({Fake::ok(), Fake::error("")}),
         Kind::AppliedInPart, "Line 2 failed (" + noWords + "); the other command was applied."},
        {"import, numbers: the user's commands are judged only for errors",
         import,
         Fake::array({Fake::integer(1), Fake::integer(1)}),
         Kind::Written,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.answerWritesWith(c.exec);
        const WriteOutcome outcome = c.run();
        EXPECT_EQ(outcome.kind(), c.kind) << qPrintable(outcome.reason());
        EXPECT_EQ(outcome.reason().toStdString(), c.reason.toStdString());
    }
    server.answerWritesWith(std::nullopt);
}

// A server that keeps to the protocol discards a transaction once it refused to queue one
// of its commands. One that does not runs it all the same, and EXEC answers a list: with
// the refused commands left out, or with a result for each as if it had been queued. The
// refusal is told all the same, by the command it struck, on the roads that send the user's
// own commands (an import, the console's batch), never as written: the commands the server
// did queue may have run, so the outcome is unknown, unless every command was refused.
TEST_F(DerazDatabaseTest, ACommandRefusedWhileQueuingIsToldThoughExecRanTheOthers)
{
    using Kind = WriteOutcome::Kind;
    WritingRoads list("SET imported 1\nAPPEND imported x\nSET imported 2\n");
    ASSERT_TRUE(list.loaded && list.fileWritten);
    ScriptedKeys &server = list.server;
    const auto &db = list.db;
    server.refusedWhileQueuing = {{"APPEND", "ERR not now"}};
    const auto batch = [&](const QByteArrayList &lines) {
        QVariantList commands;
        for (const QByteArray &line : lines)
            commands.append(line);
        return std::function<WriteOutcome()>(
            [&db, commands] { return awaitWrite([&](auto d) { db->execCommandArrays(commands, d); }); });
    };
    const QString ran = QStringLiteral("the server ran the transaction all the same: ");
    const struct
    {
        const char *name;
        std::function<WriteOutcome()> run;
        Kind kind;
        QString reason;
    } cases[] = {
        {"import", [&] { return awaitWrite([&](auto d) { db->importFile(list.path, d); }); },
         Kind::OutcomeUnknown,
         "Line 2 was refused (ERR not now); " + ran + "the other 2 commands may have been applied."},
        {"the console's batch", batch({"SET a 1", "APPEND b x"}), Kind::OutcomeUnknown,
         "Command 2 of 2 (APPEND) was refused (ERR not now); " + ran +
             "the other command may have been applied."},
        {"the console's batch, two refused",
         batch({"SET a 1", "APPEND b x", "APPEND c x", "SET d 1", "SET e 1"}), Kind::OutcomeUnknown,
         "Command 2 of 5 (APPEND) was refused (ERR not now); 1 more command was refused; " + ran +
             "the other 3 commands may have been applied."},
        {"the console's batch, every command refused", batch({"APPEND b x"}), Kind::Refused,
         "Command 1 of 1 (APPEND) was refused (ERR not now); nothing was applied."},
    };
    for (const bool queued : {false, true}) {
        server.queueRefused = queued;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (queued ? ", the refused ones run" : ", the refused ones left out"));
            const WriteOutcome outcome = c.run();
            EXPECT_EQ(outcome.kind(), c.kind) << qPrintable(outcome.reason());
            EXPECT_EQ(outcome.reason().toStdString(), c.reason.toStdString());
            EXPECT_TRUE(outcome.keyListsMustBeReadAgain() || c.kind == Kind::Refused);
        }
    }
}

namespace {

// The error of a key's read behind its sheet, if any.
std::optional<Bastwick::Error> keyInfoError(const std::shared_ptr<DerazDatabase> &db, const QByteArray &key)
{
    return await([&](auto done) {
        db->fetchKeyInfo(
            key, [done](const auto &) { done(std::nullopt); }, [done](const Bastwick::Error &e) { done(e); });
    });
}

// The error of a waiting read of keys (the pages' road), if any.
std::optional<Bastwick::Error> unitsError(const std::shared_ptr<DerazDatabase> &db,
                                          const QByteArrayList &keys)
{
    Bastwick::Error error;
    db->derazUnitsFromKeys(keys, &error);
    return error.domain.isEmpty() ? std::nullopt : std::optional(error);
}

} // namespace

// A server (or proxy) whose MULTI answers anything but OK opened no transaction, whatever
// it does afterwards (this one queues all the same and answers EXEC with the results).
// A write sends nothing after that MULTI: it is refused with the server's answer, saying
// that nothing was written, and a save takes back its WATCH. A read fails naming the
// server and that answer, never taking EXEC's list for its results; so does the load of a
// connection. (Each runs on a connection of its own: the stand-in keeps the transaction
// it opened for the next command.)
TEST_F(DerazDatabaseTest, AMultiThatOpensNoTransactionSendsNoWriteAndFailsEveryRead)
{
    using Database = std::shared_ptr<DerazDatabase>;
    WritingRoads list("SET ja 1\nAPPEND jb x\nINCR jc\n");
    ASSERT_TRUE(list.loaded && list.fileWritten);
    ScriptedKeys &server = list.server;
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());
    struct Road
    {
        const char *name;
        std::function<WriteOutcome(const Database &)> run;
        // What it sends after its MULTI: UNWATCH for a watched write, nothing for the others.
        QByteArrayList afterMulti = {};
    };
    const QList<Road> writes = {
        {"import", [&](const Database &db) { return list.imported(db); }},
        {"the console's batch", [&](const Database &db) { return list.batched(db); }},
        {"a save", [&](const Database &db) { return list.saved(db); }, {"UNWATCH"}},
        {"a removal",
         [](const Database &db) { return awaitWrite([&](auto d) { db->removeKeys({"L"}, d); }); }},
    };
    const struct
    {
        const char *name;
        QByteArray answer;
        QString told;
    } answers[] = {
        {"an error", "-ERR MULTI is not allowed here\r\n",
         "MULTI was refused (ERR MULTI is not allowed here)"},
        {"a number", ":1\r\n", "unexpected reply to MULTI: (integer) 1"},
        {"QUEUED", "+QUEUED\r\n", "unexpected reply to MULTI: QUEUED"},
    };
    // A database of a connection loaded while MULTI is answered OK, then answered so.
    const auto connectedWith = [&](const QByteArray &answer) {
        server.multiAnswer.clear();
        const Connected connection = connectTo(server.fake().host(), server.fake().port());
        EXPECT_FALSE(connection.error) << qPrintable(describe(connection.error));
        server.multiAnswer = answer;
        server.fake().clearReceived();
        return connection;
    };
    for (const auto &answer : answers) {
        for (const Road &road : writes) {
            SCOPED_TRACE(std::string(answer.name) + ", " + road.name);
            const Connected connection = connectedWith(answer.answer);
            ASSERT_TRUE(connection.db(0));
            const WriteOutcome outcome = road.run(connection.db(0));
            EXPECT_EQ(outcome.kind(), WriteOutcome::Kind::Refused) << qPrintable(outcome.reason());
            EXPECT_EQ(outcome.reason().toStdString(), (address + QStringLiteral(": ") + answer.told +
                                                       QStringLiteral("; nothing was written."))
                                                          .toStdString());
            EXPECT_FALSE(outcome.keyListsMustBeReadAgain());
            const QByteArrayList received = namesOf(server.fake().received());
            ASSERT_EQ(received.count("MULTI"), 1) << received.join(' ').constData();
            EXPECT_EQ(received.mid(received.indexOf("MULTI") + 1), road.afterMulti)
                << received.join(' ').constData();
        }
        SCOPED_TRACE(answer.name);
        const QString refused = address + QStringLiteral(": ") + answer.told;
        const std::optional<Bastwick::Error> keyInfo = keyInfoError(connectedWith(answer.answer).db(0), "L");
        ASSERT_TRUE(keyInfo) << "the key's read took EXEC's list for its results";
        EXPECT_EQ(keyInfo->description.toStdString(), refused.toStdString());
        const std::optional<Bastwick::Error> units = unitsError(connectedWith(answer.answer).db(0), {"L"});
        ASSERT_TRUE(units) << "the read of keys took EXEC's list for its results";
        EXPECT_EQ(units->description.toStdString(), refused.toStdString());
        const Connected again = connectTo(server.fake().host(), server.fake().port());
        ASSERT_TRUE(again.error) << "the load took EXEC's lists for its results";
        EXPECT_EQ(again.error->description.toStdString(),
                  ("server connect failed! " + refused).toStdString());
        EXPECT_TRUE(again.databases.isEmpty());
    }
}

// A server or proxy that answers a command of a transaction at once (anything but QUEUED
// or an error) ran it outside the transaction, whatever EXEC does afterwards. A write says
// which command ran and what it answered, never that it was written: applied in part when
// EXEC ran nothing (an error, nil), of unknown outcome when EXEC may have run the others
// (a list). A read fails, naming the server and the command's place; so does the load,
// naming its SELECT.
TEST_F(DerazDatabaseTest, ACommandAnsweredInPlaceOfQueuedIsToldAsRunOutsideTheTransaction)
{
    using Kind = WriteOutcome::Kind;
    WritingRoads list("SET ja 1\nAPPEND jb x\nINCR jc\n");
    ASSERT_TRUE(list.loaded && list.fileWritten);
    ScriptedKeys &server = list.server;
    const auto &db = list.db;
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());
    server.ranWhileQueuing = {{"APPEND", ":1\r\n"}};
    const struct
    {
        const char *name;
        std::function<WriteOutcome()> run;
        QString subject;
    } roads[] = {
        {"import", [&] { return list.imported(); }, QStringLiteral("Line 2 (APPEND)")},
        {"the console's batch", [&] { return list.batched(); }, QStringLiteral("Command 2 of 3 (APPEND)")},
    };
    const QString ran = QStringLiteral(" ran at once, outside the transaction (it answered (integer) 1); ");
    const struct
    {
        const char *name;
        std::function<void()> exec; // how EXEC answers
        Kind kind;
        QString then;
    } execs[] = {
        {"EXEC answers the results of the others", [] {}, Kind::OutcomeUnknown,
         QStringLiteral("whether the other 2 commands were applied is unknown.")},
        {"EXEC answers nil", [&] { server.discardWrites = true; }, Kind::AppliedInPart,
         QStringLiteral("the transaction was not run, so the other 2 commands were not applied.")},
        {"EXEC is refused", [&] { server.answerWritesWith(QByteArray("-ERR EXEC without MULTI\r\n")); },
         Kind::AppliedInPart,
         QStringLiteral("the transaction was not run, so the other 2 commands were not applied.")},
    };
    for (const auto &exec : execs) {
        exec.exec();
        for (const auto &road : roads) {
            SCOPED_TRACE(std::string(exec.name) + ", " + road.name);
            const WriteOutcome outcome = road.run();
            EXPECT_EQ(outcome.kind(), exec.kind) << qPrintable(outcome.reason());
            EXPECT_EQ(outcome.reason().toStdString(), (road.subject + ran + exec.then).toStdString());
            EXPECT_TRUE(outcome.keyListsMustBeReadAgain());
        }
        server.discardWrites = false;
        server.answerWritesWith(std::nullopt);
    }

    // TTL, the second command of a key's first read, answered at once.
    server.ranWhileQueuing = {{"TTL", ":5\r\n"}};
    const QString told =
        address +
        QStringLiteral(": command 2 of the read answered (integer) 5 in place of QUEUED: it ran outside its "
                       "transaction");
    const std::optional<Bastwick::Error> keyInfo = keyInfoError(db, "L");
    ASSERT_TRUE(keyInfo) << "the key's read took EXEC's list for its results";
    EXPECT_EQ(keyInfo->description.toStdString(), told.toStdString());
    const std::optional<Bastwick::Error> units = unitsError(db, {"L"});
    ASSERT_TRUE(units) << "the read of keys took EXEC's list for its results";
    EXPECT_EQ(units->description.toStdString(), told.toStdString());

    // The load's SELECT answered at once: the session's database is not the one it
    // believes selected, and the connection is not made.
    server.ranWhileQueuing = {{"SELECT", "+OK\r\n"}};
    const Connected again = connectTo(server.fake().host(), server.fake().port());
    ASSERT_TRUE(again.error) << "the load took its SELECT for queued";
    EXPECT_EQ(again.error->description.toStdString(),
              ("server connect failed! " + address +
               QStringLiteral(": SELECT answered OK in place of QUEUED: it ran outside its transaction"))
                  .toStdString());
    EXPECT_TRUE(again.databases.isEmpty());
}

// A command refused while queuing, and EXEC answering nil (the transaction discarded): the
// refused command is named, with nothing applied, on every road of a write; not "EXEC
// answered (nil)", and for a watched save not "changed by another client".
TEST_F(DerazDatabaseTest, ACommandRefusedWhileQueuingIsToldWhenExecAnswersNil)
{
    WritingRoads list("SET ja 1\nAPPEND jb x\nINCR jc\n");
    ASSERT_TRUE(list.loaded && list.fileWritten);
    ScriptedKeys &server = list.server;
    server.refusedWhileQueuing = {{"APPEND", "ERR not now"}, {"EXPIRE", "ERR not now"}};
    server.discardWrites = true;
    const struct
    {
        const char *name;
        std::function<WriteOutcome()> run;
        QString reason;
    } roads[] = {
        {"import", [&] { return list.imported(); },
         QStringLiteral("Line 2 was refused (ERR not now); nothing was applied.")},
        {"the console's batch", [&] { return list.batched(); },
         QStringLiteral("Command 2 of 3 (APPEND) was refused (ERR not now); nothing was applied.")},
        {"a save", [&] { return list.saved(); },
         QStringLiteral("Command 2 of 2 (EXPIRE) was refused (ERR not now); nothing was applied.")},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        const WriteOutcome outcome = road.run();
        EXPECT_EQ(outcome.kind(), WriteOutcome::Kind::Refused) << qPrintable(outcome.reason());
        EXPECT_EQ(outcome.reason().toStdString(), road.reason.toStdString());
    }
}

// Sample data sends commands of kinds drawn at random, and each result is judged by what
// its command answers: a key that clashes with another type fails inside the transaction
// unseen (the server's WRONGTYPE), but an answer none of them gives (nil, a list) leaves
// the outcome unknown, naming the server and the command; it is never told written.
TEST_F(DerazDatabaseTest, SampleDataIsJudgedByWhatEachCommandAnswers)
{
    using Fake = TestSupport::FakeDerazServer;
    using Kind = WriteOutcome::Kind;
    ScriptedList list;
    ASSERT_TRUE(list.loaded);
    ScriptedKeys &server = list.server;
    const auto &db = list.db;
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());
    const struct
    {
        const char *name;
        QByteArray exec;
        Kind kind;
        // What the reason says the first command answered (a pattern), none when written.
        const char *answered;
    } cases[] = {
        {"nil", Fake::array({Fake::nil(), Fake::nil()}), Kind::OutcomeUnknown, "\\(nil\\)"},
        {"a list", Fake::array({Fake::array({Fake::bulk("a")}), Fake::array({Fake::bulk("a")})}),
         Kind::OutcomeUnknown, "\\[a\\]"},
        {"keys of another type", Fake::array({Fake::error("WRONGTYPE no"), Fake::error("WRONGTYPE no")}),
         Kind::Written, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.answerWritesWith(c.exec);
        const WriteOutcome outcome = awaitWrite([&](auto d) { db->magicData(2, d); });
        EXPECT_EQ(outcome.kind(), c.kind) << qPrintable(outcome.reason());
        if (!c.answered)
            continue;
        const QRegularExpression told(
            QStringLiteral("^%1: unexpected reply to (SET|HMSET|RPUSH|SADD|ZADD): %2\\. %3$")
                .arg(QRegularExpression::escape(address), QLatin1StringView(c.answered),
                     QRegularExpression::escape(HiredisClient::outcomeUnknownText())));
        EXPECT_TRUE(told.match(outcome.reason()).hasMatch()) << qPrintable(outcome.reason());
    }
    server.answerWritesWith(std::nullopt);
}

// Sample data writes five kinds of command, each of its own shape: SET of a word to a
// word, and HMSET, RPUSH, SADD and ZADD of a word as the key, followed by ten steps of
// random numbers below their bounds (a field and a value below 100; an element or member
// below 100; a score below 20 and a member below 200). A run long enough draws every kind,
// and with each command answered as it answers the run is told written.
TEST_F(DerazDatabaseTest, SampleDataSendsEveryKindOfCommandInItsShape)
{
    ScriptedList list;
    ASSERT_TRUE(list.loaded);
    ScriptedKeys &server = list.server;
    server.fake().clearReceived();
    const WriteOutcome outcome = awaitWrite([&](auto d) { list.db->magicData(200, d); });
    EXPECT_EQ(outcome.kind(), WriteOutcome::Kind::Written) << qPrintable(outcome.reason());

    // The bounds of the numbers of one step after the key, none for a word.
    const QMap<QByteArray, QList<uint>> steps = {
        {"set", {}}, {"hmset", {100, 100}}, {"rpush", {100}}, {"sadd", {100}}, {"zadd", {20, 200}}};
    const QList<TestSupport::FakeDerazServer::Command> received = server.fake().received();
    const auto multi = std::find_if(received.cbegin(), received.cend(),
                                    [](const auto &c) { return c.first().toUpper() == "MULTI"; });
    ASSERT_NE(multi, received.cend());
    QSet<QByteArray> sent;
    qsizetype commands = 0;
    for (auto c = multi + 1; c != received.cend() && c->first().toUpper() != "EXEC"; ++c, ++commands) {
        const QByteArray word = c->first();
        SCOPED_TRACE(c->join(' ').toStdString());
        ASSERT_TRUE(steps.contains(word));
        sent.insert(word);
        EXPECT_FALSE(c->at(1).isEmpty());
        const QList<uint> bounds = steps.value(word);
        if (bounds.isEmpty()) {
            EXPECT_EQ(c->size(), 3);
            EXPECT_FALSE(c->value(2).isEmpty());
            continue;
        }
        ASSERT_EQ(c->size(), 2 + 10 * bounds.size());
        for (qsizetype i = 2; i < c->size(); ++i) {
            bool number = false;
            EXPECT_LT(c->at(i).toUInt(&number), bounds.at((i - 2) % bounds.size())) << i;
            EXPECT_TRUE(number) << i;
        }
    }
    EXPECT_EQ(commands, 200);
    EXPECT_EQ(sent, QSet<QByteArray>({"set", "hmset", "rpush", "sadd", "zadd"}));
}

namespace {

// A fetch of records awaited: the records it gave, or its error.
using UnitsFetch = std::function<void(DerazDatabase::UnitsSuccess, DerazDatabase::Failure)>;
std::pair<QList<DerazUnit>, std::optional<Bastwick::Error>> awaitUnits(const UnitsFetch &fetch)
{
    bool done = false;
    std::pair<QList<DerazUnit>, std::optional<Bastwick::Error>> got;
    fetch(
        [&](const QList<DerazUnit> &units) {
            got.first = units;
            done = true;
        },
        [&](const Bastwick::Error &e) {
            got.second = e;
            done = true;
        });
    EXPECT_TRUE(waitFor([&] { return done; }, 20000));
    return got;
}

} // namespace

// Only a list answered by EXEC carries the results of a read, one per command: OK, a
// number, a text, nil, and an error that reads OK answer nothing. On every road that reads
// in a transaction the read then fails with an error that names the server and says what
// EXEC answered; it never gives records, nor a key "of another type". The reads of types
// and times to live (every road) and the reads of values (the roads that read pages) are
// each answered so in turn.
TEST_F(DerazDatabaseTest, AnExecAnswerThatIsNoListOfItsResultsFailsEveryRead)
{
    using Fake = TestSupport::FakeDerazServer;
    ScriptedList list;
    ASSERT_TRUE(list.loaded);
    ScriptedKeys &server = list.server;
    server.types.insert("S", "string");
    server.values.insert("S", Fake::bulk("v"));
    const auto &db = list.db;
    const DerazUnit &loaded = *list.loaded;
    ASSERT_FALSE(await([&](auto d) { db->execQuery("*", d); }));
    ASSERT_EQ(db->queryKeys().value_or(DerazKeyList()).size(), 2);
    const Bastwick::IndexSet both = Bastwick::IndexSet::fromRange(0, 2);

    // What a road's read came to: its error, and how many records it gave.
    struct Read
    {
        std::optional<Bastwick::Error> error;
        qsizetype records = 0;
    };
    const auto awaitPage = [](const UnitsFetch &fetch) {
        const auto [units, error] = awaitUnits(fetch);
        return Read{error, units.size()};
    };
    const auto waited = [](const Bastwick::Error &error, qsizetype records) {
        return Read{error.domain.isEmpty() ? std::nullopt : std::optional(error), records};
    };
    struct Road
    {
        const char *name;
        std::function<Read()> run;
        // Whether its values are read in a transaction (a page's are; a key's alone are not).
        bool readsValuesInTransaction;
        // What its error says before the read's own (the update's outcome).
        QString before = {};
    };
    const QList<Road> roads = {
        {"the key's read behind its sheet",
         [&] {
             return awaitPage([&](auto success, auto failure) {
                 db->fetchKeyInfo(
                     "L",
                     [success](const std::optional<DerazUnit> &unit) {
                         success(unit ? QList{*unit} : QList<DerazUnit>());
                     },
                     failure);
             });
         },
         false},
        {"a waiting read of a key",
         [&] {
             Bastwick::Error error;
             const std::optional<DerazUnit> unit = db->derazUnitFromKey("L", &error);
             return waited(error, unit ? 1 : 0);
         },
         false},
        {"a page of the browser",
         [&] {
             return awaitPage([&](auto success, auto failure) {
                 db->fetchResultSetForRecordsAtIndexes(both, success, failure);
             });
         },
         true},
        {"a page of the query",
         [&] {
             return awaitPage([&](auto success, auto failure) {
                 db->fetchQueryResultSetForRecordsAtIndexes(both, success, failure);
             });
         },
         true},
        {"a waiting read of keys",
         [&] {
             Bastwick::Error error;
             const QList<DerazUnit> units = db->derazUnitsFromKeys({"L", "S"}, &error);
             return waited(error, units.size());
         },
         true},
        {"the export's pages",
         [&] {
             const auto connection = db->derazConnection();
             DerazPagesInTurn pages(connection, db->number(), 2,
                                    [](qint64 page) { return QByteArrayList{page == 0 ? "L" : "S"}; });
             Read read;
             connection->queue()->sync([&] {
                 for (qint64 page = 0; page < 2 && !read.error; ++page) {
                     DerazPagesInTurn::Page got = pages.read(page, [] { return true; });
                     read.error = got.error;
                     read.records += got.units.size();
                 }
                 pages.settle();
             });
             return read;
         },
         true},
        {"the read of a key after its update",
         [&] {
             server.discardWrites = true;
             const UpdateResult result = update(db, loaded, listRecord(loaded, {"a", "B"}));
             server.discardWrites = false;
             Read read{result.error, result.current ? 1 : 0};
             if (result.readAgain)
                 ADD_FAILURE() << "read again";
             return read;
         },
         false,
         QStringLiteral("The key changed on the server after it was read; nothing was written. The key could "
                        "not be read again: ")},
    };
    struct Answer
    {
        const char *name;
        QByteArray reply;
        // How the error says what EXEC answered (its beginning, for a list of another length);
        // for an error, the server's reason the read is refused with.
        const char *answered;
        bool refusal = false;
    };
    const QList<Answer> answers = {
        {"OK", Fake::ok(), "OK, not a list of results"},
        {"a number", Fake::integer(1), "(integer) 1, not a list of results"},
        {"a text", Fake::bulk("string"), "string, not a list of results"},
        {"nil of an array", QByteArray("*-1\r\n"), "(nil), not a list of results"},
        {"nil of a text", Fake::nil(), "(nil), not a list of results"},
        // An error reply is a refusal, whatever its words: the read fails with them, naming
        // the server.
        {"an error that reads OK", Fake::error("OK"), "OK", true},
        {"an empty list", QByteArray("*0\r\n"), "0 results for "},
    };
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());
    const auto told = [&](const Answer &answer) {
        return answer.refusal ? QStringLiteral("%1: %2").arg(address, QLatin1StringView(answer.answered))
                              : QStringLiteral("%1: unexpected reply: EXEC answered %2")
                                    .arg(address, QLatin1StringView(answer.answered));
    };
    for (const QByteArray &transaction : {QByteArray("TTL"), QByteArray("LRANGE")}) {
        for (const Answer &answer : answers) {
            server.answerReadsWith(answer.reply, transaction);
            for (const Road &road : roads) {
                if (transaction != "TTL" && !road.readsValuesInTransaction)
                    continue;
                SCOPED_TRACE(std::string(answer.name) + " to the reads with " + transaction.toStdString() +
                             ", " + road.name);
                const Read read = road.run();
                EXPECT_EQ(read.records, 0);
                if (!read.error) {
                    ADD_FAILURE() << "no error";
                    continue;
                }
                const QString expected = road.before + told(answer);
                EXPECT_EQ(read.error->description.left(expected.size()).toStdString(), expected.toStdString())
                    << qPrintable(read.error->description);
            }
            // The detail read of every key, which hands on no error, answers no result set
            // (not an empty one, as for a database without keys) and logs why.
            if (transaction == "TTL") {
                SCOPED_TRACE(std::string(answer.name) + ", the detail read of every key");
                TestSupport::LogCapture log;
                EXPECT_FALSE(awaitKeyDetail(db));
                EXPECT_TRUE(std::any_of(log.warnings().cbegin(), log.warnings().cend(),
                                        [&](const QString &line) {
                                            return line.contains(QStringLiteral("keyDetail: ") +
                                                                 told(answer));
                                        }))
                    << qPrintable(log.warnings().join(QLatin1Char('\n')));
            }
        }
    }
    // A command refused while queuing fails the read with the server's words (and its
    // name), also when EXEC still answers a list, as a server that does not discard such a
    // transaction does: with the refused command left out, or with a result for it; and
    // when EXEC answers nil.
    server.refusedWhileQueuing = {{"TTL", "ERR not now"}};
    const struct
    {
        const char *name;
        bool queued;
        std::optional<QByteArray> exec;
    } refusedWays[] = {
        {"left out", false, std::nullopt},
        {"run all the same", true, std::nullopt},
        {"EXEC answering nil", true, QByteArray("*-1\r\n")},
    };
    for (const auto &way : refusedWays) {
        server.queueRefused = way.queued;
        server.answerReadsWith(way.exec, "TTL");
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string("TTL refused while queuing, ") + way.name + ", " + road.name);
            const Read read = road.run();
            EXPECT_EQ(read.records, 0);
            if (!read.error) {
                ADD_FAILURE() << "no error";
                continue;
            }
            EXPECT_EQ(read.error->description.toStdString(),
                      (road.before + address + QStringLiteral(": ERR not now")).toStdString());
        }
    }
    server.refusedWhileQueuing.clear();
    server.answerReadsWith(std::nullopt);
    // Answered as usual again, every road reads.
    for (const Road &road : roads) {
        if (road.before.isEmpty()) {
            SCOPED_TRACE(road.name);
            const Read read = road.run();
            EXPECT_FALSE(read.error) << qPrintable(describe(read.error));
            EXPECT_GT(read.records, 0);
        }
    }
    const auto detail = awaitKeyDetail(db);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->numberOfRecords(), 1); // L, the one key loaded at connect
}

// Every read is judged by what its commands can answer, on every road that reads a key: the
// read behind a key's sheet, a waiting read of a key, the pages of the browser and of the
// query, a waiting read of keys, the export's pages, and the read an update compares with
// what was loaded (for a list and a set). TYPE answers a text; GET a text, or nil once the
// key is gone; LRANGE, SMEMBERS, HGETALL and ZREVRANGE WITHSCORES a list of texts, of pairs
// for the last two. Anything else fails the read with an error that names the server and
// says what came: a key that exists is never told gone, a list never shows a status as an
// element, and a record is never left without values but for WRONGTYPE. WRONGTYPE alone
// says the key's type changed between its reads: the screens' reads keep the record without
// values, the others fail with it, and the update is told the key changed. Any other error
// is the server's refusal, told by its words (none, for an error of no text). A read that
// fails names the server, whichever way it fails.
TEST_F(DerazDatabaseTest, EveryReadIsJudgedByWhatItsCommandsCanAnswer)
{
    using Fake = TestSupport::FakeDerazServer;
    using Kind = WriteOutcome::Kind;
    const QByteArray wrongType = "WRONGTYPE Operation against a key holding the wrong kind of value";
    ScriptedKeys server;
    struct Key
    {
        QByteArray name;
        QByteArray type;
        QByteArray command;
        QByteArray values;
        // Its place in the key list and the query's (the server lists keys in name order).
        qint64 index;
    };
    const QList<Key> keys = {
        {"G", "string", "GET", Fake::bulk("v"), 0},
        {"H", "hash", "HGETALL", Fake::array({Fake::bulk("f"), Fake::bulk("v")}), 1},
        {"L", "list", "LRANGE", Fake::array({Fake::bulk("a"), Fake::bulk("b")}), 2},
        {"S", "set", "SMEMBERS", Fake::array({Fake::bulk("m")}), 3},
        {"Z", "zset", "ZREVRANGE", Fake::array({Fake::bulk("m"), Fake::bulk("2")}), 4},
    };
    for (const Key &key : keys) {
        server.types.insert(key.name, key.type);
        server.values.insert(key.name, key.values);
    }
    const Connected connection = connectTo(server.fake().host(), server.fake().port());
    ASSERT_FALSE(connection.error) << qPrintable(describe(connection.error));
    const auto db = connection.db(0);
    ASSERT_EQ(db->numberOfKeys(), keys.size());
    ASSERT_FALSE(await([&](auto d) { db->execQuery("*", d); }));
    const QString address = HiredisClient::serverAddress(server.fake().host(), server.fake().port());

    // What a road's read came to: its error, its records, and whether they hold values.
    struct Read
    {
        std::optional<Bastwick::Error> error;
        qsizetype records = 0;
        bool withValues = false;
        // The update's end, for the update's read.
        std::optional<WriteOutcome> update;
    };
    const auto ofUnits = [](const QList<DerazUnit> &units, const Bastwick::Error &error) {
        Read read;
        if (!error.domain.isEmpty())
            read.error = error;
        read.records = units.size();
        read.withValues = !units.isEmpty() && DerazKeyUpdate::hasContent(units.constFirst());
        return read;
    };
    const auto awaitPage = [&](const UnitsFetch &fetch) {
        const auto [units, error] = awaitUnits(fetch);
        return ofUnits(units, error.value_or(Bastwick::Error()));
    };
    struct Road
    {
        const char *name;
        std::function<Read(const Key &key, const std::optional<DerazUnit> &loaded)> run;
        // Whether a key whose type changed between its reads comes without values (the
        // screens' reads), rather than failing the read.
        bool keepsAChangedType;
        // Whether it is the update's read (of a list or a set), which ends as the update does.
        bool updates = false;
    };
    const QList<Road> roads = {
        {"the key's read behind its sheet",
         [&](const Key &key, const auto &) {
             return awaitPage([&](auto success, auto failure) {
                 db->fetchKeyInfo(
                     key.name,
                     [success](const std::optional<DerazUnit> &unit) {
                         success(unit ? QList{*unit} : QList<DerazUnit>());
                     },
                     failure);
             });
         },
         true},
        {"a waiting read of a key",
         [&](const Key &key, const auto &) {
             Bastwick::Error error;
             const std::optional<DerazUnit> unit = db->derazUnitFromKey(key.name, &error);
             return ofUnits(unit ? QList{*unit} : QList<DerazUnit>(), error);
         },
         false},
        {"a page of the browser",
         [&](const Key &key, const auto &) {
             return awaitPage([&](auto success, auto failure) {
                 db->fetchResultSetForRecordsAtIndexes(Bastwick::IndexSet(key.index), success, failure);
             });
         },
         true},
        {"a page of the query",
         [&](const Key &key, const auto &) {
             return awaitPage([&](auto success, auto failure) {
                 db->fetchQueryResultSetForRecordsAtIndexes(Bastwick::IndexSet(key.index), success, failure);
             });
         },
         true},
        {"a waiting read of keys",
         [&](const Key &key, const auto &) {
             Bastwick::Error error;
             const QList<DerazUnit> units = db->derazUnitsFromKeys({key.name}, &error);
             return ofUnits(units, error);
         },
         false},
        {"the export's pages",
         [&](const Key &key, const auto &) {
             const auto derazConnection = db->derazConnection();
             DerazPagesInTurn pages(derazConnection, db->number(), 1,
                                    [&key](qint64) { return QByteArrayList{key.name}; });
             Read read;
             derazConnection->queue()->sync([&] {
                 DerazPagesInTurn::Page got = pages.read(0, [] { return false; });
                 read = ofUnits(got.units, got.error.value_or(Bastwick::Error()));
                 pages.settle();
             });
             return read;
         },
         false},
        {"the read an update compares",
         [&](const Key &key, const std::optional<DerazUnit> &loaded) {
             Read read;
             if (!loaded) {
                 ADD_FAILURE() << "not loaded";
                 return read;
             }
             const QVariant edited =
                 key.type == "list" ? listRecord(*loaded, {"a", "B"}) : setRecord(*loaded, {"m", "n"});
             const UpdateResult result = update(db, *loaded, edited);
             read.update = result.outcome;
             read.error = result.error;
             return read;
         },
         false, true},
    };
    struct Answer
    {
        const char *name;
        QByteArray reply;
        // How the error tells what came, for a string, a list or set, and a hash or sorted
        // set (a refusal's words alone); none where the answer is one the command gives.
        std::array<const char *, 3> told;
        // What the answer is when it is an error.
        enum Error { None, WrongType, Refusal } error = None;
        // It answers TYPE rather than the value read.
        bool toType = false;
    };
    const QList<Answer> answers = {
        {"TYPE answered a number",
         Fake::integer(1),
         {"(integer) 1", "(integer) 1", "(integer) 1"},
         Answer::None,
         true},
        {"OK", Fake::ok(), {"OK", "OK", "OK"}},
        {"a number", Fake::integer(1), {"(integer) 1", "(integer) 1", "(integer) 1"}},
        {"nil", Fake::nil(), {nullptr, "(nil)", "(nil)"}},
        {"a text", Fake::bulk("OK"), {nullptr, "OK", "OK"}},
        {"a list holding OK",
         Fake::array({Fake::ok(), Fake::bulk("v")}),
         {"a list of 2 elements", "a list whose element 1 is OK", "a list whose element 1 is OK"}},
        {"a list holding a number",
         Fake::array({Fake::bulk("v"), Fake::integer(1)}),
         {"a list of 2 elements", "a list whose element 2 is (integer) 1",
          "a list whose element 2 is (integer) 1"}},
        {"a list holding a list",
         Fake::array({Fake::array({Fake::bulk("v")}), Fake::bulk("w")}),
         {"a list of 2 elements", "a list whose element 1 is a list of 1 element",
          "a list whose element 1 is a list of 1 element"}},
        {"a list of three texts",
         Fake::array({Fake::bulk("a"), Fake::bulk("b"), Fake::bulk("c")}),
         {"a list of 3 elements", nullptr, "a list of 3 elements, not of pairs"}},
        {"WRONGTYPE", Fake::error(wrongType), {}, Answer::WrongType},
        {"another error", Fake::error("ERR no"), {"ERR no", "ERR no", "ERR no"}, Answer::Refusal},
        {"an error of no text",
         Fake::error(""),
         {"the server refused without giving a reason", "the server refused without giving a reason",
          "the server refused without giving a reason"},
         Answer::Refusal},
    };
    const auto shapeOf = [](const QByteArray &type) {
        return type == "string" ? 0 : (type == "list" || type == "set") ? 1 : 2;
    };
    for (const Key &key : keys) {
        const std::optional<DerazUnit> loaded = fetchKey(db, key.name);
        ASSERT_TRUE(loaded && DerazKeyUpdate::hasContent(*loaded)) << key.name.constData();
        for (const Answer &answer : answers) {
            if (answer.toType)
                server.rawTypes.insert(key.name, answer.reply);
            else
                server.values.insert(key.name, answer.reply);
            const char *told = answer.told[size_t(shapeOf(key.type))];
            const QByteArrayView command =
                answer.toType ? QByteArrayView("TYPE") : QByteArrayView(key.command);
            for (const Road &road : roads) {
                const bool updates = road.updates;
                if (updates && key.type != "list" && key.type != "set")
                    continue;
                SCOPED_TRACE(key.type.toStdString() + ", " + answer.name + ", " + road.name);
                const Read read = road.run(key, loaded);
                if (answer.error == Answer::WrongType) {
                    if (updates) {
                        EXPECT_EQ(read.update ? read.update->kind() : Kind::Written,
                                  Kind::ChangedByAnotherClient);
                    } else if (road.keepsAChangedType) {
                        EXPECT_FALSE(read.error) << qPrintable(describe(read.error));
                        EXPECT_EQ(read.records, 1);
                        EXPECT_FALSE(read.withValues);
                    } else {
                        EXPECT_EQ(
                            read.error ? read.error->description.toStdString() : "no error",
                            (address + QStringLiteral(": ") + QString::fromUtf8(wrongType)).toStdString());
                    }
                    continue;
                }
                if (told) {
                    const QString expected =
                        (answer.error == Answer::Refusal
                             ? QStringLiteral("%1: %2").arg(address, QString::fromUtf8(told))
                             : QStringLiteral("%1: unexpected reply to %2: %3")
                                   .arg(address, QString::fromLatin1(command.toByteArray()),
                                        QLatin1StringView(told))) +
                        (updates ? QStringLiteral("; nothing was saved.") : QString());
                    if (!read.error) {
                        ADD_FAILURE() << "no error";
                        continue;
                    }
                    EXPECT_EQ(read.error->code, kDerazFailedCode);
                    EXPECT_EQ(read.error->description.toStdString(), expected.toStdString());
                    EXPECT_EQ(read.records, 0);
                    if (updates) {
                        EXPECT_EQ(read.update ? read.update->kind() : Kind::Written, Kind::Refused)
                            << "nothing was written";
                    }
                    continue;
                }
                // An answer its command gives: the key is gone, or holds other values than
                // the update loaded.
                if (updates) {
                    EXPECT_EQ(read.update ? read.update->kind() : Kind::Written,
                              Kind::ChangedByAnotherClient);
                    continue;
                }
                EXPECT_FALSE(read.error) << qPrintable(describe(read.error));
                EXPECT_EQ(read.records, 1);
            }
            server.rawTypes.remove(key.name);
            server.values.insert(key.name, key.values);
        }
    }
    // Answered as a server answers again, every road reads every key with its values.
    for (const Key &key : keys) {
        const std::optional<DerazUnit> loaded = fetchKey(db, key.name);
        for (const Road &road : roads) {
            if (road.updates)
                continue;
            SCOPED_TRACE(key.type.toStdString() + ", answered again, " + road.name);
            const Read read = road.run(key, loaded);
            EXPECT_FALSE(read.error) << qPrintable(describe(read.error));
            EXPECT_EQ(read.records, 1);
            EXPECT_TRUE(read.withValues);
        }
    }
}

// A save never writes to a key that holds another type, so no expiry lands on a key it
// could not write: the name is refused before anything is sent, and the other client's
// key keeps its value and stays without expiry. The add road of every type, a batch of
// strings of which one row names a hash, and an update whose key was renamed to the name
// of another client's string.
TEST_F(DerazDatabaseTest, ASaveNeverWritesToAKeyHeldByAnotherType)
{
    auto db = connected.db(5);
    DerazHashKV hash;
    hash.setKey("keepme");
    hash.setPairs({kv("f", "v")});
    DerazListKV list;
    list.setKey("keepme");
    list.setValues({"x"});
    DerazSetKV set;
    set.setKey("keepme");
    set.setValues({"m"});
    DerazZSetKV zset;
    zset.setKey("keepme");
    DerazKV member;
    member.setValue("m");
    member.setScore(1);
    zset.setPairs({member});
    const DerazArgv theirString = {"SET", "keepme", "theirs"};
    const QString aString = "The key keepme holds a string; nothing was saved";
    struct Case
    {
        const char *name;
        int type;
        QVariantList records;
        DerazArgv theirs;
        QString refusal;
    };
    const QList<Case> cases = {
        {"hash", 1, {QVariant::fromValue(hash)}, theirString, aString},
        {"list", 2, {QVariant::fromValue(list)}, theirString, aString},
        {"set", 3, {QVariant::fromValue(set)}, theirString, aString},
        {"sorted set",
         4,
         {QVariant::fromValue(zset)},
         {"RPUSH", "keepme", "theirs"},
         "The key keepme holds a list; nothing was saved"},
        {"strings",
         0,
         {QVariant::fromValue(kv("s1", "a")), QVariant::fromValue(kv("keepme", "b", 300))},
         {"HSET", "keepme", "f", "theirs"},
         "The key keepme holds a hash; nothing was saved"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        on(5, {"FLUSHDB"});
        on(5, c.theirs);
        const QByteArray before = on(5, {"DUMP", "keepme"}).text();
        writesSince(probe);
        const auto error = await([&](auto d) { db->saveKVs(c.records, c.type, 300, d); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, 1);
        EXPECT_TRUE(error->description.startsWith(c.refusal)) << qPrintable(error->description);
        EXPECT_EQ(writesSince(probe), (QMap<QByteArray, int>())) << "nothing was sent";
        EXPECT_EQ(on(5, {"DUMP", "keepme"}).text(), before);
        EXPECT_EQ(on(5, {"TTL", "keepme"}), DerazReply::integer(-1));
        EXPECT_EQ(on(5, {"EXISTS", "s1"}), DerazReply::integer(0));
    }

    // The update sheet's list L saved under the name S, another client's string.
    const std::optional<DerazUnit> loaded = freshKey(db, {{"RPUSH", "L", "a", "b"}, theirString}, "L");
    ASSERT_TRUE(loaded);
    DerazListKV renamed;
    renamed.setKey("keepme");
    renamed.setValues({"a", "b"});
    writesSince(probe);
    const auto outcome = update(db, *loaded, QVariant::fromValue(renamed), 60);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->description.startsWith("The key keepme holds a string; nothing was saved"))
        << qPrintable(outcome.error->description);
    EXPECT_FALSE(outcome.wrote);
    EXPECT_EQ(writesSince(probe), (QMap<QByteArray, int>())) << "nothing was sent";
    EXPECT_EQ(on(5, {"GET", "keepme"}), DerazReply::string("theirs"));
    EXPECT_EQ(on(5, {"TTL", "keepme"}), DerazReply::integer(-1));
    EXPECT_EQ(texts(on(5, {"LRANGE", "L", "0", "-1"})), (QByteArrayList{"a", "b"}));
}

// A watched key that changes between the save's check and its transaction makes the server
// discard the transaction: nothing is written, and the error says the key changed.
TEST_F(DerazDatabaseTest, ASaveWhoseKeyChangesBeforeItRunsWritesNothingAndSaysSo)
{
    using Fake = TestSupport::FakeDerazServer;
    ScriptedKeys server;
    const Connected connection = connectTo(server.fake().host(), server.fake().port());
    ASSERT_FALSE(connection.error) << qPrintable(describe(connection.error));
    const auto db = connection.db(0);
    server.discardWrites = true;
    server.fake().clearReceived();
    DerazHashKV hash;
    hash.setKey("h");
    hash.setPairs({kv("f", "v")});
    const auto error = await([&](auto d) { db->saveKVs({QVariant::fromValue(hash)}, 1, 300, d); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kDerazKeyChangedCode);
    EXPECT_TRUE(error->description.contains("nothing was saved")) << qPrintable(error->description);
    QByteArrayList names;
    for (const Fake::Command &c : server.fake().received())
        names.append(c.first().toUpper());
    const qsizetype watch = names.indexOf("WATCH");
    ASSERT_GE(watch, 0);
    EXPECT_EQ(names.mid(watch), (QByteArrayList{"WATCH", "TYPE", "MULTI", "HMSET", "EXPIRE", "EXEC"}));
}

// A watched save costs one round trip before its transaction: MULTI is the last command of
// its WATCH step, and only the body and EXEC follow, once those answers were judged. This
// stand-in answers the WATCH step only once a MULTI came, as a server sent it all at once
// does; a save that waited for those answers before it sent MULTI would get none.
TEST_F(DerazDatabaseTest, AWatchedSaveSendsItsMultiWithItsWatchStep)
{
    ScriptedKeys server;
    const Connected connection = connectTo(server.fake().host(), server.fake().port());
    ASSERT_FALSE(connection.error) << qPrintable(describe(connection.error));
    const auto db = connection.db(0);
    // A save left waiting for answers held for good fails in this time, not in a minute.
    const auto derazConnection = db->derazConnection();
    derazConnection->queue()->sync([&] { derazConnection->deraz()->setReplyTimeLimitMs(5000); });
    server.holdUntilMulti = true;
    server.fake().clearReceived();
    const WriteOutcome outcome = awaitWrite([&](auto d) {
        db->saveKVs({QVariant::fromValue(kv("a", "1")), QVariant::fromValue(kv("b", "2"))}, 0, 300, d);
    });
    EXPECT_EQ(outcome.kind(), WriteOutcome::Kind::Written) << qPrintable(outcome.reason());
    const QByteArrayList names = namesOf(server.fake().received());
    EXPECT_EQ(names.mid(names.indexOf("WATCH")),
              (QByteArrayList{"WATCH", "TYPE", "TYPE", "MULTI", "SET", "SET", "EXEC"}))
        << names.join(' ').constData();
}

// A save stopped by what its WATCH step answered, after the MULTI sent with that step
// opened a transaction, ends that transaction (and its WATCH) on the session: the next
// write on the connection runs as a transaction of its own. A key held by another type,
// and an update of a key another client changed since it was read.
TEST_F(DerazDatabaseTest, ASaveStoppedAtItsWatchStepLeavesNoTransactionOpen)
{
    auto db = connected.db(13);
    const std::optional<DerazUnit> loaded = freshKey(db, {{"RPUSH", "L", "a"}}, "L");
    ASSERT_TRUE(loaded);
    const struct
    {
        const char *name;
        std::function<std::optional<Bastwick::Error>()> run;
        QString told;
    } stops[] = {
        {"a key held by another type",
         [&] { return await([&](auto d) { db->saveKVs({QVariant::fromValue(kv("L", "x"))}, 0, -1, d); }); },
         "The key L holds a list; nothing was saved."},
        {"a key changed since it was read",
         [&] {
             on(13, {"RPUSH", "L", "theirs"});
             return update(db, *loaded, listRecord(*loaded, {"mine"})).error;
         },
         "The key changed on the server after it was read; nothing was written."},
    };
    int written = 0;
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.name);
        const std::optional<Bastwick::Error> error = stop.run();
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->description.contains(stop.told)) << qPrintable(error->description);
        const QByteArray value = QByteArray::number(++written);
        const WriteOutcome next =
            awaitWrite([&](auto d) { db->execCommandArrays({QByteArray("SET after ") + value}, d); });
        EXPECT_EQ(next.kind(), WriteOutcome::Kind::Written) << qPrintable(next.reason());
        EXPECT_EQ(on(13, {"GET", "after"}), DerazReply::string(value));
        EXPECT_EQ(texts(on(13, {"LRANGE", "L", "0", "-1"})).first(), "a") << "the stopped save wrote nothing";
    }
}

// The longest time to live a write sends is one every server takes: at the bound, the add
// road and the update land whole and the key keeps it; past it (the server itself refuses
// the issue's ten thousand million million seconds), nothing is sent and the error
// quotes the time to live.
TEST_F(DerazDatabaseTest, ATimeToLiveBeyondWhatEveryServerTakesIsRefusedBeforeAnythingIsSent)
{
    auto db = connected.db(6);
    const qint64 most = Kestrune::kLongestTtl;
    on(6, {"SET", "probe", "v"});
    EXPECT_TRUE(on(6, {"EXPIRE", "probe", "10000000000000000"}).isError()) << "the server refuses it";
    EXPECT_TRUE(
        on(6, {"EXPIRE", "probe", QByteArray::number(std::numeric_limits<qint64>::max() / 1000)}).isError());

    // The list a b c edited to a B c d.
    const auto updateList = [&](qint64 ttl) {
        const std::optional<DerazUnit> loaded = freshKey(db, {{"RPUSH", "L", "a", "b", "c"}}, "L");
        EXPECT_TRUE(loaded);
        writesSince(probe);
        return loaded ? update(db, *loaded, listRecord(*loaded, {"a", "B", "c", "d"}), ttl) : UpdateResult();
    };
    DerazHashKV hash;
    hash.setKey("h");
    hash.setPairs({kv("f", "v")});
    using Add = std::function<std::optional<Bastwick::Error>(qint64 ttl)>;
    const Add addHash = [&](qint64 ttl) {
        on(6, {"FLUSHDB"});
        writesSince(probe);
        return await([&](auto d) { db->saveKVs({QVariant::fromValue(hash)}, 1, ttl, d); });
    };
    const Add addStrings = [&](qint64 ttl) {
        on(6, {"FLUSHDB"});
        writesSince(probe);
        return await([&](auto d) {
            db->saveKVs({QVariant::fromValue(kv("s1", "a")), QVariant::fromValue(kv("s2", "b", ttl))}, 0, -1,
                        d);
        });
    };

    auto outcome = updateList(most);
    EXPECT_FALSE(outcome.error) << qPrintable(describe(outcome.error));
    EXPECT_EQ(texts(on(6, {"LRANGE", "L", "0", "-1"})), (QByteArrayList{"a", "B", "c", "d"}));
    EXPECT_GE(on(6, {"TTL", "L"}).integer(), most - 10);
    EXPECT_FALSE(addHash(most));
    EXPECT_GE(on(6, {"TTL", "h"}).integer(), most - 10);
    EXPECT_FALSE(addStrings(most));
    EXPECT_GE(on(6, {"TTL", "s2"}).integer(), most - 10);

    for (const qint64 ttl : {most + 1, qint64(10000000000000000), std::numeric_limits<qint64>::max()}) {
        SCOPED_TRACE(ttl);
        const QString quoted = QString::number(ttl);
        outcome = updateList(ttl);
        ASSERT_TRUE(outcome.error);
        EXPECT_TRUE(outcome.error->description.contains(quoted)) << qPrintable(outcome.error->description);
        EXPECT_FALSE(outcome.wrote);
        EXPECT_EQ(writesSince(probe), (QMap<QByteArray, int>())) << "nothing was sent";
        EXPECT_EQ(texts(on(6, {"LRANGE", "L", "0", "-1"})), (QByteArrayList{"a", "b", "c"}));
        EXPECT_EQ(on(6, {"TTL", "L"}), DerazReply::integer(-1));
        for (const Add &add : {addHash, addStrings}) {
            const auto error = add(ttl);
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->description.contains(quoted)) << qPrintable(error->description);
            EXPECT_EQ(writesSince(probe), (QMap<QByteArray, int>())) << "nothing was sent";
            EXPECT_EQ(on(6, {"DBSIZE"}), DerazReply::integer(0));
        }
    }
}

// A server user without the right to a command: the server refuses it while queuing and
// answers EXEC with EXECABORT alone; every transaction gives the refusal's own reason.
TEST_F(DerazDatabaseTest, TransactionsRefusedForWantOfPermissionGiveTheServersReason)
{
    RedisServer server;
    ASSERT_TRUE(server.start()) << qPrintable(server.error());
    server.command({"SET", "s", "v"});
    const Connected c = connectTo(server.host(), server.port());
    ASSERT_FALSE(c.error) << qPrintable(describe(c.error));
    auto db = c.db(0);
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("commands.txt"));
    ASSERT_TRUE(writeFile(path, "SET a 1\nINCR n\n"));
    const auto noPermission = [](const char *command) {
        return QStringLiteral("NOPERM this user has no permissions to run the '%1' command")
            .arg(QLatin1String(command));
    };
    // A refused read names the server, as its other failures do.
    const QString atServer =
        HiredisClient::serverAddress(server.host(), server.port()) + QStringLiteral(": ");
    struct Case
    {
        const char *denied;
        std::function<std::optional<Bastwick::Error>()> run;
        QString says;
    };
    const QList<Case> cases = {
        {"ttl",
         [&] {
             Bastwick::Error error;
             db->derazUnitsFromKeys({"s"}, &error);
             return error.domain.isEmpty() ? std::nullopt : std::optional(error);
         },
         atServer + noPermission("ttl")},
        {"type",
         [&] {
             std::optional<Bastwick::Error> error;
             bool done = false;
             db->fetchKeyInfo(
                 "s", [&](const auto &) { done = true; },
                 [&](const Bastwick::Error &e) {
                     error = e;
                     done = true;
                 });
             EXPECT_TRUE(waitFor([&] { return done; }, 20000));
             return error;
         },
         atServer + noPermission("type")},
        {"del", [&] { return await([&](auto d) { db->removeKeys({"s"}, d); }); },
         "Command 1 of 1 (DEL) was refused (" + noPermission("del") + "); nothing was applied."},
        {"incr", [&] { return await([&](auto d) { db->importFile(path, d); }); },
         "Line 2 was refused (" + noPermission("incr") + "); nothing was applied."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.denied);
        server.command({"ACL", "SETUSER", "default", QByteArray("-") + k.denied});
        const std::optional<Bastwick::Error> error = k.run();
        server.command({"ACL", "SETUSER", "default", "+@all"});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description.toStdString(), k.says.toStdString());
    }
    EXPECT_EQ(server.command({"EXISTS", "s", "a"}), ":1\r\n")
        << "nothing of the refused transactions was applied";
}

// A user who loses the right to MULTI while connected (an administrator's ACL SETUSER
// default -multi): the server refuses MULTI and would run every later command at once. An
// import, the console's batch and a save of two strings each send nothing after the
// refused MULTI, so nothing of them is on the server, and each is told refused with the
// server's words, saying that nothing was written. The save takes back its WATCH: once
// the right is back, a transaction on the same session runs though a key it watched
// changed meanwhile.
TEST_F(DerazDatabaseTest, AWriteWhoseMultiIsRefusedSendsNothingMoreAndSaysNothingWasWritten)
{
    auto db = connected.db(4);
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("commands.txt"));
    ASSERT_TRUE(writeFile(path, "SET ja 1\nAPPEND jb x\nINCR jc\n"));
    const QString refused =
        HiredisClient::serverAddress(redis().host(), redis().port()) +
        QStringLiteral(
            ": MULTI was refused (NOPERM this user has no permissions to run the 'multi' command); "
            "nothing was written.");
    const struct
    {
        const char *name;
        std::function<WriteOutcome()> run;
        bool watches = false;
    } roads[] = {
        {"import", [&] { return awaitWrite([&](auto d) { db->importFile(path, d); }); }},
        {"the console's batch",
         [&] {
             return awaitWrite([&](auto d) {
                 db->execCommandArrays(
                     {QByteArray("SET ja 1"), QByteArray("APPEND jb x"), QByteArray("INCR jc")}, d);
             });
         }},
        {"a save of two strings",
         [&] {
             return awaitWrite([&](auto d) {
                 db->saveKVs({QVariant::fromValue(kv("ja", "1")), QVariant::fromValue(kv("jb", "x"))}, 0, -1,
                             d);
             });
         },
         true},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        std::optional<WriteOutcome> outcome;
        {
            const TestSupport::MultiDenied denied(redis());
            outcome = road.run();
        }
        EXPECT_EQ(outcome->kind(), WriteOutcome::Kind::Refused) << qPrintable(outcome->reason());
        EXPECT_EQ(outcome->reason().toStdString(), refused.toStdString());
        EXPECT_FALSE(outcome->keyListsMustBeReadAgain());
        EXPECT_EQ(on(4, {"EXISTS", "ja", "jb", "jc"}), DerazReply::integer(0))
            << "a command ran outside MULTI";
        if (!road.watches)
            continue;
        on(4, {"SET", "ja", "theirs"});
        EXPECT_EQ(awaitWrite([&](auto d) { db->execCommandArrays({QByteArray("SET after 1")}, d); }).kind(),
                  WriteOutcome::Kind::Written)
            << "the refused save left its WATCH on the session";
        EXPECT_EQ(on(4, {"GET", "after"}), DerazReply::string("1"));
    }
}

// UTF-16 text, marked by its byte-order mark in either byte order, is imported as UTF-8
// (characters outside the first plane included), and a command the server refuses is
// named by its line as in any other file.
TEST_F(DerazDatabaseTest, ImportReadsUtf16AndUtf32TextAsUtf8)
{
    auto db = connected.db(11);
    TestSupport::TempDir dir;
    const QByteArray value = "\xC3\xA9\xF0\x9F\x98\x80"; // U+00E9 U+1F600
    const QString commands = QString::fromUtf8("SET a " + value + "\r\nSET b \"x y\"\n");
    struct Case
    {
        const char *name;
        QStringConverter::Encoding order;
        QByteArray mark;
        QString text;
        const char *says; // part of the error; null: imported
    };
    const QList<Case> cases = {
        {"little-endian", QStringConverter::Utf16LE, "\xFF\xFE", commands, nullptr},
        {"big-endian", QStringConverter::Utf16BE, "\xFE\xFF", commands, nullptr},
        {"refused line", QStringConverter::Utf16BE, "\xFE\xFF", QStringLiteral("SET a 1\n\nSET\n"),
         "Line 3 was refused ("},
        {"UTF-32 little-endian", QStringConverter::Utf32LE, QByteArray("\xFF\xFE\0\0", 4), commands, nullptr},
        {"UTF-32 big-endian", QStringConverter::Utf32BE, QByteArray("\0\0\xFE\xFF", 4), commands, nullptr},
        // A lone high surrogate before the line feed: no UTF-16 text at all.
        {"broken UTF-16", QStringConverter::Utf16LE, "\xFF\xFE",
         QStringLiteral("SET a 1") + QChar(0xD83D) + QStringLiteral("\n"), "not valid UTF-16"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        redis().flushAll();
        QStringEncoder encoder(c.order);
        const QString path = dir.path(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(path, c.mark + QByteArray(encoder.encode(c.text))));
        const auto error = await([&](auto d) { db->importFile(path, d); });
        if (c.says) {
            EXPECT_TRUE(error && error->description.contains(QLatin1String(c.says)))
                << qPrintable(describe(error));
            EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(0));
            continue;
        }
        EXPECT_FALSE(error) << qPrintable(describe(error));
        EXPECT_EQ(on(11, {"GET", "a"}), DerazReply::string(value));
        EXPECT_EQ(on(11, {"GET", "b"}), DerazReply::string("x y"));
    }
}

// Only a regular file is imported: a named pipe would hold the caller until something
// writes to it, a device may never end. Each is refused by name, without opening it on
// the caller's thread (a watchdog opens the pipe's other end if the call hangs there).
TEST_F(DerazDatabaseTest, ImportRefusesWhatIsNotARegularFileWithoutWaitingOnIt)
{
    auto db = connected.db(11);
    redis().flushAll();
    TestSupport::TempDir dir;
    const QString pipe = dir.path(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.path(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct
    {
        QString path;
        const char *says;
    } cases[] = {{pipe, "is a named pipe, not a regular file"},
                 {folder, "is a folder, not a regular file"},
                 {QStringLiteral("/dev/null"), "is a device, not a regular file"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        // The watchdog: when the call has not returned after a generous limit, it keeps
        // opening and closing the pipe's writing end until the import has ended.
        std::mutex mutex;
        std::condition_variable changed;
        bool returned = false;
        bool finished = false;
        std::atomic_bool unblocked = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (changed.wait_for(lock, std::chrono::seconds(20), [&] { return returned; }))
                return;
            unblocked = true;
            while (!changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return finished; })) {
                const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        const auto tell = [&](bool &flag) {
            {
                std::lock_guard lock(mutex);
                flag = true;
            }
            changed.notify_all();
        };
        std::optional<Bastwick::Error> error;
        bool done = false;
        db->importFile(c.path, [&](const WriteOutcome &outcome) {
            error = outcome.error();
            done = true;
        });
        tell(returned);
        const bool ended = waitFor([&] { return done; }, 20000);
        tell(finished);
        watchdog.join();
        EXPECT_FALSE(unblocked) << "the import waited on the file on the caller's thread";
        ASSERT_TRUE(ended);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->description.contains(QLatin1String(c.says))) << qPrintable(error->description);
    }
    EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(0));
}

// A cancelled import stops before its EXEC: nothing of the file is applied, the error
// says so with its own code, and the connection serves the next import.
TEST_F(DerazDatabaseTest, ACancelledImportAppliesNothing)
{
    auto db = connected.db(11);
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("keys.txt"));
    ASSERT_TRUE(writeFile(path, setLines(3 * HiredisClient::kChunkSize)));
    const auto import = [&](const std::shared_ptr<std::atomic_bool> &cancel) {
        std::optional<Bastwick::Error> error;
        bool done = false;
        db->importCommands(
            path,
            [&](qsizetype, const WriteOutcome &outcome) {
                error = outcome.error();
                done = true;
            },
            cancel);
        EXPECT_TRUE(waitFor([&] { return done; }, 30000));
        return error;
    };
    struct Case
    {
        const char *name;
        bool cancelBefore;  // before the import is started
        bool cancelBetween; // after the commands were counted, before any is sent
    };
    for (const Case c : {Case{"before it starts", true, false}, Case{"after counting", false, true}}) {
        SCOPED_TRACE(c.name);
        redis().flushAll();
        auto cancel = std::make_shared<std::atomic_bool>(c.cancelBefore);
        DerazDatabase::setImportBetweenPassesHook([&](const QString &) {
            if (c.cancelBetween)
                *cancel = true;
        });
        const auto error = import(cancel);
        DerazDatabase::setImportBetweenPassesHook({});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, kDerazCancelledCode);
        EXPECT_TRUE(error->description.contains("nothing of the file was applied"))
            << qPrintable(error->description);
        EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(0));
    }
    // Not cancelled, the same file imports in full.
    EXPECT_FALSE(import(std::make_shared<std::atomic_bool>(false)));
    EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(3 * HiredisClient::kChunkSize));
}

// A cancellation that comes while the commands go out, some of them queued on the server
// already, stops the import before its EXEC is made: the server is never asked to run
// the transaction, and the error is the cancellation's.
TEST_F(DerazDatabaseTest, AnImportCancelledWhileItsCommandsGoOutNeverSendsItsExec)
{
    const auto cancel = std::make_shared<std::atomic_bool>(false);
    std::atomic_int queued = 0;
    constexpr int kLines = 3 * HiredisClient::kChunkSize;
    TestSupport::FakeDerazServer fake;
    ASSERT_TRUE(fake.start([&](const TestSupport::FakeDerazServer::Command &command, int) {
        using Fake = TestSupport::FakeDerazServer;
        const QByteArray name = command.first().toUpper();
        if (name == "MULTI")
            return Fake::Action{Fake::ok()};
        // Only the load's transactions are run: each database without keys.
        if (name == "EXEC")
            return Fake::Action{Fake::array({Fake::ok(), Fake::array({})})};
        // The server has queued the first commands of the file, and the client cannot
        // have made more than a window beyond those: the user cancels.
        if (name == "SET" && ++queued == 10)
            *cancel = true;
        return Fake::Action{Fake::status("QUEUED")};
    }));
    const Connected connection = connectTo(fake.host(), fake.port());
    ASSERT_FALSE(connection.error) << qPrintable(describe(connection.error));
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("keys.txt"));
    ASSERT_TRUE(writeFile(path, setLines(kLines)));
    fake.clearReceived();

    std::optional<Bastwick::Error> error;
    bool done = false;
    connection.db(15)->importCommands(
        path,
        [&](qsizetype, const WriteOutcome &outcome) {
            error = outcome.error();
            done = true;
        },
        cancel);
    ASSERT_TRUE(waitFor([&] { return done; }, 30000));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kDerazCancelledCode) << qPrintable(error->description);
    const QList<TestSupport::FakeDerazServer::Command> received = fake.received();
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.first().first().toUpper(), "MULTI");
    EXPECT_TRUE(std::none_of(received.cbegin(), received.cend(),
                             [](const auto &command) { return command.first().toUpper() == "EXEC"; }));
    EXPECT_LT(queued, kLines);
}

// A file changed after its commands were counted and before they are sent applies
// nothing, whatever the change (also one that keeps the file's size and modification
// time, as cp -p, rsync -t or touch -r leave it); the error says the file changed.
TEST_F(DerazDatabaseTest, ImportOfAFileChangedBetweenItsPassesAppliesNothing)
{
    auto db = connected.db(11);
    TestSupport::TempDir dir;
    const QByteArray content = "SET a 1\nSET b 2\n";
    struct Case
    {
        const char *name;
        QByteArray original;
        std::function<void(QFile &)> change;
    };
    // The file's bytes replaced by others of the same size, its modification time put back.
    const auto replacedKeepingStamp = [](const QByteArray &bytes) {
        return [bytes](QFile &f) {
            const QDateTime modified = f.fileTime(QFileDevice::FileModificationTime);
            ASSERT_EQ(f.size(), bytes.size());
            ASSERT_TRUE(f.resize(0));
            ASSERT_EQ(f.write(bytes), bytes.size());
            ASSERT_TRUE(f.flush());
            ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
        };
    };
    // Lines enough to fill more than one block of the reader, and the same with one
    // value changed in the second block and one in the file's last bytes.
    QByteArray many;
    for (int i = 0; i < 150000; ++i)
        many += "SET k" + QByteArray::number(100000 + i) + " v\n";
    QByteArray changedInside = many;
    changedInside[changedInside.indexOf(" v\n", 1500000) + 1] = 'w';
    QByteArray changedAtTheEnd = many;
    changedAtTheEnd[changedAtTheEnd.size() - 2] = 'w';
    const QList<Case> cases = {
        {"grows by a line", content, [](QFile &f) { f.write("SET c 3\n"); }},
        {"grows by blank text", content, [](QFile &f) { f.write("\n\n"); }},
        {"shrinks", content, [](QFile &f) { f.resize(8); }},
        {"same bytes, modified later", content,
         [](QFile &f) {
             f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                           QFileDevice::FileModificationTime);
         }},
        {"empty file gains a line", QByteArray(""), [](QFile &f) { f.write("SET c 3\n"); }},
        {"same size and time, a command more", "RPUSH hl aaaa", replacedKeepingStamp("SET q 1\nDEL z")},
        {"same size and time, other commands", content, replacedKeepingStamp("SET x 9\nSET y 8\n")},
        {"same size and time, a byte changed in the second block", many, replacedKeepingStamp(changedInside)},
        {"same size and time, the last value changed", many, replacedKeepingStamp(changedAtTheEnd)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        redis().flushAll();
        const QString path = dir.path(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(path, c.original));
        int calls = 0;
        DerazDatabase::setImportBetweenPassesHook([&](const QString &file) {
            ++calls;
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
            c.change(f);
        });
        const auto error = await([&](auto d) { db->importFile(path, d); });
        DerazDatabase::setImportBetweenPassesHook({});
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(error && error->description.contains("The file changed")) << qPrintable(describe(error));
        EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(0));
    }
    // Unchanged, the same file imports as usual (on the session the last import used).
    redis().flushAll();
    const QString path = dir.path(QStringLiteral("unchanged"));
    ASSERT_TRUE(writeFile(path, content));
    EXPECT_FALSE(await([&](auto d) { db->importFile(path, d); }));
    EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(2));
}

// The server drops the connection in the middle of an import (a line longer than it
// accepts, well after the first commands were queued): the import fails with the
// connection's error, nothing of the file is applied, and the next import works.
TEST_F(DerazDatabaseTest, ImportCutOffByTheServerMidStreamAppliesNothing)
{
    auto db = connected.db(11);
    ASSERT_EQ(on(11, {"CONFIG", "SET", "proto-max-bulk-len", "1mb"}), DerazReply::status("OK"));
    QByteArray file;
    for (int i = 0; i < 3 * HiredisClient::kChunkSize; ++i) {
        file += "SET k" + QByteArray::number(i) + " v\n";
        if (i == HiredisClient::kChunkSize + 500)
            file += "SET big " + QByteArray(2 * 1024 * 1024, 'x') + "\n";
    }
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("cut.txt"));
    ASSERT_TRUE(writeFile(path, file));
    const auto error = await([&](auto d) { db->importFile(path, d); });
    EXPECT_EQ(on(11, {"CONFIG", "SET", "proto-max-bulk-len", "512mb"}), DerazReply::status("OK"));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->description.isEmpty());
    EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(0));

    ASSERT_TRUE(writeFile(path, "SET a 1\nSET b 2\n"));
    EXPECT_FALSE(await([&](auto d) { db->importFile(path, d); }));
    EXPECT_EQ(on(11, {"DBSIZE"}), DerazReply::integer(2));
}

// An import whose connection is cut before its EXEC went out (the server closes it as the
// file's first command comes, while the client still makes the commands of its window):
// nothing of it could be applied, and it is told so, not as of unknown outcome. (Cut once
// its EXEC went out, its outcome stays unknown:
// AWriteWhoseReplyNeverCameHasTheCodeOfAnUnknownOutcome.)
TEST_F(DerazDatabaseTest, AnImportCutBeforeItsExecWentOutSaysNothingWasApplied)
{
    ScriptedList list;
    ASSERT_TRUE(list.db);
    list.server.closedWhileQueuing = {"SET"};
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("many.txt"));
    ASSERT_TRUE(writeFile(path, setLines(3 * HiredisClient::kChunkSize)));
    list.server.fake().clearReceived();
    const WriteOutcome outcome = awaitWrite([&](auto d) { list.db->importFile(path, d); });
    EXPECT_EQ(outcome.kind(), WriteOutcome::Kind::Refused) << qPrintable(outcome.reason());
    EXPECT_EQ(outcome.error() ? outcome.error()->code : 0, 1);
    EXPECT_TRUE(outcome.reason().startsWith(
        HiredisClient::serverAddress(list.server.fake().host(), list.server.fake().port())))
        << qPrintable(outcome.reason());
    EXPECT_TRUE(outcome.reason().endsWith(
        QStringLiteral("The transaction's EXEC was never sent, so nothing of it was applied.")))
        << qPrintable(outcome.reason());
    EXPECT_FALSE(outcome.reason().contains(HiredisClient::outcomeUnknownText()))
        << qPrintable(outcome.reason());
    EXPECT_FALSE(namesOf(list.server.fake().received()).contains("EXEC"));
}

// The log shows a command line as its first word and argument count, a reply cut to 200
// characters, and no reply that may hold a password (CONFIG, ACL) beyond its shape.
TEST_F(DerazDatabaseTest, LogsShowCommandLinesByNameAndCountAndRepliesCut)
{
    auto db = connected.db(12);
    const QByteArray secret = "hunter2-not-for-logs";
    ASSERT_EQ(on(12, {"CONFIG", "SET", "masterauth", secret}), DerazReply::status("OK"));
    // Long enough that the batch logs its lines, with secrets near the end.
    QByteArray file;
    QVariantList batch;
    for (int i = 0; i < 4000; ++i) {
        file += "SET k" + QByteArray::number(i) + " v\n";
        batch.append(QByteArray("SET b" + QByteArray::number(i) + " v"));
    }
    file += "SET apikey " + secret + "\n";
    batch.append(QVariant::fromValue(QByteArrayList{"SET", "token", secret}));
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("secrets.txt"));
    ASSERT_TRUE(writeFile(path, file));
    // A value of 300 characters, its end unlike its start.
    const QByteArray value = QByteArray(200, 's') + QByteArray(100, 'e');
    on(12, {"SET", "long", value});
    on(12, {"SET", "visible", "shown-in-the-log"});
    const auto console = [&](const QByteArray &line) {
        std::optional<DerazReply> reply;
        db->execCommand(line, [&](const DerazReply &r) { reply = r; });
        EXPECT_TRUE(waitFor([&] { return reply.has_value(); })) << line.constData();
        return reply.value_or(DerazReply());
    };

    TestSupport::LogCapture log;
    EXPECT_FALSE(await([&](auto d) { db->importFile(path, d); }));
    EXPECT_FALSE(await([&](auto d) { db->execCommandArrays(batch, d); }));
    EXPECT_FALSE(await([&](auto d) {
        db->execCommandArrays({QByteArray("SET c 1"), QByteArray("CONFIG GET masterauth")}, d);
    }));
    // A reply of every kind, arrays in it included, as the reply's own description reads.
    EXPECT_TRUE(await([&](auto d) {
        db->execCommandArrays({QByteArray("RPUSH l a b"), QByteArray("LRANGE l 0 -1"),
                               QByteArray("LRANGE l 0 -1"), QByteArray("GET nothing"),
                               QByteArray("LRANGE nothing 0 -1"), QByteArray("INCR l")},
                              d);
    }));
    EXPECT_FALSE(await([&](auto d) { db->execQuery(secret + "*", d); }));
    EXPECT_FALSE(await([&](auto d) { db->execQuery("visible*", d); }));
    EXPECT_EQ(console("SET console " + secret), DerazReply::status("OK"));
    EXPECT_EQ(console("GET long"), DerazReply::string(value));
    const DerazReply config = console("CONFIG GET masterauth");
    EXPECT_EQ(config, DerazReply::array({DerazReply::string("masterauth"), DerazReply::string(secret)}));
    const DerazReply password = console("ACL GENPASS");
    ASSERT_EQ(password.kind(), DerazReply::Kind::String);
    // A text other than OK is an error for this road; it is logged all the same.
    EXPECT_TRUE(await([&](auto d) { db->execCommandWithError("GET visible", d); }));
    on(12, {"CONFIG", "SET", "masterauth", ""});
    const QString lines = log.lines().join('\n');

    // Command lines: their first word and argument count.
    EXPECT_TRUE(log.contains(QStringLiteral("cmd SET + 2 arguments"))) << qPrintable(lines);
    EXPECT_TRUE(log.contains(QStringLiteral("execQuery formatCmd query keys + 1 argument status []")));
    // Replies: cut to 200 characters.
    EXPECT_TRUE(log.contains(QStringLiteral("execQuery formatCmd query keys + 1 argument status [visible]")));
    EXPECT_TRUE(log.contains(QStringLiteral("execCommandArray status %1\u2026 ").arg(QString(200, 's'))));
    EXPECT_EQ(log.count(QString(10, QLatin1Char('s')) + QLatin1Char('e')), 0) << "nothing past the cut";
    EXPECT_TRUE(log.contains(QStringLiteral("execCommandArray status shown-in-the-log ")));
    EXPECT_EQ(log.count(QStringLiteral("execCommandArrays status [OK, OK, OK")), 2);
    EXPECT_TRUE(
        log.contains(QStringLiteral("execCommandArrays status [(integer) 2, [a, b], [a, b], (nil), [], "
                                    "(error) WRONGTYPE Operation against a key holding the wrong kind of "
                                    "value] ")));
    // A reply that may hold a password: its shape only.
    EXPECT_TRUE(log.contains(QStringLiteral("execCommandArray status (array of 2 elements)")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("execCommandArray status (string of %1 bytes)").arg(password.text().size())));
    EXPECT_TRUE(log.contains(QStringLiteral("execCommandArrays status 2 results")));
    EXPECT_EQ(log.count(QString::fromLatin1(password.text())), 0);

    EXPECT_EQ(on(12, {"GET", "apikey"}), DerazReply::string(secret));
    EXPECT_EQ(on(12, {"GET", "token"}), DerazReply::string(secret));
    EXPECT_EQ(log.count(QString::fromLatin1(secret)), 0) << qPrintable(lines);
    EXPECT_EQ(log.count(QStringLiteral("hunter2")), 0);
}

// An imported command whose reply may hold a password (CONFIG, ACL, in any letter case)
// leaves only the shape of EXEC's reply in the log.
TEST_F(DerazDatabaseTest, AnImportedConfigGetKeepsThePasswordOutOfTheLog)
{
    auto db = connected.db(12);
    const QByteArray secret = "s3cret-of-the-import";
    // EXEC's reply is logged as a debug line only.
    QLoggingCategory::setFilterRules(QStringLiteral("kestrune.*.debug=true"));
    ASSERT_EQ(on(12, {"CONFIG", "SET", "masterauth", secret}), DerazReply::status("OK"));
    TestSupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("config.txt"));
    QList<QStringList> logs;
    for (const QByteArray &line :
         {QByteArray("CONFIG GET masterauth"), QByteArray("config get masterauth")}) {
        if (!writeFile(path, "SET c 1\n" + line + "\n"))
            break;
        TestSupport::LogCapture log;
        EXPECT_FALSE(await([&](auto d) { db->importFile(path, d); }));
        logs.append(log.lines());
    }
    ASSERT_EQ(on(12, {"CONFIG", "SET", "masterauth", ""}), DerazReply::status("OK"));
    ASSERT_EQ(logs.size(), 2);
    for (const QStringList &lines : logs) {
        const QString text = lines.join('\n');
        EXPECT_TRUE(text.contains(QStringLiteral("execCommandArrays status 2 results"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QString::fromLatin1(secret))) << qPrintable(text);
    }
}

// Pages read in turn (as an export reads them): a page's values come in one batch with the
// types of the page after it, and, when asked, that page's batch goes out before this one's
// records are answered, so the server reads it while the caller works on them; the
// records are those a batch read of the same keys gives.
TEST_F(DerazDatabaseTest, PagesInTurnSendTheNextPageBeforeAnsweringThisOne)
{
    on(7, {"FLUSHDB"});
    QByteArrayList keys;
    for (int i = 0; i < 250; ++i) {
        const QByteArray key = "k" + QByteArray::number(i);
        keys.append(key);
        if (i % 3 == 0)
            on(7, {"SET", key, "v" + key});
        else if (i % 3 == 1)
            on(7, {"HSET", key, "f", key});
        else
            on(7, {"RPUSH", key, "a", key});
    }
    on(7, {"EXPIRE", "k5", "1000"});
    const auto db = connected.db(7);
    ASSERT_TRUE(db);
    // The TYPE commands the server ran, and the value reads.
    const auto calls = [&](const QByteArray &command) {
        const QByteArray info = on(7, {"INFO", "commandstats"}).text();
        const qsizetype at = info.indexOf("cmdstat_" + command + ":calls=");
        return at < 0 ? 0 : info.mid(at + command.size() + 15).split(',').first().toLongLong();
    };
    const auto values = [&] { return calls("get") + calls("hgetall") + calls("lrange"); };
    const auto jsonOf = [](const QList<DerazUnit> &units) {
        QByteArray json;
        for (const DerazUnit &unit : units)
            unit.appendJsonLine(json);
        return json;
    };
    const auto pageKeys = [&keys](qint64 page) { return keys.mid(page * 100, 100); };

    DerazPagesInTurn pages(db->derazConnection(), db->number(), 3, pageKeys);
    QList<QByteArray> read;
    ASSERT_TRUE(on(7, {"CONFIG", "RESETSTAT"}).isOK());
    db->derazConnection()->queue()->sync([&] {
        DerazPagesInTurn::Page first = pages.read(0, [] { return true; });
        ASSERT_FALSE(first.error) << qPrintable(describe(first.error));
        read.append(jsonOf(first.units));
        ASSERT_EQ(first.units.size(), 100);
        EXPECT_GT(first.units.at(5).ttl(), 0);
        EXPECT_EQ(first.units.at(4).ttl(), -1);
        EXPECT_TRUE(pages.inFlight());
        // Page 1's values and page 2's types went out before page 0 was answered.
        EXPECT_TRUE(waitFor([&] { return values() == 200 && calls("type") == 250; }))
            << values() << " value reads, " << calls("type") << " TYPE";
        DerazPagesInTurn::Page second = pages.read(1, [] { return false; });
        ASSERT_FALSE(second.error) << qPrintable(describe(second.error));
        read.append(jsonOf(second.units));
        EXPECT_FALSE(pages.inFlight());
        EXPECT_EQ(values(), 200) << "page 2 was read though not asked for";
        DerazPagesInTurn::Page third = pages.read(2, [] { return true; });
        ASSERT_FALSE(third.error) << qPrintable(describe(third.error));
        read.append(jsonOf(third.units));
        EXPECT_FALSE(pages.inFlight()) << "a page after the last was sent";
    });
    EXPECT_EQ(values(), 250);
    EXPECT_EQ(calls("type"), 250) << "a page's types were read twice";
    ASSERT_EQ(read.size(), 3);
    for (qint64 page = 0; page < 3; ++page) {
        Bastwick::Error error;
        const QList<DerazUnit> units = db->derazUnitsFromKeys(pageKeys(page), &error);
        ASSERT_TRUE(error.domain.isEmpty()) << qPrintable(error.description);
        EXPECT_EQ(read.at(page), jsonOf(units)) << "page " << page;
    }
}

// Work of the connection may go between two pages once the holder has read the replies of
// the page in flight: the work uses the same connection, and the page's read then answers
// from those replies without sending its batch again.
TEST_F(DerazDatabaseTest, PagesInTurnKeepThePageInFlightForItsReadWhenWorkGoesBetween)
{
    on(7, {"FLUSHDB"});
    QByteArrayList keys;
    for (int i = 0; i < 10; ++i) {
        keys.append("k" + QByteArray::number(i));
        on(7, {"SET", keys.last(), "v" + keys.last()});
    }
    const auto db = connected.db(7);
    ASSERT_TRUE(db);
    DerazPagesInTurn pages(db->derazConnection(), db->number(), 2,
                           [&](qint64 page) { return keys.mid(page * 5, 5); });
    ASSERT_TRUE(on(7, {"CONFIG", "RESETSTAT"}).isOK());
    db->derazConnection()->queue()->sync([&] {
        HiredisClient &client = *db->derazConnection()->deraz();
        const DerazPagesInTurn::Page first = pages.read(0, [] { return true; });
        ASSERT_FALSE(first.error) << qPrintable(describe(first.error));
        ASSERT_TRUE(pages.inFlight());
        const int connects = client.connectCount();
        pages.receiveInFlight();
        EXPECT_TRUE(pages.inFlight()) << "the page was let go";
        {
            TestSupport::LogCapture log;
            EXPECT_EQ(client.commandArgv({"ECHO", "between"}), DerazReply::string("between"));
            EXPECT_FALSE(log.contains(QStringLiteral("never read"))) << qPrintable(log.lines().join('\n'));
        }
        EXPECT_EQ(client.connectCount(), connects) << "the connection was made again";
        const DerazPagesInTurn::Page second = pages.read(1, [] { return true; });
        ASSERT_FALSE(second.error) << qPrintable(describe(second.error));
        QByteArrayList names;
        for (const DerazUnit &unit : second.units)
            names.append(unit.key());
        EXPECT_EQ(names, keys.mid(5, 5));
    });
    const QByteArray info = on(7, {"INFO", "commandstats"}).text();
    EXPECT_TRUE(info.contains("cmdstat_get:calls=10,")) << info.constData();
}

// A page sent ahead is lost with the connection: once it is closed and another reader has
// sent its own page ahead on the new one, the first reader's page fails instead of taking
// the other's replies, and the other reader's page comes whole.
TEST_F(DerazDatabaseTest, PagesInTurnFailAPageSentBeforeTheConnectionClosed)
{
    on(7, {"FLUSHDB"});
    const auto keysOf = [](const char *prefix) {
        QByteArrayList keys;
        for (int i = 0; i < 10; ++i)
            keys.append(prefix + QByteArray::number(i));
        return keys;
    };
    const QByteArrayList firstKeys = keysOf("a"), secondKeys = keysOf("b");
    for (const QByteArray &key : firstKeys + secondKeys)
        on(7, {"SET", key, "v" + key});
    const auto db = connected.db(7);
    ASSERT_TRUE(db);
    const auto namesOf = [](const QList<DerazUnit> &units) {
        QByteArrayList names;
        for (const DerazUnit &unit : units)
            names.append(unit.key());
        return names;
    };
    DerazPagesInTurn first(db->derazConnection(), db->number(), 2,
                           [&](qint64 page) { return firstKeys.mid(page * 5, 5); });
    DerazPagesInTurn second(db->derazConnection(), db->number(), 2,
                            [&](qint64 page) { return secondKeys.mid(page * 5, 5); });
    db->derazConnection()->queue()->sync([&] {
        const DerazPagesInTurn::Page firstStart = first.read(0, [] { return true; });
        ASSERT_FALSE(firstStart.error) << qPrintable(describe(firstStart.error));
        ASSERT_TRUE(first.inFlight());
        db->derazConnection()->deraz()->close();
        const DerazPagesInTurn::Page secondStart = second.read(0, [] { return true; });
        ASSERT_FALSE(secondStart.error) << qPrintable(describe(secondStart.error));
        ASSERT_TRUE(second.inFlight());

        const DerazPagesInTurn::Page lost = first.read(1, [] { return false; });
        ASSERT_TRUE(lost.error) << "the page sent before the close was read from another batch";
        EXPECT_TRUE(lost.error->description.contains(QStringLiteral("closed before the replies")))
            << qPrintable(describe(lost.error));
        EXPECT_TRUE(lost.units.isEmpty());
        const DerazPagesInTurn::Page kept = second.read(1, [] { return false; });
        ASSERT_FALSE(kept.error) << qPrintable(describe(kept.error));
        EXPECT_EQ(namesOf(kept.units), secondKeys.mid(5, 5));
    });
}

TEST_F(DerazDatabaseTest, CompletionsArriveOnTheMainThreadInStartOrder)
{
    QList<int> order;
    bool allMain = true;
    const int n = 60;
    for (int i = 0; i < n; ++i) {
        auto db = connected.db(i % 4);
        auto record = [&, i] {
            order.append(i);
            allMain = allMain && QThread::currentThread() == qApp->thread();
        };
        switch (i % 4) {
        case 0:
            db->saveKVs({QVariant::fromValue(kv("k" + QByteArray::number(i), "v"))}, 0, -1,
                        [record](auto) { record(); });
            break;
        case 1:
            db->fetchKeyInfo(
                "k0", [record](auto) { record(); }, [record](auto) { record(); });
            break;
        case 2:
            db->execCommand("PING", [record](auto) { record(); });
            break;
        case 3:
            db->selectSelf([record](auto) { record(); });
            break;
        }
    }
    ASSERT_TRUE(waitFor([&] { return order.size() == n; }, 20000));
    QList<int> expected;
    for (int i = 0; i < n; ++i)
        expected.append(i);
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(allMain);
}

TEST_F(DerazDatabaseTest, RecordResultSetsReadEachKeyByType)
{
    on(12, {"HSET", "h", "f1", "a", "f2", "b"});
    on(12, {"SET", "s", "v"});
    on(12, {"ZADD", "z", "2.5", "m", "1", "n"});
    on(12, {"RPUSH", "l", "x", "y", "z"});
    // Keys are loaded at connect time, so connect again to see them.
    const Connected c = connectTo(redis().host(), redis().port());
    ASSERT_FALSE(c.error);
    const auto set = awaitKeyDetail(c.db(12));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->numberOfFields(), 2);
    EXPECT_EQ(set->identifierForTableColumnAtIndex(0), QStringLiteral("key"));
    EXPECT_EQ(set->identifierForTableColumnAtIndex(1), QStringLiteral("value"));
    EXPECT_TRUE(set->identifierForTableColumnAtIndex(2).isEmpty());
    ASSERT_EQ(set->numberOfRecords(), 4);
    QMap<QByteArray, DBRecordPtr> byKey;
    for (const DBRecordPtr &r : set->records())
        byKey.insert(r->valueForKey(QStringLiteral("key")).toByteArray(), r);
    EXPECT_EQ(byKey.value("s")->valueForKey(QStringLiteral("value")).toByteArray(), QByteArray("v"));
    EXPECT_EQ(byKey.value("h")->children().size(), 2);
    EXPECT_EQ(byKey.value("l")->children().size(), 3);
    const auto zset = byKey.value("z")->children();
    ASSERT_EQ(zset.size(), 2);
    EXPECT_EQ(zset.at(0)->valueForKey(QStringLiteral("key")).toDouble(), 2.5);
    EXPECT_EQ(zset.at(0)->valueForKey(QStringLiteral("value")).toByteArray(), QByteArray("m"));
    EXPECT_EQ(set->recordsAtIndexes(Bastwick::IndexSet({0, 2, 9})).size(), 2);
    EXPECT_TRUE(DerazHash("missing", c.db(12)->derazConnection()).children().isEmpty());

    // The generic result set sorts a column of type 4 with numbers compared by value.
    auto field = std::make_shared<DBField>();
    field->setName(QStringLiteral("name"));
    field->setDbType(4);
    DBResultSet generic({field}, {std::make_shared<DBTuple>(QVariantMap{{"name", "file10"}}),
                                  std::make_shared<DBTuple>(QVariantMap{{"name", "file9"}})});
    const DBSortDescriptor sort = generic.sortDescriptorPrototypeForTableColumnAtIndex(0);
    EXPECT_EQ(sort.key, QStringLiteral("name"));
    EXPECT_GT(sort.compare(QStringLiteral("file10"), QStringLiteral("file9")), 0);
    EXPECT_EQ(generic.tupleAsDictionaryData().size(), 2);
}
