// The older DAO pair: DBManager with its queue and second connection, and BaseDAO.

#include "AltSqliteTestSupport.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestSetup.h"

#include <corbelan/sqlite/DataModel.h>
#include <corbelan/sqlite/XXXRWResultSet.h>
#include <corbelan/sqlite/alternative/BaseDAO.h>
#include <corbelan/sqlite/alternative/DBManager.h>

#include <corbelan/CorbelanClasses.h>

#include <bastwick/platform/ClassRegistry.h>
#include <bastwick/platform/KeyValue.h>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QVariantHash>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace AltSqliteTest;
using TestSupport::LogCapture;

// The model of table "OldNote"; counts the executeTransform calls it got.
class OldNote : public DataModel
{
    Q_OBJECT
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(QString body MEMBER m_body)
public:
    // Q_INVOKABLE makes this constructor callable through the meta-object
    // (QMetaObject::newInstance can only call such constructors), and the DAO hands back OldNote
    // instances for rows of table OldNote.
    Q_INVOKABLE explicit OldNote(QObject *parent = nullptr)
        : DataModel(parent)
    {
    }
    // Only counts calls. RowModelsAreTransformedAndNullsLeaveDefaults expects exactly one call for
    // each model built from a row, whether it came from findByKey or sqlQuery.
    void executeTransform() override { ++m_transforms; }
    qint64 m_id = 0;
    QString m_title;
    // The non-empty default lets a test see that a NULL column leaves the member untouched: row
    // (1, 'a', NULL) reads back with body still "empty".
    QString m_body = QStringLiteral("empty");
    // Not a Q_PROPERTY, so no column is ever mapped onto it; only executeTransform changes it.
    int m_transforms = 0;
};

// A value model with OldNote's columns.
struct OldNoteValue
{
    // Q_GADGET gives the struct a meta-object without QObject, so its id and title can be read and
    // written while it sits inside a QVariant. There is no body property.
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
public:
    qint64 id = 0;
    QString title;
};
// Needed for QVariant::fromValue<OldNoteValue> and QVariant::value<OldNoteValue> in
// ValueModelsSavedTwiceStayOneRow.
Q_DECLARE_METATYPE(OldNoteValue)

namespace {

// Runs at test setup. It registers the library's classes and OldNote, so queries on table OldNote
// can build OldNote objects; the Stray table gets no such class.
TestSupport::SetupHook registerModels([] {
    Corbelan::registerCorbelanClasses();
    Bastwick::ClassRegistry::instance().registerClass<OldNote>();
});

// Configures the DAO for OldNote: all three columns, id as the key, and title and body as the
// non-key fields. The traced statements show the non-key fields in SET and the key in WHERE, for
// example "UPDATE OldNote SET title = ? , body = ?  WHERE id = ?".
class NoteDAO : public BaseDAO
{
public:
    NoteDAO()
    {
        setTableName(QStringLiteral("OldNote"));
        setFldList({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("body")});
        setKeyList({QStringLiteral("id")});
        setFldExcludeKeyList({QStringLiteral("title"), QStringLiteral("body")});
    }
};

// Wraps a pointer, not a copy, so the DAO can write the drawn key back into the caller's note
// (first.m_id becomes 2). The note must outlive the call.
QVariant holder(OldNote &note)
{
    return QVariant::fromValue<QObject *>(&note);
}

// Reads "title" from each model in result order, so comparisons against QStringList also check row
// order.
QStringList titles(const QList<XXXModelRef> &models)
{
    QStringList out;
    for (const XXXModelRef &m : models)
        out.append(m.valueForKey(QStringLiteral("title")).toString());
    return out;
}

// Each test opens its own file, seeded with an empty OldNote table, and traces both
// connections of the manager.
class OlderDAOTest : public ::testing::Test
{
protected:
    // The static serial survives across tests, giving each test its own file (older-1.sqlite,
    // older-2.sqlite, ...). The resource path must be set before openDataBase, because opening
    // copies the seed from there.
    void SetUp() override
    {
        static int serial = 0;
        m_name = QStringLiteral("older-%1.sqlite").arg(++serial);
        DBManager *manager = DBManager::sharedDBManager();
        manager->setResourcePath(m_seeds.path());
        ASSERT_TRUE(makeDatabase(
            m_seeds.path(m_name),
            QStringLiteral("CREATE TABLE OldNote (id INTEGER PRIMARY KEY, title TEXT, body TEXT);")));
        ASSERT_TRUE(manager->openDataBase(m_name));
        sqlite3 *queueHandle = nullptr;
        // The queue's connection is reachable only inside an inDatabase block, so its handle is
        // captured by reference there and traced afterwards.
        manager->queue()->inDatabase([&](XXXRWDatabase *db) { queueHandle = db->sqliteHandle(); });
        m_queueTrace = std::make_unique<SqlTrace>(queueHandle);
        // A second trace on the manager's direct connection lets every test tell which connection
        // ran each statement.
        m_directTrace = std::make_unique<SqlTrace>(manager->db()->sqliteHandle());
        // isValid is asserted after the open because a BaseDAO made while no database is open is
        // invalid (see the folder case in OpensTheSeededCopyWithAQueueAndASecondConnection).
        m_dao = std::make_unique<NoteDAO>();
        ASSERT_TRUE(m_dao->isValid());
    }
    void TearDown() override
    {
        // The DAO is released before the traces and the manager close, so it drops its hold on the
        // queue first.
        m_dao.reset();
        // Dropped before the manager lets go of the traced connections.
        m_queueTrace.reset();
        m_directTrace.reset();
        // Each test starts from a closed manager, since SetUp opens a new file every time.
        DBManager::sharedDBManager()->closeDataBase();
    }
    // Called before each step whose statements are compared, so a step's expectations cover only
    // what that step ran.
    void clearTraces()
    {
        m_queueTrace->clear();
        m_directTrace->clear();
    }

    // Holds the seed files that openDataBase copies from; the copies themselves go into the
    // Documents folder.
    TestSupport::TempDir m_seeds;
    QString m_name;
    std::unique_ptr<SqlTrace> m_queueTrace;
    std::unique_ptr<SqlTrace> m_directTrace;
    std::unique_ptr<NoteDAO> m_dao;
};

} // namespace

// Uses a seed folder of its own instead of the fixture. It checks the first copy, the reopen
// without copying, an open with no seed, and an open that fails.
TEST(OlderDBManagerTest, OpensTheSeededCopyWithAQueueAndASecondConnection)
{
    TestSupport::TempDir seeds;
    DBManager *manager = DBManager::sharedDBManager();
    manager->setResourcePath(seeds.path());
    // The copies an earlier run of this test left in the process's Documents folder: the
    // first open below must find none.
    const QDir documents(documentsPath());
    for (const char *name : {"older-seed.sqlite", "older-unseeded.sqlite"})
        QFile::remove(documents.filePath(QLatin1String(name)));
    ASSERT_TRUE(makeDatabase(seeds.path(QStringLiteral("older-seed.sqlite")),
                             QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (1);")));
    {
        LogCapture log;
        ASSERT_TRUE(manager->openDataBase(QStringLiteral("older-seed.sqlite")));
        const QString path = QDir(documentsPath()).filePath(QStringLiteral("older-seed.sqlite"));
        // The copy lives in Documents, not in the seed folder, and getDBPath reports it.
        EXPECT_EQ(manager->getDBPath(), path);
        // This line carries no function-and-line prefix.
        EXPECT_TRUE(log.lines().contains(QStringLiteral("dbPath= ") + path + QStringLiteral(" \n")));
        EXPECT_TRUE(log.contains(QStringLiteral("create database success")));
        // The direct connection is open after a successful openDataBase.
        EXPECT_TRUE(manager->db()->sqliteHandle());
        bool caching = false;
        // Statement caching is on for the queue's connection and off for the direct one.
        manager->queue()->inDatabase([&](XXXRWDatabase *db) { caching = db->shouldCacheStatements(); });
        EXPECT_TRUE(caching);
        EXPECT_FALSE(manager->db()->shouldCacheStatements());
    }
    { // Opened again: the copy is kept and nothing is copied.
        LogCapture log;
        ASSERT_TRUE(manager->openDataBase(QStringLiteral("older-seed.sqlite")));
        EXPECT_FALSE(log.contains(QStringLiteral("create database success")));
    }
    { // No seed: reported as a failed copy of DBManager; SQLite makes an empty file.
        LogCapture log;
        // With no seed the copy fails and is logged, yet openDataBase still succeeds, because
        // SQLite creates an empty file.
        ASSERT_TRUE(manager->openDataBase(QStringLiteral("older-unseeded.sqlite")));
        EXPECT_TRUE(log.contains(QStringLiteral("Failed to create writable database file with message '")));
        EXPECT_TRUE(log.contains(QStringLiteral("DBManager")));
    }
    // A folder in the file's place cannot be opened: no queue.
    ASSERT_TRUE(QDir().mkpath(QDir(documentsPath()).filePath(QStringLiteral("older-folder.sqlite"))));
    {
        LogCapture log;
        EXPECT_FALSE(manager->openDataBase(QStringLiteral("older-folder.sqlite")));
        EXPECT_TRUE(log.lines().contains(QStringLiteral("error opening the database with queue!")));
        // A BaseDAO made while no queue exists is invalid. Its writes answer false and its reads
        // answer an empty list instead of failing hard.
        BaseDAO dao;
        EXPECT_FALSE(dao.isValid());
        EXPECT_FALSE(dao.sqlUpdate(QStringLiteral("DELETE FROM t")));
        EXPECT_TRUE(dao.sqlQuery(QStringLiteral("SELECT * FROM t")).isEmpty());
    }
    // Leaves the shared manager closed for the fixture tests that follow.
    manager->closeDataBase();
}

TEST_F(OlderDAOTest, InsertNumbersFromTheMaximumPlusOneAndWritesTheKeyBack)
{
    // m_id stays 0, the key a new model has, so the insert draws a key from the maximum.
    OldNote first;
    first.m_title = QStringLiteral("first");
    {
        LogCapture log;
        EXPECT_TRUE(m_dao->insert(holder(first)));
        EXPECT_TRUE(
            log.contains(QStringLiteral("insert sql=INSERT INTO OldNote (id,title,body) VALUES ( ?,?,? )")));
    }
    // An empty table has no maximum: the first key is 1 + 1.
    EXPECT_EQ(first.m_id, 2);
    // The key draw, the look-up and the write run in one block of the queue.
    EXPECT_EQ(m_queueTrace->statements(),
              (QStringList{QStringLiteral("SELECT max(id) FROM  OldNote  "),
                           QStringLiteral("SELECT * FROM  OldNote  WHERE id = ?  "),
                           QStringLiteral("INSERT INTO OldNote (id,title,body) VALUES ( ?,?,? )")}));
    // An insert runs no statement on the direct connection.
    EXPECT_TRUE(m_directTrace->statements().isEmpty());

    OldNote second;
    second.m_title = QStringLiteral("second");
    EXPECT_TRUE(m_dao->insert(holder(second)));
    // The maximum is now 2, so the second note gets 2 + 1 = 3.
    EXPECT_EQ(second.m_id, 3);

    // Saving a stored model again updates its row.
    clearTraces();
    first.m_title = QStringLiteral("first, changed");
    {
        LogCapture log;
        // first already carries key 2, so the look-up finds its row. The insert turns into an
        // update, and no maximum is drawn, as the next trace shows.
        EXPECT_TRUE(m_dao->insert(holder(first)));
        EXPECT_TRUE(log.contains(QStringLiteral("info:add OldNote exsist!\n")));
    }
    EXPECT_EQ(m_queueTrace->statements(),
              (QStringList{QStringLiteral("SELECT * FROM  OldNote  WHERE id = ?  "),
                           QStringLiteral("UPDATE OldNote SET title = ? , body = ?  WHERE id = ?  ")}));
    // findAll returns rows by key: 2 ("first, changed"), then 3 ("second").
    EXPECT_EQ(titles(m_dao->findAll()),
              (QStringList{QStringLiteral("first, changed"), QStringLiteral("second")}));

    // A map is a model too; an array is not.
    EXPECT_TRUE(m_dao->insert(
        QVariantMap{{QStringLiteral("id"), 10}, {QStringLiteral("title"), QStringLiteral("map")}}));
    LogCapture log;
    // A list is refused even when it holds one model.
    EXPECT_FALSE(m_dao->insert(QVariantList{holder(second)}));
    EXPECT_TRUE(log.contains(QStringLiteral("insert takes one model, not an array")));
    // A null QVariant is refused as well.
    EXPECT_FALSE(m_dao->insert(QVariant()));
    // Three rows: keys 2, 3 and the map's 10.
    EXPECT_EQ(m_dao->rowNumbers(), 3);
}

TEST_F(OlderDAOTest, WritesRunOnTheQueueAndReadsOnTheSecondConnection)
{
    // Seeds three rows. Row 1 has a NULL body, which matters for the findByAttributes and sumOf
    // cases below.
    ASSERT_TRUE(m_dao->sqlUpdate(
        QStringLiteral("INSERT INTO OldNote VALUES (1, 'a', NULL), (2, 'b', 'x'), (3, 'c', 'y')")));
    // probe names row 2. The update case changes that row, the delete case removes it, and the
    // next delete finds nothing, so the order of the cases matters.
    OldNote probe;
    probe.m_id = 2;
    // onQueue and direct list the statements each connection is expected to run for one case,
    // which shows how the DAO splits work between the queue and the second connection.
    struct Case
    {
        const char *what;
        std::function<QVariant()> run;
        QVariant answer;
        QStringList onQueue;
        QStringList direct;
    };
    // The cases run in order against one table. Later answers depend on earlier ones, for example
    // the empty-table results after clearAll.
    const QList<Case> cases = {
        {"findAll",
         [&] { return QVariant(titles(m_dao->findAll())); },
         QVariant(QStringList{"a", "b", "c"}),
         {},
         {QStringLiteral("SELECT * FROM  OldNote  ")}},
        {"findByKey of a bare key",
         [&] { return m_dao->findByKey(3).valueForKey(QStringLiteral("title")); },
         QVariant(QStringLiteral("c")),
         {},
         {QStringLiteral("SELECT * FROM  OldNote  WHERE id = ?  ")}},
        {"findByAttributes",
         [&] {
             return QVariant(
                 titles(m_dao->findByAttributes({{QStringLiteral("body"), QStringLiteral("y")}})));
         },
         QVariant(QStringList{"c"}),
         {},
         {QStringLiteral("SELECT * FROM  OldNote  WHERE body = :body  ")}},
        {"findByPage",
         [&] { return QVariant(titles(m_dao->findByPage(1, 2))); },
         QVariant(QStringList{"c"}),
         {},
         {QStringLiteral("SELECT * FROM  OldNote  LIMIT 2 OFFSET 2 ")}},
        {"sqlQuery by array",
         [&] {
             return QVariant(titles(
                 m_dao->sqlQuery(QStringLiteral("SELECT * FROM OldNote WHERE id < ?"), QVariantList{2})));
         },
         QVariant(QStringList{"a"}),
         {},
         {QStringLiteral("SELECT * FROM OldNote WHERE id < ?")}},
        {"rowNumbers",
         [&] { return QVariant(m_dao->rowNumbers()); },
         QVariant(qint64(3)),
         {},
         {QStringLiteral("SELECT count(*) as count FROM OldNote")}},
        {"pageNumberWithSize",
         [&] { return QVariant(m_dao->pageNumberWithSize(2)); },
         QVariant(qint64(2)),
         {},
         {QStringLiteral("SELECT count(*) as count FROM OldNote")}},
        {"sumOf keeps the neutral answer",
         [&] { return QVariant(m_dao->sumOf(QStringLiteral("id"))); },
         QVariant(qint64(0)),
         {},
         {}},
        {"findMaxKey",
         [&] { return m_dao->findMaxKey(); },
         QVariant(qint64(3)),
         {},
         {QStringLiteral("SELECT max(id) FROM  OldNote  ")}},
        {"sqlUpdate by array",
         [&] {
             return QVariant(m_dao->sqlUpdate(QStringLiteral("UPDATE OldNote SET body = ? WHERE id = 1"),
                                              QVariantList{QStringLiteral("z")}));
         },
         QVariant(true),
         {},
         {QStringLiteral("UPDATE OldNote SET body = ? WHERE id = 1")}},
        {"sqlUpdate by dictionary",
         [&] {
             return QVariant(m_dao->sqlUpdate(QStringLiteral("UPDATE OldNote SET body = :b WHERE id = 1"),
                                              QVariantMap{{QStringLiteral("b"), QStringLiteral("w")}}));
         },
         QVariant(true),
         {},
         {QStringLiteral("UPDATE OldNote SET body = :b WHERE id = 1")}},
        {"update",
         [&] {
             probe.m_title = QStringLiteral("B");
             probe.m_body = QString();
             return QVariant(m_dao->update(holder(probe)));
         },
         QVariant(true),
         {QStringLiteral("UPDATE OldNote SET title = ? , body = ?  WHERE id = ?  ")},
         {QStringLiteral("SELECT * FROM  OldNote  WHERE id = ?  ")}},
        {"delete",
         [&] { return QVariant(m_dao->deleteObject(holder(probe))); },
         QVariant(true),
         {QStringLiteral("DELETE FROM  OldNote WHERE id = ?  ")},
         {QStringLiteral("SELECT * FROM  OldNote  WHERE id = ?  ")}},
        {"delete of a missing row",
         [&] { return QVariant(m_dao->deleteObject(holder(probe))); },
         QVariant(false),
         {},
         {QStringLiteral("SELECT * FROM  OldNote  WHERE id = ?  ")}},
        {"sqlUpdate of a text alone",
         [&] {
             return QVariant(m_dao->sqlUpdate(QStringLiteral("UPDATE OldNote SET body = 'q' WHERE id = 3")));
         },
         QVariant(true),
         {QStringLiteral("UPDATE OldNote SET body = 'q' WHERE id = 3")},
         {}},
        {"clearAll",
         [&] { return QVariant(m_dao->clearAll()); },
         QVariant(true),
         {QStringLiteral("DELETE FROM  OldNote ")},
         {}},
        {"findMaxKey of an empty table",
         [&] { return m_dao->findMaxKey(); },
         QVariant(qint64(1)),
         {},
         {QStringLiteral("SELECT max(id) FROM  OldNote  ")}},
        {"findAll of an empty table",
         [&] { return QVariant(m_dao->findAll().size()); },
         QVariant(0),
         {},
         {QStringLiteral("SELECT * FROM  OldNote  ")}},
    };
    // Both traces are cleared for every case, so each list holds exactly that case's statements.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearTraces();
        EXPECT_EQ(c.run(), c.answer);
        EXPECT_EQ(m_queueTrace->statements(), c.onQueue);
        EXPECT_EQ(m_directTrace->statements(), c.direct);
    }
}

// Checks how rows become models: the registered class is built, transformed once, and keeps its
// defaults for NULL columns.
TEST_F(OlderDAOTest, RowModelsAreTransformedAndNullsLeaveDefaults)
{
    ASSERT_TRUE(m_dao->sqlUpdate(QStringLiteral("INSERT INTO OldNote VALUES (1, 'a', NULL)")));
    const XXXModelRef byKey = m_dao->findByKey(1);
    ASSERT_TRUE(byKey);
    // as<OldNote> succeeds only because the model built for table OldNote is an OldNote.
    const auto note = byKey.as<OldNote>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->m_transforms, 1);
    EXPECT_EQ(note->m_body, QStringLiteral("empty"));
    const auto all = m_dao->sqlQuery(QStringLiteral("SELECT * FROM OldNote"));
    ASSERT_EQ(all.size(), 1);
    // Models from a free-form sqlQuery are transformed once as well.
    EXPECT_EQ(all[0].as<OldNote>()->m_transforms, 1);

    // Without key columns: no look-up by key, and the maximum is 1.
    LogCapture log;
    // With no key columns, key-based calls cannot form a WHERE clause.
    m_dao->setKeyList({});
    EXPECT_FALSE(m_dao->findByKey(1));
    // Without a key, findMaxKey gives 1, the same as for an empty table.
    EXPECT_EQ(m_dao->findMaxKey(), QVariant(qint64(1)));
    EXPECT_TRUE(log.contains(QStringLiteral("table no primary key field!")));
    // A page size of 0 answers 0 pages and logs the precondition instead of dividing.
    EXPECT_EQ(m_dao->pageNumberWithSize(0), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("pageSize>0")));
}

TEST_F(OlderDAOTest, ValueModelsKeepTheirNewKeyAndBareKeysAreRefused)
{
    ASSERT_TRUE(m_dao->sqlUpdate(QStringLiteral("INSERT INTO OldNote VALUES (5, 'five', NULL)")));
    // ORDER BY id makes the comparison independent of row storage order. Entries look like
    // "5:five".
    const auto rows = [&] {
        QStringList out;
        for (const XXXModelRef &m : m_dao->sqlQuery(QStringLiteral("SELECT * FROM OldNote ORDER BY id")))
            out.append(m.valueForKey(QStringLiteral("id")).toString() + QLatin1Char(':') +
                       m.valueForKey(QStringLiteral("title")).toString());
        return out;
    };

    // A map or hash model without a key is numbered like an object model, and the row
    // is written with that key.
    EXPECT_TRUE(m_dao->insert(
        QVariantMap{{QStringLiteral("id"), 0}, {QStringLiteral("title"), QStringLiteral("map")}}));
    // The hash has no id at all and is numbered like a map with id 0. Row 5 exists, so the map
    // gets 5 + 1 = 6 and the hash gets 7.
    EXPECT_TRUE(m_dao->insert(QVariantHash{{QStringLiteral("title"), QStringLiteral("hash")}}));
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("5:five"), QStringLiteral("6:map"), QStringLiteral("7:hash")}));

    // A bare key names a row for findByKey, but insert, update and delete need the
    // model's fields: they refuse it instead of binding NULL and answering success.
    struct Case
    {
        const char *what;
        std::function<bool()> run;
    };
    // Each case passes a plain key value where a model is expected. A text key counts as bare too.
    const QList<Case> cases = {
        {"insert", [&] { return m_dao->insert(5); }},
        {"update", [&] { return m_dao->update(5); }},
        {"delete", [&] { return m_dao->deleteObject(5); }},
        {"delete by text", [&] { return m_dao->deleteObject(QStringLiteral("5")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearTraces();
        LogCapture log;
        EXPECT_FALSE(c.run());
        EXPECT_TRUE(log.contains(QStringLiteral("takes a model, not a bare key value")));
        // Refused before any statement is prepared, so the queue's trace stays empty.
        EXPECT_TRUE(m_queueTrace->statements().isEmpty());
    }
    // Unlike the writes, findByKey accepts a bare key, and row 5 is untouched by the refused
    // calls.
    EXPECT_EQ(m_dao->findByKey(5).valueForKey(QStringLiteral("title")), QVariant(QStringLiteral("five")));
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("5:five"), QStringLiteral("6:map"), QStringLiteral("7:hash")}));
}

// Inserts from many threads at once never draw the same key.
TEST_F(OlderDAOTest, ConcurrentInsertsDrawDistinctKeys)
{
    // 6 threads × 15 inserts = 90 rows, with keys 2 through 91.
    constexpr int kThreads = 6;
    constexpr int kEach = 15;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Each thread builds its own DAO, so only the manager's shared queue is shared. The
            // queue must keep each key draw and write together for the keys to stay distinct.
            NoteDAO dao;
            for (int i = 0; i < kEach; ++i) {
                OldNote note;
                // A zero key after a successful insert would mean the drawn key was not written
                // back.
                if (!dao.insert(holder(note)) || note.m_id == 0)
                    ++failures;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(m_dao->rowNumbers(), kThreads * kEach);
    // Numbered from the empty table's 1 + 1 on.
    EXPECT_EQ(m_dao->findMaxKey().toLongLong(), kThreads * kEach + 1);
}

// A gadget or a map keeps the key its insert drew, so saving it again updates its row;
// a NaN value is refused naming its column.
TEST_F(OlderDAOTest, ValueModelsSavedTwiceStayOneRow)
{
    QVariant gadget = QVariant::fromValue(OldNoteValue{0, QStringLiteral("gadget")});
    QVariant map = QVariantMap{{QStringLiteral("id"), 0}, {QStringLiteral("title"), QStringLiteral("map")}};
    // insert writes the drawn key back into the QVariant itself, which the next two checks read.
    ASSERT_TRUE(m_dao->insert(gadget));
    ASSERT_TRUE(m_dao->insert(map));
    // The table starts empty: the gadget gets 1 + 1 = 2 and the map gets 3.
    EXPECT_EQ(gadget.value<OldNoteValue>().id, 2);
    EXPECT_EQ(map.toMap().value(QStringLiteral("id")).toLongLong(), 3);

    Bastwick::setValueForKey(gadget, QStringLiteral("title"), QStringLiteral("gadget again"));
    Bastwick::setValueForKey(map, QStringLiteral("title"), QStringLiteral("map again"));
    // The gadget and the map now carry keys that exist, so these inserts update rows 2 and 3
    // instead of adding rows.
    EXPECT_TRUE(m_dao->insert(gadget));
    EXPECT_TRUE(m_dao->insert(map));
    EXPECT_EQ(titles(m_dao->findAll()),
              (QStringList{QStringLiteral("gadget again"), QStringLiteral("map again")}));

    LogCapture log;
    QVariant nan = QVariantMap{{QStringLiteral("id"), 9},
                               {QStringLiteral("title"), QStringLiteral("nan")},
                               {QStringLiteral("body"), std::numeric_limits<double>::quiet_NaN()}};
    // The NaN is refused before it reaches SQLite, and the message names the column and table.
    EXPECT_FALSE(m_dao->insert(nan));
    EXPECT_TRUE(log.contains(QStringLiteral("the value of column body of table OldNote is NaN")));
    // Still the two rows from above; the map with key 9 was not written.
    EXPECT_EQ(m_dao->rowNumbers(), 2);
}

// The model class is looked up once per DAO: a table without one says so once, not once
// per row.
TEST_F(OlderDAOTest, AMissingModelClassIsReportedOncePerDAO)
{
    // Stray gets a table but no registered model class.
    ASSERT_TRUE(m_dao->sqlUpdate(QStringLiteral("CREATE TABLE Stray (id INTEGER PRIMARY KEY, title TEXT)")));
    ASSERT_TRUE(m_dao->sqlUpdate(QStringLiteral("INSERT INTO Stray VALUES (1, 'a'), (2, 'b'), (3, 'c')")));
    NoteDAO stray;
    // Reuses NoteDAO's columns and key, pointed at the other table.
    stray.setTableName(QStringLiteral("Stray"));
    LogCapture log;
    EXPECT_TRUE(stray.findAll().isEmpty());
    EXPECT_TRUE(stray.findAll().isEmpty());
    // Three rows were read twice, yet the missing class is logged once, so the lookup result is
    // kept by the DAO.
    EXPECT_EQ(log.count(QStringLiteral("no model class is registered for the table Stray")), 1);
}

TEST_F(OlderDAOTest, AfterCloseDataBaseTheQueueStillWritesButReadsAnswerNothing)
{
    m_directTrace.reset(); // its connection is about to close
    // Closes the manager's direct connection. The DAO still holds the queue it got at
    // construction.
    DBManager::sharedDBManager()->closeDataBase();
    OldNote note;
    note.m_id = 10;
    note.m_title = QStringLiteral("after close");
    EXPECT_TRUE(m_dao->insert(holder(note)));
    // The given key 10 is kept, not replaced by a drawn one.
    EXPECT_EQ(note.m_id, 10);
    {
        LogCapture log;
        EXPECT_TRUE(m_dao->findAll().isEmpty());
        // Reads go to the closed direct connection, answer nothing and log.
        EXPECT_TRUE(log.contains(QStringLiteral("is not open.")));
    }
    // The row is in the file: the queue wrote it.
    bool found = false;
    // Reads through the queue, which is still open, to prove the write reached the file.
    DBManager::sharedDBManager()->queue()->inDatabase([&](XXXRWDatabase *db) {
        XXXRWResultSetPtr rs = db->executeQuery(QStringLiteral("SELECT title FROM OldNote WHERE id = 10"));
        found = rs && rs->next() && rs->stringForColumnIndex(0) == QStringLiteral("after close");
        if (rs)
            rs->close();
    });
    EXPECT_TRUE(found);

    // A DAO made after the manager replaced its connection and queue no longer reaches
    // the old ones.
    m_queueTrace.reset(); // the traced connections go away with the reopen
    m_directTrace.reset();
    // Reopening replaces the manager's connection and queue.
    ASSERT_TRUE(DBManager::sharedDBManager()->openDataBase(m_name));
    // The older DAO's queue is gone after the reopen, so its write fails.
    EXPECT_FALSE(m_dao->queue());
    EXPECT_FALSE(m_dao->sqlUpdate(QStringLiteral("DELETE FROM OldNote")));
    NoteDAO fresh;
    // A DAO built after the reopen reaches the new connection and sees the row written after
    // close.
    EXPECT_EQ(titles(fresh.findAll()), QStringList{QStringLiteral("after close")});
}

#include "OlderDAOTest.moc"
