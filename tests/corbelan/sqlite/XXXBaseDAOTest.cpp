// The table data-access base over the manager's queue: the statements it builds for
// tables with one key, two keys and no key, key numbering, finds and pages, and the
// business-object and model bases on top.

#include "SqliteTestModels.h"

#include <corbelan/sqlite/DataModel.h>
#include <corbelan/sqlite/XXXDBManager.h>
#include <corbelan/sqlite/XXXRWResultSet.h>

#include <bastwick/platform/KeyValue.h>

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <latch>
#include <limits>
#include <thread>
#include <vector>

using TestSupport::LogCapture;
using TestSupport::TempDir;

namespace {

// True when some captured line ends with exactly this text (trailing blanks included:
// the key condition ends in a blank and the statement templates add one).
bool loggedLineEndingWith(const LogCapture &log, const QString &text)
{
    // A line matches only when it ends with the exact text, so anything the logger puts before the
    // message does not matter.
    for (const QString &line : log.lines())
        if (line.endsWith(text))
            return true;
    return false;
}

QVariant holderOf(QObject *model)
{
    // Wraps a raw pointer without taking ownership; the caller must keep the model alive for as
    // long as the DAO uses the holder.
    return QVariant::fromValue<QObject *>(model);
}

class XXXBaseDAOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is a process-wide singleton, so each test points it at its own temp folder;
        // no-seed names a folder that is never created, so no seed database is found and the
        // opened file starts empty.
        XXXDBManager *manager = XXXDBManager::sharedXXXDBManager();
        manager->setDocumentsPath(tmp.path(QStringLiteral("docs")));
        manager->setResourcePath(tmp.path(QStringLiteral("no-seed")));
        ASSERT_TRUE(manager->openDataBaseWithPath(tmp.path(QStringLiteral("docs/app.sqlite"))));
        // Five tables cover the key shapes the tests need: a numbered integer key, a two-column
        // key, no key, a key that is the only column, and a NOT NULL column for gadget rows.
        manager->queue()->inDatabase([](XXXRWDatabase *db) {
            for (const char *sql : {
                     "CREATE TABLE Note (ID INTEGER PRIMARY KEY, title TEXT, score REAL, flag INTEGER)",
                     "CREATE TABLE Pair (a INTEGER, b INTEGER, val TEXT, PRIMARY KEY (a, b))",
                     "CREATE TABLE Loose (name TEXT, value TEXT)",
                     "CREATE TABLE Tag (label TEXT PRIMARY KEY)",
                     "CREATE TABLE GadgetRow (ID INTEGER PRIMARY KEY, text TEXT NOT NULL)",
                 })
                ASSERT_TRUE(db->executeUpdate(QString::fromLatin1(sql)));
        });
    }

    void TearDown() override
    {
        // Undoes SetUp on the shared manager: it closes the file, drops the queue and puts the
        // resource path back to the Qt resource root, so the next test starts clean.
        XXXDBManager *manager = XXXDBManager::sharedXXXDBManager();
        manager->closeDataBase();
        manager->setQueue(nullptr);
        manager->setDocumentsPath(QString());
        manager->setResourcePath(QStringLiteral(":"));
    }

    TempDir tmp;
};

} // namespace

// One key, two keys, no key: each write builds the exact statement text, an insert of
// an existing row updates it, and a table without a key can only insert.
TEST_F(XXXBaseDAOTest, writesBuildTheExactStatementsForEveryKeyShape)
{
    // The four SQL fields hold the expected tails of logged lines; Loose has no key, so it only
    // has an insert statement.
    struct Case
    {
        const char *table;
        QStringList fields;
        QStringList keys;
        std::function<std::shared_ptr<QObject>()> make; // a model, its keys set
        QString changedField;
        const char *insertSql;
        const char *updateSql;
        const char *findSql;
        const char *deleteSql;
    };
    const Case cases[] = {
        {"Note",
         {"ID", "title", "score", "flag"},
         {"ID"},
         [] {
             auto n = std::make_shared<Note>();
             n->m_id = 0; // numbered on insert
             n->m_title = QStringLiteral("first");
             return n;
         },
         "title",
         "insert sql=INSERT INTO Note (ID,title,score,flag) VALUES ( ?,?,?,? )",
         "update sql=UPDATE Note SET title = ? , score = ? , flag = ?  WHERE ID = ?  ",
         "findByKey sql=SELECT * FROM  Note  WHERE ID = ?  ",
         "delete sql=DELETE FROM  Note WHERE ID = ?  "},
        {"Pair",
         {"a", "b", "val"},
         {"a", "b"},
         [] {
             auto p = std::make_shared<Pair>();
             p->m_a = 3;
             p->m_b = 4;
             p->m_val = QStringLiteral("first");
             return p;
         },
         "val",
         "insert sql=INSERT INTO Pair (a,b,val) VALUES ( ?,?,? )",
         "update sql=UPDATE Pair SET val = ?  WHERE a = ? AND b = ?  ",
         "findByKey sql=SELECT * FROM  Pair  WHERE a = ? AND b = ?  ",
         "delete sql=DELETE FROM  Pair WHERE a = ? AND b = ?  "},
        {"Loose",
         {"name", "value"},
         {},
         [] {
             auto l = std::make_shared<Loose>();
             l->m_name = QStringLiteral("n");
             l->m_value = QStringLiteral("first");
             return l;
         },
         "value",
         "insert sql=INSERT INTO Loose (name,value) VALUES ( ?,? )",
         nullptr,
         nullptr,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        TableDAO dao(QString::fromLatin1(c.table), c.fields, c.keys);
        ASSERT_TRUE(dao.isValid());
        const bool keyed = !c.keys.isEmpty();
        auto model = c.make();
        // The same holder is saved twice, so the second insert sees the key the first one wrote
        // back into the model.
        QVariant holder = holderOf(model.get());
        {
            LogCapture log;
            EXPECT_TRUE(dao.insert(holder));
            EXPECT_TRUE(loggedLineEndingWith(log, QString::fromLatin1(c.insertSql)));
        }
        // rowNumbers counts the table's rows.
        EXPECT_EQ(dao.rowNumbers(), 1);

        // Changes the field by its property name, so the second save carries a different value.
        Bastwick::setValueForKey(model.get(), c.changedField, QStringLiteral("second"));
        {
            LogCapture log;
            EXPECT_TRUE(dao.insert(holder)); // a second save of the same model
            // A keyed table first looks the row up by key, logs that it exists and then runs an
            // update, so the row count stays 1; Loose cannot look rows up and gains a second row.
            if (keyed) {
                EXPECT_TRUE(
                    log.contains(QStringLiteral("info:add %1 exsist!").arg(QString::fromLatin1(c.table))));
                EXPECT_TRUE(loggedLineEndingWith(log, QString::fromLatin1(c.updateSql)));
                EXPECT_TRUE(loggedLineEndingWith(log, QString::fromLatin1(c.findSql)));
            }
        }
        EXPECT_EQ(dao.rowNumbers(), keyed ? 1 : 2);

        if (keyed) {
            const XXXModelRef found = dao.findByKey(holder);
            ASSERT_FALSE(found.isNull());
            EXPECT_EQ(found.valueForKey(c.changedField), QVariant(QStringLiteral("second")));
            // Update and delete succeed only while the row exists; after the delete both return
            // false, since zero affected rows counts as failure.
            EXPECT_TRUE(dao.update(holder));
            LogCapture log;
            EXPECT_TRUE(dao.deleteObject(holder));
            EXPECT_TRUE(loggedLineEndingWith(log, QString::fromLatin1(c.deleteSql)));
            EXPECT_EQ(dao.rowNumbers(), 0);
            EXPECT_FALSE(dao.deleteObject(holder)); // gone
            EXPECT_FALSE(dao.update(holder));
        } else {
            LogCapture log;
            // Without a key no WHERE clause can be built, so update and delete are refused with a
            // log line, findByKey finds nothing and both rows stay.
            EXPECT_FALSE(dao.update(holder));
            EXPECT_FALSE(dao.deleteObject(holder));
            EXPECT_TRUE(log.contains(QStringLiteral("table no primary key field!")));
            EXPECT_TRUE(dao.findByKey(holder).isNull());
            EXPECT_EQ(dao.rowNumbers(), 2);
        }
    }
}

TEST_F(XXXBaseDAOTest, numberedKeysAreSixtyFourBitAndWrittenBack)
{
    NoteDAO dao;
    Note first;
    // With the table empty the drawn key is max(ID)+1 = 0+1 = 1, and it is written back into the
    // model.
    ASSERT_TRUE(dao.insert(holderOf(&first)));
    EXPECT_EQ(first.m_id, 1);
    ASSERT_TRUE(dao.sqlUpdate(QStringLiteral("INSERT INTO Note (ID, title) VALUES (?, ?)"),
                              QVariantList{qint64(5000000000), QStringLiteral("far")}));
    // 5000000000 does not fit in 32 bits; it is written directly to check that the maximum is read
    // as a 64-bit value.
    EXPECT_EQ(dao.findMaxKey(), QVariant::fromValue(qint64(5000000000)));
    Note next;
    ASSERT_TRUE(dao.insert(holderOf(&next)));
    // max+1 gives 5000000001, so the key is drawn from the current maximum, not from a counter of
    // rows or inserts.
    EXPECT_EQ(next.m_id, 5000000001);
    // The sum is 1+5000000000+5000000001 = 10000000002.
    EXPECT_EQ(dao.sumOf(QStringLiteral("ID")), 1 + 5000000000 + 5000000001);
    EXPECT_EQ(dao.rowNumbers(), 3);
    {
        LogCapture log;
        ASSERT_TRUE(dao.clearAll());
        EXPECT_TRUE(loggedLineEndingWith(log, QStringLiteral("clearAll sql=DELETE FROM  Note ")));
        // On an empty table the maximum key is 0, not a null value, so the next insert starts
        // again at 1.
        EXPECT_EQ(dao.findMaxKey(), QVariant::fromValue(qint64(0)));
        EXPECT_TRUE(loggedLineEndingWith(log, QStringLiteral("findMaxKey sql=SELECT max(ID) FROM  Note  ")));
    }
    EXPECT_EQ(dao.sumOf(QStringLiteral("ID")), 0);
}

// Inserts from many threads at once never draw the same key.
TEST_F(XXXBaseDAOTest, concurrentInsertsDrawDistinctKeys)
{
    // 6 threads of 15 inserts give 90 rows; with keys drawn as max+1 from 1, a max of 90 over 90
    // rows means keys 1 to 90 with no repeats.
    constexpr int kThreads = 6;
    constexpr int kEach = 15;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Each thread builds its own NoteDAO over the shared queue.
            NoteDAO dao;
            for (int i = 0; i < kEach; ++i) {
                Note note;
                // A primary-key clash would make insert fail; a key still 0 after success would
                // mean it was not written back.
                if (!dao.insert(holderOf(&note)) || note.m_id == 0)
                    ++failures;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    NoteDAO dao;
    EXPECT_EQ(dao.rowNumbers(), kThreads * kEach);
    EXPECT_EQ(dao.findMaxKey().toLongLong(), kThreads * kEach);
}

// Two instances of the application share one file, each through its own connection.
// While the other instance is writing a row (its transaction holds the file's write
// lock), an insert waits for the lock before it draws its key, so both rows are kept
// with keys of their own.
TEST_F(XXXBaseDAOTest, anInsertWhileAnotherConnectionWritesDrawsTheNextKeyAfterIt)
{
    XXXDBManager *manager = XXXDBManager::sharedXXXDBManager();
    const XXXRWDatabaseQueuePtr ours = manager->queue();
    NoteDAO dao; // on the manager's connection
    // A second queue on the same file, standing in for another application instance with its own
    // connection.
    const XXXRWDatabaseQueuePtr other = XXXRWDatabaseQueue::databaseQueueWithPath(
        tmp.path(QStringLiteral("docs/app.sqlite")), XXXRWDatabaseQueue::kDefaultOpenFlags,
        XXXDBManager::kBusyTimeout);
    ASSERT_TRUE(other);

    // Our connection says when it finds the file locked, and keeps trying.
    std::atomic<bool> waited{false};
    ours->inDatabase([&](XXXRWDatabase *db) {
        // Installing a busy handler replaces the connection's busy timeout. This one flags that
        // the lock was met and retries every 200 µs for up to 100000 tries, roughly 20 seconds.
        sqlite3_busy_handler(
            db->sqliteHandle(),
            [](void *flag, int tries) {
                static_cast<std::atomic<bool> *>(flag)->store(true);
                QThread::usleep(200);
                return tries < 100000 ? 1 : 0;
            },
            &waited);
    });
    // The other instance is in the middle of adding its row 1.
    std::latch written(1), release(1);
    std::thread otherInstance([&] {
        other->inDatabase([&](XXXRWDatabase *db) {
            // An immediate transaction takes the write lock at BEGIN, so our insert must wait for
            // it.
            EXPECT_TRUE(db->beginImmediateTransaction());
            EXPECT_TRUE(
                db->executeUpdate(QStringLiteral("INSERT INTO Note (ID, title) VALUES (1, 'other')")));
            written.count_down();
            release.wait();
            EXPECT_TRUE(db->commit());
        });
    });
    // Our insert starts only after the other row exists but is not yet committed.
    written.wait();

    Note note;
    std::atomic<bool> inserted{false}, done{false};
    std::thread ourInstance([&] {
        inserted = dao.insert(holderOf(&note));
        done = true;
    });
    // Commit is released only once our insert has actually hit the lock, so the test really covers
    // the waiting case.
    ASSERT_TRUE(waitFor([&] { return waited.load(); })) << "the insert never met the other's lock";
    release.count_down(); // the other instance commits its row
    otherInstance.join();
    ourInstance.join();

    EXPECT_TRUE(inserted.load()) << qPrintable(dao.lastError().description);
    // The key is drawn after the other commit, so max+1 = 1+1 = 2; a key drawn before the lock
    // would have been 1 and clashed with the other row.
    EXPECT_EQ(note.m_id, 2);
    EXPECT_EQ(dao.rowNumbers(), 2);
    other->close();
}

// An insert that the file refuses leaves the model as it was, and no transaction behind.
TEST_F(XXXBaseDAOTest, aRefusedInsertKeepsNoKeyAndLeavesNoTransactionOpen)
{
    XXXDBManager::sharedXXXDBManager()->queue()->inDatabase([](XXXRWDatabase *db) {
        // RAISE(ABORT) makes SQLite refuse just the rows titled no, with refused as the error
        // message.
        ASSERT_TRUE(db->executeUpdate(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON Note WHEN NEW.title = 'no' BEGIN SELECT RAISE(ABORT, "
            "'refused'); END")));
    });
    NoteDAO dao;
    Note refused;
    refused.m_title = QStringLiteral("no");
    EXPECT_FALSE(dao.insert(holderOf(&refused)));
    // On failure the key stays 0 instead of the drawn 1.
    EXPECT_EQ(refused.m_id, 0);
    EXPECT_EQ(dao.lastError().description, QStringLiteral("refused"));
    XXXDBManager::sharedXXXDBManager()->queue()->inDatabase(
        [](XXXRWDatabase *db) { EXPECT_FALSE(db->inTransaction()); });
    Note kept;
    ASSERT_TRUE(dao.insert(holderOf(&kept)));
    // The refused row used up no key: the empty table gives 0+1 = 1.
    EXPECT_EQ(kept.m_id, 1);
}

TEST_F(XXXBaseDAOTest, findsPagesAndCounts)
{
    NoteDAO dao;
    // On an empty table every find returns an empty list and there are zero pages.
    EXPECT_TRUE(dao.findAll().isEmpty());
    EXPECT_TRUE(dao.findByPage(0, 10).isEmpty());
    EXPECT_TRUE(dao.sqlQuery(QStringLiteral("SELECT * FROM Note")).isEmpty());
    EXPECT_TRUE(dao.findByAttributes({{QStringLiteral("title"), QStringLiteral("x")}}).isEmpty());
    EXPECT_EQ(dao.pageNumberWithSize(10), 0);

    QVariantList notes;
    std::vector<std::unique_ptr<Note>> keep;
    for (int i = 1; i <= 25; ++i) {
        keep.push_back(std::make_unique<Note>());
        // Row 3's title holds a quote, used below to show binding; scores run 0.5, 1.0, 1.5 and so
        // on, and flag is 1 on odd rows.
        keep.back()->m_title = (i == 3) ? QStringLiteral("it's 3") : QStringLiteral("n%1").arg(i);
        keep.back()->m_score = i / 2.0;
        keep.back()->m_flag = i % 2;
        notes << holderOf(keep.back().get());
    }
    // The list insert takes the holders; keep owns the models meanwhile.
    ASSERT_TRUE(dao.insert(notes));

    struct Page
    {
        qint64 size;
        qint64 pages;
    };
    // Pages are the rounded-up division of 25 rows: 10 gives 3, 25 gives 1, 30 gives 1 and 1 gives
    // 25.
    for (const Page p : {Page{10, 3}, Page{25, 1}, Page{30, 1}, Page{1, 25}}) {
        EXPECT_EQ(dao.pageNumberWithSize(p.size), p.pages) << p.size;
        EXPECT_EQ(dao.count(), 25);
    }
    {
        LogCapture log;
        // A page size of 0 is refused with a log line, not divided by.
        EXPECT_EQ(dao.pageNumberWithSize(0), 0);
        EXPECT_TRUE(log.contains(QStringLiteral("pageSize>0")));
    }
    {
        LogCapture log;
        // Page index 2 of size 10 gives OFFSET 20, so IDs 21 to 25, five rows.
        const auto page = dao.findByPage(2, 10);
        ASSERT_EQ(page.size(), 5);
        EXPECT_EQ(page.first().as<Note>()->m_id, 21);
        EXPECT_TRUE(loggedLineEndingWith(
            log, QStringLiteral("findByPage sql=SELECT * FROM  Note  LIMIT 10 OFFSET 20  pageindex=2")));
    }
    LogCapture findAllLog;
    const auto all = dao.findAll();
    ASSERT_EQ(all.size(), 25);
    EXPECT_TRUE(loggedLineEndingWith(findAllLog, QStringLiteral("findAll sql=SELECT * FROM  Note  ")));
    // The fifth row is ID 5: title n5, score 5/2.0 = 2.5 and flag 5%2 = 1.
    const auto fifth = all.at(4).as<Note>();
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->m_title, QStringLiteral("n5"));
    EXPECT_EQ(fifth->m_score, 2.5);
    EXPECT_TRUE(fifth->m_flag);

    // Values with quotes are bound, never pasted into the statement.
    const auto quoted = dao.findByAttributes({{QStringLiteral("title"), QStringLiteral("it's 3")}});
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_EQ(quoted.first().as<Note>()->m_id, 3);
    // Attributes are joined with AND; only row 1 has flag 1 and score 0.5.
    const auto two = dao.findByAttributes({{QStringLiteral("flag"), true}, {QStringLiteral("score"), 0.5}});
    ASSERT_EQ(two.size(), 1);
    EXPECT_EQ(two.first().as<Note>()->m_id, 1);
    {
        LogCapture log;
        // An empty attribute map is refused with a log line instead of matching every row.
        EXPECT_TRUE(dao.findByAttributes({}).isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("findByAttributes :  attribute parameter is null  !")));
    }
    // SQL text with a stray quote: a logged error and no rows, nothing else.
    {
        LogCapture log;
        // The quote inside '%it's%' ends the literal early, so preparing fails with SQLite's
        // generic error code 1.
        EXPECT_TRUE(dao.sqlQuery(QStringLiteral("select * from Note where title like '%it's%'")).isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("DB Error: 1")));
    }
    // Bound through ?, the same pattern matches row 3's title.
    EXPECT_EQ(dao.sqlQuery(QStringLiteral("select * from Note where title like ?"),
                           QVariantList{QStringLiteral("%it's%")})
                  .size(),
              1);
    // Named parameters come from a map: IDs 21 to 25 match :min = 20.
    EXPECT_EQ(
        dao.sqlQuery(QStringLiteral("select * from Note where ID > :min"), QVariantMap{{"min", 20}}).size(),
        5);
    // Deleting IDs above 20 leaves 20 of the 25 rows.
    EXPECT_TRUE(dao.sqlUpdate(QStringLiteral("DELETE FROM Note WHERE ID > :min"), QVariantMap{{"min", 20}}));
    EXPECT_EQ(dao.rowNumbers(), 20);
}

TEST_F(XXXBaseDAOTest, rowsBecomeModelsByKeyValue)
{
    NoteDAO dao;
    // A NULL column leaves the property as the model made it.
    ASSERT_TRUE(dao.sqlUpdate(QStringLiteral("INSERT INTO Note (ID, title, score) VALUES (3, NULL, NULL)")));
    const auto found = dao.findByKey(qint64(3)).as<Note>();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->m_id, 3);
    EXPECT_EQ(found->m_title, QStringLiteral("untitled"));
    EXPECT_EQ(found->m_score, 0.0);
    EXPECT_TRUE(dao.findByKey(qint64(4)).isNull());
    // A map naming the key column finds the same row as the bare value.
    EXPECT_TRUE(dao.findByKey(QVariantMap{{"ID", 3}}).as<Note>());
    // Absent and null key values are ignored by the scalar key property: no row, no crash.
    EXPECT_TRUE(dao.findByKey(QVariantMap{}).isNull());
    EXPECT_TRUE(dao.findByKey(QVariantMap{{"ID", QVariant()}}).isNull());
    // The null marker from the key-value layer is treated like an absent key: nothing is deleted
    // and the row remains.
    EXPECT_FALSE(dao.deleteObject(QVariantMap{{"ID", Bastwick::nullValue()}}));
    EXPECT_EQ(dao.rowNumbers(), 1);

    // Two keys: a bare value stands for every key column; a map or list names them.
    TableDAO pairs(QStringLiteral("Pair"), {"a", "b", "val"}, {"a", "b"});
    ASSERT_TRUE(pairs.sqlUpdate(
        QStringLiteral("INSERT INTO Pair VALUES (4, 4, 'same'), (4, 5, 'diff'), (6, 7, 'x')")));
    // A bare value 4 is used for both key columns, so it matches (4,4) and not (4,5).
    EXPECT_EQ(pairs.findByKey(4).valueForKey(QStringLiteral("val")), QVariant(QStringLiteral("same")));
    EXPECT_TRUE(pairs.deleteOne(4));
    // A map names each key column, and a list gives the key values in key order, here a=6 and b=7.
    EXPECT_TRUE(pairs.deleteObject(QVariantMap{{"a", 4}, {"b", 5}}));
    EXPECT_TRUE(pairs.deleteObject(QVariantList{6, 7}));
    EXPECT_EQ(pairs.rowNumbers(), 0);

    // Every column a key: the update sets the keys to their own values.
    TableDAO tags(QStringLiteral("Tag"), {"label"}, {"label"});
    Tag tag;
    tag.m_label = QStringLiteral("x");
    ASSERT_TRUE(tags.insert(holderOf(&tag)));
    LogCapture log;
    // With no other columns, the SET list falls back to the key itself.
    EXPECT_TRUE(tags.update(holderOf(&tag)));
    EXPECT_TRUE(
        loggedLineEndingWith(log, QStringLiteral("update sql=UPDATE Tag SET label = ?  WHERE label = ?  ")));
}

// Gadget models, and an array insert that keeps the elements that succeeded.
TEST_F(XXXBaseDAOTest, gadgetModelsAndPartialArrays)
{
    TableDAO dao(QStringLiteral("GadgetRow"), {"ID", "text"}, {"ID"});
    GadgetRow a{10, QStringLiteral("a")};
    GadgetRow broken{11, QString()}; // NOT NULL column
    GadgetRow c{12, QStringLiteral("c")};
    // broken breaks the NOT NULL column, so the list insert reports failure, yet a and c are still
    // stored.
    EXPECT_FALSE(dao.insert(
        QVariantList{QVariant::fromValue(a), QVariant::fromValue(broken), QVariant::fromValue(c)}));
    // An empty list is a success that writes nothing.
    EXPECT_TRUE(dao.insert(QVariantList{}));
    const auto rows = dao.findAll();
    ASSERT_EQ(rows.size(), 2);
    // Rows of a gadget table come back as gadget values, not QObjects.
    EXPECT_FALSE(rows.first().isObject());
    EXPECT_EQ(rows.first().gadgetValue<GadgetRow>().text, QStringLiteral("a"));
    EXPECT_EQ(rows.last().gadgetValue<GadgetRow>().id, 12);
    EXPECT_TRUE(dao.deleteObject(QVariant::fromValue(c)));
    EXPECT_EQ(dao.rowNumbers(), 1);
}

// A gadget, a map and the elements of a list take the key an insert draws for them, so
// saving them again updates their row instead of adding another.
TEST_F(XXXBaseDAOTest, valueModelsSavedTwiceStayOneRow)
{
    TableDAO dao(QStringLiteral("GadgetRow"), {"ID", "text"}, {"ID"});
    // Key 0 means draw one; these are kept as QVariant variables so the drawn key can be written
    // back into them.
    QVariant gadget = QVariant::fromValue(GadgetRow{0, QStringLiteral("gadget")});
    QVariant map = QVariantMap{{QStringLiteral("ID"), 0}, {QStringLiteral("text"), QStringLiteral("map")}};
    QVariant list = QVariantList{QVariant::fromValue(GadgetRow{0, QStringLiteral("listed")})};
    ASSERT_TRUE(dao.insert(gadget));
    ASSERT_TRUE(dao.insert(map));
    ASSERT_TRUE(dao.insert(list));
    // Drawn in order, the keys are 1, 2 and 3.
    EXPECT_EQ(gadget.value<GadgetRow>().id, 1);
    EXPECT_EQ(map.toMap().value(QStringLiteral("ID")).toLongLong(), 2);
    EXPECT_EQ(list.toList().constFirst().value<GadgetRow>().id, 3);

    // Changed and saved again: the same three rows, changed.
    Bastwick::setValueForKey(gadget, QStringLiteral("text"), QStringLiteral("gadget again"));
    Bastwick::setValueForKey(map, QStringLiteral("text"), QStringLiteral("map again"));
    // toList returns a copy, so the element is changed in the copy and the list is put back before
    // saving again.
    QVariantList elements = list.toList();
    Bastwick::setValueForKey(elements[0], QStringLiteral("text"), QStringLiteral("listed again"));
    list = elements;
    EXPECT_TRUE(dao.insert(gadget));
    EXPECT_TRUE(dao.insert(map));
    EXPECT_TRUE(dao.insert(list));
    QStringList rows;
    // Each value model's second insert found its row by the written-back key and updated it.
    for (const XXXModelRef &row : dao.findAll())
        rows.append(QString::number(row.gadgetValue<GadgetRow>().id) + QLatin1Char(':') +
                    row.gadgetValue<GadgetRow>().text);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1:gadget again"), QStringLiteral("2:map again"),
                                 QStringLiteral("3:listed again")}));
}

// SQLite would store a NaN as NULL: a write carrying one is refused, naming the column,
// and the table keeps what it had.
TEST_F(XXXBaseDAOTest, aNaNValueIsRefusedNamingTheColumn)
{
    NoteDAO dao;
    Note note;
    note.m_title = QStringLiteral("kept");
    note.m_score = 2.5;
    ASSERT_TRUE(dao.insert(holderOf(&note)));

    struct Case
    {
        const char *what;
        std::function<bool(Note &)> write;
    };
    const Case cases[] = {
        {"insert of a new row", [&](Note &n) { return dao.insert(holderOf(&n)); }},
        {"update", [&](Note &n) { return dao.update(holderOf(&n)); }},
        {"insert of a stored row", [&](Note &n) { return dao.insert(holderOf(&n)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Note bad;
        // Only the first case uses key 0; the other two target the stored row, so insert of a
        // stored row goes through the update path.
        bad.m_id = QByteArray(c.what) == "insert of a new row" ? 0 : note.m_id;
        bad.m_title = QStringLiteral("bad");
        // NaN is refused before writing, since SQLite would store it as NULL.
        bad.m_score = std::numeric_limits<double>::quiet_NaN();
        LogCapture log;
        EXPECT_FALSE(c.write(bad));
        EXPECT_TRUE(log.contains(QStringLiteral("the value of column score of table Note is NaN")))
            << log.lines().join(u'\n').toStdString();
    }
    // All three refused writes left the single row and its 2.5 score untouched.
    ASSERT_EQ(dao.rowNumbers(), 1);
    const auto stored = dao.findByKey(note.m_id).as<Note>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->m_title, QStringLiteral("kept"));
    EXPECT_EQ(stored->m_score, 2.5);
}

// Each failed row write keeps its own reason, and the next write that succeeds clears it.
TEST_F(XXXBaseDAOTest, aFailedWriteKeepsItsReason)
{
    NoteDAO dao;
    Note stored;
    ASSERT_TRUE(dao.insert(holderOf(&stored)));
    ASSERT_TRUE(dao.sqlUpdate(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Note WHEN "
                                             "NEW.title = 'refused' BEGIN SELECT RAISE(ABORT, 'not this "
                                             "title'); END")));
    Note missing;
    // An ID 100 above the stored one, so no such row exists.
    missing.m_id = stored.m_id + 100;
    Note nan;
    nan.m_score = std::numeric_limits<double>::quiet_NaN();
    Note refused;
    // Same key as stored, so the update reaches the row and the trigger.
    refused.m_id = stored.m_id;
    refused.m_title = QStringLiteral("refused");

    struct Case
    {
        const char *what;
        std::function<bool()> write;
        QString reason;
    };
    const Case cases[] = {
        {"update of a missing row", [&] { return dao.update(holderOf(&missing)); },
         QStringLiteral("no such row in Note")},
        {"delete of a missing row", [&] { return dao.deleteObject(holderOf(&missing)); },
         QStringLiteral("no such row in Note")},
        {"a NaN value", [&] { return dao.insert(holderOf(&nan)); },
         QStringLiteral("the value of column score of table Note is NaN, which cannot be stored")},
        {"a write SQLite refuses", [&] { return dao.update(holderOf(&refused)); },
         QStringLiteral("not this title")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.write());
        EXPECT_EQ(dao.lastError().description.toStdString(), c.reason.toStdString());
        // A successful update of stored resets lastError to an empty Error before the next case
        // runs.
        EXPECT_TRUE(dao.update(holderOf(&stored)));
        EXPECT_EQ(dao.lastError(), Bastwick::Error());
    }

    XXXDBManager *manager = XXXDBManager::sharedXXXDBManager();
    // With the database closed and the queue dropped, a write fails with its own reason instead of
    // crashing.
    manager->closeDataBase();
    manager->setQueue(nullptr);
    EXPECT_FALSE(dao.update(holderOf(&stored)));
    EXPECT_EQ(dao.lastError().description.toStdString(), "the local database is not open");
}

TEST_F(XXXBaseDAOTest, withoutAnOpenDatabaseEverythingAnswersNothing)
{
    XXXDBManager *manager = XXXDBManager::sharedXXXDBManager();
    XXXRWDatabaseQueuePtr queue = manager->queue();
    // The DAO is built while no queue is set, and restoring the queue afterwards does not make it
    // valid.
    manager->setQueue(nullptr);
    NoteDAO dao;
    manager->setQueue(queue);
    EXPECT_FALSE(dao.isValid());
    Note note;
    EXPECT_FALSE(dao.insert(holderOf(&note)));
    EXPECT_TRUE(dao.findAll().isEmpty());
    EXPECT_EQ(dao.rowNumbers(), 0);

    // A table object outliving the queue it was made with answers nothing, safely.
    NoteDAO stale;
    ASSERT_TRUE(stale.isValid());
    manager->closeDataBase();
    manager->setQueue(nullptr);
    queue.reset();
    EXPECT_FALSE(stale.insert(holderOf(&note)));
    EXPECT_EQ(stale.rowNumbers(), 0);
}

TEST_F(XXXBaseDAOTest, businessObjectsFindTheirTablesByName)
{
    // sharedInstance returns the same object for the same class on every call, and a separate
    // object for each class.
    NoteBO *bo = XXXBO::sharedInstance<NoteBO>();
    ASSERT_TRUE(bo);
    EXPECT_EQ(XXXBO::sharedInstance<NoteBO>(), bo);
    XXXBO *base = XXXBO::sharedInstance<XXXBO>();
    ASSERT_TRUE(base);
    EXPECT_NE(static_cast<XXXBO *>(bo), base); // one instance per class
    EXPECT_FALSE(qobject_cast<NoteBO *>(base));

    EXPECT_EQ(bo->daoClassName(), QStringLiteral("NoteDAO"));
    EXPECT_EQ(bo->modelClassName(), QStringLiteral("Note"));
    BOOKBO book;
    // Every BO in the class name is rewritten, not just a trailing one: BOOKBO gives DAOOKDAO for
    // the DAO and OK for the model.
    EXPECT_EQ(book.daoClassName(), QStringLiteral("DAOOKDAO"));
    EXPECT_EQ(book.modelClassName(), QStringLiteral("OK"));
    // No DAO class of that name exists, so dao is null and save fails.
    EXPECT_EQ(book.dao(), nullptr);
    EXPECT_FALSE(book.save(QVariantMap{{"ID", 1}}));

    ASSERT_TRUE(qobject_cast<NoteDAO *>(bo->dao()));
    // ID 0 inserts a new row with key 1, and the unknown key is ignored; the next save with ID 1
    // updates that row.
    EXPECT_TRUE(bo->save(QVariantMap{{"ID", 0}, {"title", "from a map"}, {"unknown", 1}}));
    EXPECT_TRUE(bo->save(QVariantMap{{"ID", 1}, {"title", "changed"}}));
    const auto all = bo->all();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().as<Note>()->m_title, QStringLiteral("changed"));
    EXPECT_TRUE(bo->deleteObject(QVariantMap{{"ID", 1}}));
    EXPECT_TRUE(bo->allDefines().isEmpty());

    // By the naming rule the base business object gets the neutral XXXDAO, until another
    // class is configured.
    ASSERT_TRUE(base->dao());
    EXPECT_STREQ(base->dao()->metaObject()->className(), "XXXDAO");
    EXPECT_TRUE(base->all().isEmpty());
    base->configDAOClass(QStringLiteral("NoteDAO"));
    ASSERT_TRUE(qobject_cast<NoteDAO *>(base->dao()));
    // The temporary Note lives until the end of the full expression, so the pointer is valid for
    // the whole save.
    EXPECT_TRUE(base->save(holderOf(std::make_unique<Note>().get())));
    // The base instance now writes to the same Note table that bo reads.
    EXPECT_EQ(bo->all().size(), 1);
    // The base instance is shared across tests, so the DAO configured here is cleared.
    base->setDao(nullptr);
}

namespace {
class Described : public DataModel
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(QString note MEMBER m_note)
    Q_PROPERTY(int count MEMBER m_count)
public:
    QString m_name = QStringLiteral("x");
    // The empty string is expected to be left out of both the dictionary and the description.
    QString m_note; // absent
    int m_count = 2;
};
} // namespace

TEST(ModelBases, describeOwnPropertiesAndBuildNothingFromDictionaries)
{
    Described model;
    // Only properties with a value appear: name and count, not the empty note.
    EXPECT_EQ(model.objectAsDictionary(), (QVariantMap{{"name", "x"}, {"count", 2}}));
    EXPECT_TRUE(model.description().contains(QStringLiteral("name = x")));
    EXPECT_FALSE(model.description().contains(QStringLiteral("note")));
    // Neither a DataModel subclass nor a plain XXXDataModel builds itself from a dictionary, and
    // both have no JSON key-path mapping.
    EXPECT_FALSE(model.initWithDictionary({{"name", "y"}}));
    EXPECT_FALSE(model.jsonKeyPathsByProperty().isValid());
    XXXDataModel plain;
    EXPECT_FALSE(plain.initWithDictionary({{"name", "y"}}));
    EXPECT_FALSE(plain.jsonKeyPathsByProperty().isValid());
}

#include "XXXBaseDAOTest.moc"
