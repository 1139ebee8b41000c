// The database queue and the connection pool: serialised work from several threads,
// re-entrance, reopening, and transactions whose begin or commit fails.

#include <corbelan/sqlite/XXXRWDatabasePool.h>
#include <corbelan/sqlite/XXXRWDatabaseQueue.h>
#include <corbelan/sqlite/XXXRWResultSet.h>

#include <bastwick/platform/Exception.h>

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

using TestSupport::LogCapture;
using TestSupport::TempDir;

namespace {

// A parent and a child whose reference is checked only at commit: inserting an orphan
// child makes the commit fail.
void makeDeferredForeignKey(XXXRWDatabase *db)
{
    // SQLite turns foreign key checks on per connection and leaves them off by default. Callers
    // must therefore make every later insert on this same connection, or the deferred check never
    // fires.
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("PRAGMA foreign_keys = ON")));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)")));
    // DEFERRABLE INITIALLY DEFERRED delays the reference check until COMMIT. An insert naming a
    // missing parent succeeds, and only the commit fails.
    ASSERT_TRUE(db->executeUpdate(QStringLiteral(
        "CREATE TABLE child (pid INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)")));
}

int count(XXXRWDatabase *db, const char *table)
{
    // The table name is spliced into the SQL text because SQLite cannot bind a table name as a
    // parameter. Callers pass only the fixed literals "child", "parent" and "t".
    return db->intForQuery(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table)));
}

} // namespace

TEST(XXXRWDatabaseQueue, creationOpensOrAnswersNull)
{
    TempDir tmp;
    {
        LogCapture log;
        // A path inside a directory that does not exist gives nullptr rather than a queue, and the
        // reason goes to the log.
        EXPECT_EQ(XXXRWDatabaseQueue::databaseQueueWithPath(tmp.path(QStringLiteral("no/such/dir.sqlite"))),
                  nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("Could not create database queue for path")));
    }
    // Called with no path, the queue still opens a usable connection. The 6*7 query below shows it
    // answers.
    auto memory = XXXRWDatabaseQueue::databaseQueueWithPath();
    ASSERT_TRUE(memory);
    // The label is "XXXRWdb." followed by the description, which starts with the class name and a
    // hex address. Two queues therefore get different labels.
    EXPECT_TRUE(memory->label().startsWith(QStringLiteral("XXXRWdb.<XXXRWDatabaseQueue: 0x")));
    EXPECT_EQ(memory->label(), QStringLiteral("XXXRWdb.") + memory->description());
    int answer = 0;
    // inDatabase returns true once the block has been accepted and run. The block hands its result
    // out through the captured reference, so answer becomes 42.
    EXPECT_TRUE(memory->inDatabase(
        [&](XXXRWDatabase *db) { answer = db->intForQuery(QStringLiteral("SELECT 6*7")); }));
    EXPECT_EQ(answer, 42);
}

namespace {

// A connection class of its own, as a queue subclass may choose one.
class TracingDatabase : public XXXRWDatabase
{
public:
    using XXXRWDatabase::XXXRWDatabase;
};

class TracingQueue : public XXXRWDatabaseQueue
{
public:
    // The base constructor takes a factory that is called with the path to make the connection.
    // kDefaultOpenFlags keeps the same open flags the static creator uses.
    explicit TracingQueue(const QString &path)
        : XXXRWDatabaseQueue(path, kDefaultOpenFlags,
                             [](const QString &p) { return std::make_shared<TracingDatabase>(p); })
    {
    }
};

} // namespace

TEST(XXXRWDatabaseQueue, aSubclassChoosesItsConnectionClass)
{
    TempDir tmp;
    TracingQueue queue(tmp.path(QStringLiteral("traced.sqlite")));
    ASSERT_TRUE(queue.isOpen());
    bool traced = false;
    queue.inDatabase([&](XXXRWDatabase *db) {
        // dynamic_cast yields nullptr unless the factory made a TracingDatabase, so traced records
        // which factory built the first connection.
        traced = dynamic_cast<TracingDatabase *>(db) != nullptr;
        EXPECT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE t (n)")));
    });
    EXPECT_TRUE(traced);
    // After close the file is reopened as a plain connection, with the same contents.
    queue.close();
    queue.inDatabase([&](XXXRWDatabase *db) {
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(dynamic_cast<TracingDatabase *>(db), nullptr);
        // SQLite table names ignore case, so "T" finds the table t created before the close. This
        // shows the reopened connection sees the same file contents.
        EXPECT_TRUE(db->tableExists(QStringLiteral("T")));
    });
    // The plain class factory makes plain connections.
    EXPECT_EQ(dynamic_cast<TracingDatabase *>(XXXRWDatabaseQueue::databaseClass()(QString()).get()), nullptr);
}

// Read-modify-write from many threads at once: only a serialised queue keeps every increment.
TEST(XXXRWDatabaseQueue, serialisesWorkFromManyThreads)
{
    TempDir tmp;
    auto queue = XXXRWDatabaseQueue::databaseQueueWithPath(tmp.path(QStringLiteral("q.sqlite")));
    ASSERT_TRUE(queue);
    queue->inDatabase([](XXXRWDatabase *db) {
        // Caching is switched on inside a block because the connection is reachable only there.
        // The two statements each thread repeats 50 times can then be reused.
        db->setShouldCacheStatements(true);
        db->executeUpdate(QStringLiteral("CREATE TABLE counter (n INTEGER)"));
        db->executeUpdate(QStringLiteral("INSERT INTO counter VALUES (0)"));
    });
    constexpr int kThreads = 8;
    constexpr int kRounds = 50;
    // The latch waits for 8 arrivals. Each thread blocks in arrive_and_wait until all 8 are
    // running, so their calls really overlap.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                queue->inDatabase([](XXXRWDatabase *db) {
                    // The read and the write are separate statements. If two blocks interleaved,
                    // both could read the same n and one increment would be lost. A total of 8 ×
                    // 50 = 400 shows that no two blocks overlapped.
                    const qint64 n = db->longForQuery(QStringLiteral("SELECT n FROM counter"));
                    db->executeUpdate(QStringLiteral("UPDATE counter SET n = ?"), {n + 1});
                });
            }
        });
    }
    // Every thread is joined before total is read, so all 400 rounds have finished.
    for (auto &thread : threads)
        thread.join();
    qint64 total = 0;
    queue->inDatabase(
        [&](XXXRWDatabase *db) { total = db->longForQuery(QStringLiteral("SELECT n FROM counter")); });
    EXPECT_EQ(total, kThreads * kRounds);
}

TEST(XXXRWDatabaseQueue, reentrantCallsAreRefusedWithoutDeadlock)
{
    auto first = XXXRWDatabaseQueue::databaseQueueWithPath();
    auto second = XXXRWDatabaseQueue::databaseQueueWithPath();
    ASSERT_TRUE(first && second);
    bool innerRan = false;
    bool secondRan = false;
    bool cycleRan = false;
    // These start true so that a false after the run proves inDatabase returned false. A true that
    // was simply never overwritten cannot pass.
    bool innerAccepted = true;
    bool cycleAccepted = true;
    LogCapture log;
    EXPECT_TRUE(first->inDatabase([&](XXXRWDatabase *) {
        // A call back into the queue from inside its own block returns false at once without
        // running the block. It does not wait on the queue the thread already holds.
        innerAccepted = first->inDatabase([&](XXXRWDatabase *) { innerRan = true; });
        // Another queue may be called from here, but not back into this one.
        second->inDatabase([&](XXXRWDatabase *) {
            secondRan = true;
            // The cycle first, then second, then first is refused as well. The check still sees
            // the thread inside first even though it now runs second's block.
            cycleAccepted = first->inDatabase([&](XXXRWDatabase *) { cycleRan = true; });
        });
        // A reentrant inTransaction is refused the same way and returns false without running its
        // block.
        EXPECT_FALSE(first->inTransaction([](XXXRWDatabase *, bool *) {}));
    }));
    EXPECT_FALSE(innerAccepted);
    EXPECT_FALSE(innerRan);
    EXPECT_TRUE(secondRan);
    EXPECT_FALSE(cycleAccepted);
    EXPECT_FALSE(cycleRan);
    // The three refused calls above (the inner call, the cycle and the inTransaction) give at
    // least three log lines.
    EXPECT_GE(log.count(QStringLiteral("inDatabase: was called reentrantly on the same queue")), 3);
    // The queue still works afterwards.
    EXPECT_TRUE(first->inDatabase([](XXXRWDatabase *db) { EXPECT_TRUE(db->goodConnection()); }));
}

TEST(XXXRWDatabaseQueue, closeReopensAndOpenResultSetsAreReported)
{
    TempDir tmp;
    const QString path = tmp.path(QStringLiteral("reopen.sqlite"));
    auto queue = XXXRWDatabaseQueue::databaseQueueWithPath(path);
    ASSERT_TRUE(queue);
    queue->inDatabase([&](XXXRWDatabase *db) {
        db->executeUpdate(QStringLiteral("CREATE TABLE r (n)"));
        db->executeUpdate(QStringLiteral("INSERT INTO r VALUES (5)"));
    });
    // close drops the connection. The next inDatabase reopens the same path, so the row holding 5
    // is still there.
    queue->close();
    queue->close(); // twice is harmless
    {
        LogCapture log;
        XXXRWResultSetPtr leftOpen;
        queue->inDatabase([&](XXXRWDatabase *db) {
            ASSERT_NE(db, nullptr);
            EXPECT_EQ(db->intForQuery(QStringLiteral("SELECT n FROM r")), 5);
            // leftOpen keeps a result set alive after the block returns. The queue then logs a
            // warning that names the open query, as the two checks below expect.
            leftOpen = db->executeQuery(QStringLiteral("SELECT n FROM r"));
        });
        EXPECT_TRUE(log.contains(QStringLiteral("there is at least one open result set around")));
        EXPECT_TRUE(log.contains(QStringLiteral("query: 'SELECT n FROM r'")));
        // The result set is closed inside a block so that the close runs on the queue with its
        // connection.
        queue->inDatabase([&](XXXRWDatabase *) { leftOpen->close(); });
    }

    // A file that cannot be reopened hands the block null.
    queue->close();
    // Removing both the file and its directory means the reopen cannot create a fresh file at that
    // path.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(tmp.path()).rmdir(tmp.path()));
    LogCapture log;
    bool sawNull = false;
    // The queue still calls the block, passing nullptr, so blocks must check db before use.
    queue->inDatabase([&](XXXRWDatabase *db) { sawNull = db == nullptr; });
    EXPECT_TRUE(sawNull);
    EXPECT_TRUE(log.contains(QStringLiteral("XXXRWDatabaseQueue could not reopen database for path")));
}

TEST(XXXRWDatabaseQueue, transactionsCheckBeginAndCommit)
{
    auto queue = XXXRWDatabaseQueue::databaseQueueWithPath();
    ASSERT_TRUE(queue);
    queue->inDatabase([](XXXRWDatabase *db) {
        makeDeferredForeignKey(db);
        db->executeUpdate(QStringLiteral("INSERT INTO parent VALUES (1)"));
    });

    // deferred is passed as the first argument of beginTransaction, childParent is the parent id
    // the new child names, and rollback is what the block asks for. ok is the expected result, and
    // childrenAfter is the running total of child rows.
    struct Case
    {
        const char *name;
        bool deferred;
        int childParent;
        bool rollback;
        bool ok;
        int childrenAfter;
        const char *endingStatement = nullptr; // run by the block after its insert
    };
    // The totals accumulate across cases. The commit adds 1, and the deferred commit adds another
    // for 2. The rollback keeps 2. The orphan naming parent 99 is undone when the commit fails, so
    // the total stays 2. A block that runs ROLLBACK itself also keeps 2 and makes the call return
    // false.
    const Case cases[] = {
        {"commit", false, 1, false, true, 1},
        {"deferred commit", true, 1, false, true, 2},
        {"rollback asked", false, 1, true, true, 2},
        {"commit fails: rolled back", false, 99, false, false, 2},
        {"the block ended the transaction itself", false, 1, false, false, 2, "ROLLBACK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool ok = queue->beginTransaction(c.deferred, [&](XXXRWDatabase *db, bool *rollback) {
            EXPECT_TRUE(db->inTransaction());
            EXPECT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO child VALUES (?)"), {c.childParent}));
            if (c.endingStatement) {
                EXPECT_TRUE(db->executeUpdate(QString::fromLatin1(c.endingStatement)));
            }
            *rollback = c.rollback;
        });
        EXPECT_EQ(ok, c.ok);
        queue->inDatabase([&](XXXRWDatabase *db) {
            EXPECT_EQ(count(db, "child"), c.childrenAfter);
            // Whichever way a case ended, no transaction is left open on the connection.
            EXPECT_FALSE(db->inTransaction());
        });
    }

    // A begin that fails runs nothing.
    queue->inDatabase([](XXXRWDatabase *db) { ASSERT_TRUE(db->beginTransaction()); });
    // The transaction opened on the connection just above is still open, so the queue's own BEGIN
    // fails.
    bool ran = false;
    {
        LogCapture log;
        // When the begin fails, inTransaction returns false and logs the reason, and the block
        // never runs.
        EXPECT_FALSE(queue->inTransaction([&](XXXRWDatabase *, bool *) { ran = true; }));
        EXPECT_TRUE(log.contains(QStringLiteral("could not begin a transaction")));
    }
    EXPECT_FALSE(ran);
    // This ends the hand-made transaction so that later work starts in autocommit again.
    queue->inDatabase([](XXXRWDatabase *db) { EXPECT_TRUE(db->rollback()); });

    // A savepoint whose block asks for rollback returns false and undoes the insert of parent 2,
    // leaving only parent 1.
    EXPECT_FALSE(queue->inSavePoint([](XXXRWDatabase *db, bool *rollback) {
        db->executeUpdate(QStringLiteral("INSERT INTO parent VALUES (2)"));
        *rollback = true;
    }));
    queue->inDatabase([](XXXRWDatabase *db) { EXPECT_EQ(count(db, "parent"), 1); });
}

namespace {

class RecordingDelegate : public XXXRWDatabasePoolDelegate
{
public:
    // accept decides whether the pool keeps a newly made connection. added counts the connections
    // the pool reports as added.
    bool accept = true;
    int added = 0;
    bool databasePoolShouldAddDatabaseToPool(XXXRWDatabasePool *, XXXRWDatabase *) override { return accept; }
    void databasePoolDidAddDatabase(XXXRWDatabasePool *, XXXRWDatabase *) override { ++added; }
};

} // namespace

TEST(XXXRWDatabasePool, handsOutOneConnectionPerCaller)
{
    TempDir tmp;
    auto pool = XXXRWDatabasePool::databasePoolWithPath(tmp.path(QStringLiteral("pool.sqlite")));
    EXPECT_EQ(pool->label(), QStringLiteral("XXXRWdb.") + pool->description());
    RecordingDelegate delegate;
    pool->setDelegate(&delegate);

    // Each thread keeps its block, and so its connection, open until the other also holds one. The
    // pool must therefore hand out two different connections at once.
    std::latch bothInside(2);
    XXXRWDatabase *seen[2] = {nullptr, nullptr};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // i is captured by value so each thread writes only its own slot of seen.
        threads.emplace_back([&, i] {
            pool->inDatabase([&](XXXRWDatabase *db) {
                seen[i] = db;
                bothInside.arrive_and_wait(); // both hold a connection at once
            });
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_NE(seen[0], seen[1]);
    // After both blocks end, both connections are back in the pool, none are out, and the delegate
    // saw two additions.
    EXPECT_EQ(pool->countOfCheckedInDatabases(), 2u);
    EXPECT_EQ(pool->countOfCheckedOutDatabases(), 0u);
    EXPECT_EQ(delegate.added, 2);

    XXXRWDatabase *a = nullptr;
    XXXRWDatabase *b = nullptr;
    pool->inDatabase([&](XXXRWDatabase *db) { a = db; });
    pool->inDatabase([&](XXXRWDatabase *db) { b = db; });
    EXPECT_EQ(a, b); // the last returned is handed out again

    // releaseAllDatabases drops every pooled connection, so none remain open.
    pool->releaseAllDatabases();
    EXPECT_EQ(pool->countOfOpenDatabases(), 0u);
}

TEST(XXXRWDatabasePool, limitsRefusalsAndReturns)
{
    TempDir tmp;
    auto pool = XXXRWDatabasePool::databasePoolWithPath(tmp.path(QStringLiteral("pool.sqlite")));
    // With a limit of 1, held is the only connection that can exist. A second db() while it is out
    // returns nullptr and logs the limit.
    pool->setMaximumNumberOfDatabasesToCreate(1);
    auto held = pool->db();
    ASSERT_TRUE(held);
    {
        LogCapture log;
        EXPECT_EQ(pool->db(), nullptr);
        EXPECT_TRUE(
            log.contains(QStringLiteral("Maximum number of databases (1) has already been reached!")));
    }
    // A null push is accepted without effect, and the one push of held makes it checked in.
    pool->pushDatabaseBackInPool(nullptr);
    pool->pushDatabaseBackInPool(held);
    try {
        // Pushing held again raises Bastwick::Exception named "Database already in pool".
        // ADD_FAILURE runs only if nothing was thrown.
        pool->pushDatabaseBackInPool(held);
        ADD_FAILURE() << "giving a connection back twice must raise";
    } catch (const Bastwick::Exception &e) {
        EXPECT_EQ(e.name(), QStringLiteral("Database already in pool"));
    }
    // Only one connection is checked in, despite the two pushes of held.
    EXPECT_EQ(pool->countOfCheckedInDatabases(), 1u);

    // A refused connection is closed and leaves the handed-out list.
    RecordingDelegate refusing;
    refusing.accept = false;
    pool->setDelegate(&refusing);
    // With the delegate refusing, db() returns nullptr and the open count falls to 0. The
    // connection that was checked in is gone too, and added stays 0.
    EXPECT_EQ(pool->db(), nullptr);
    EXPECT_EQ(pool->countOfOpenDatabases(), 0u);
    EXPECT_EQ(refusing.added, 0);
    pool->setMaximumNumberOfDatabasesToCreate(0);
    // With the limit set to 0 and the refusing delegate still in place, db() still returns nullptr
    // and nothing is added.
    EXPECT_EQ(pool->db(), nullptr);
    EXPECT_EQ(refusing.added, 0);
    // Clearing the delegate lets the next db() keep its connection again.
    pool->setDelegate(nullptr);

    // A connection that cannot reopen leaves the handed-out list too.
    auto db = pool->db();
    ASSERT_TRUE(db);
    // The connection is closed before it goes back, so the next db() must reopen it. Removing the
    // directory makes that reopen fail, giving nullptr, a log line and an open count of 0.
    db->close();
    pool->pushDatabaseBackInPool(db);
    ASSERT_TRUE(QDir(tmp.path()).removeRecursively());
    {
        LogCapture log;
        EXPECT_EQ(pool->db(), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("Could not open up the database at path")));
    }
    EXPECT_EQ(pool->countOfOpenDatabases(), 0u);
}

TEST(XXXRWDatabasePool, transactionsCheckBeginAndCommit)
{
    TempDir tmp;
    auto pool = XXXRWDatabasePool::databasePoolWithPath(tmp.path(QStringLiteral("pool.sqlite")));
    // The table setup turns foreign keys on for this connection. Later blocks rely on getting the
    // same connection back for the deferred check to apply.
    pool->inDatabase([](XXXRWDatabase *db) { makeDeferredForeignKey(db); });
    // foreign_keys is per connection: the pool hands the same one back.
    EXPECT_TRUE(pool->inTransaction([](XXXRWDatabase *db, bool *) {
        EXPECT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO parent VALUES (1)")));
    }));
    {
        LogCapture log;
        // The orphan child naming 42 inserts without error, but the deferred check fails at
        // commit. The pool rolls back, logs and returns false.
        EXPECT_FALSE(pool->inDeferredTransaction([](XXXRWDatabase *db, bool *) {
            EXPECT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO child VALUES (42)")));
        }));
        EXPECT_TRUE(log.contains(QStringLiteral("could not commit the transaction, rolling back")));
    }
    // A block that asks for rollback still makes inTransaction return true, as in the queue's
    // "rollback asked" case. Parent 2 is not kept.
    EXPECT_TRUE(pool->inTransaction([](XXXRWDatabase *db, bool *rollback) {
        db->executeUpdate(QStringLiteral("INSERT INTO parent VALUES (2)"));
        *rollback = true;
    }));
    EXPECT_FALSE(pool->inSavePoint([](XXXRWDatabase *db, bool *) {
        db->executeUpdate(QStringLiteral("INSERT INTO parent VALUES (3)"));
    }));
    // The final state shows parent 2 undone, parent 3 from the savepoint kept, and no child row
    // left by the failed commit.
    pool->inDatabase([](XXXRWDatabase *db) {
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(count(db, "child"), 0);
        EXPECT_EQ(db->stringForQuery(QStringLiteral("SELECT group_concat(id) FROM parent")),
                  QStringLiteral("1,3"));
    });
    // Every block above gave its connection back.
    EXPECT_EQ(pool->countOfCheckedOutDatabases(), 0u);
}

namespace {

// The ways a block can run inside a transaction or a savepoint, on a queue or a pool.
struct ThrowingCase
{
    const char *name;
    // run takes the work and calls it inside one of the queue or pool wrappers. The work's
    // exception, if any, comes out of run.
    std::function<void(const std::function<void(XXXRWDatabase *)> &)> run;
};

QList<ThrowingCase> throwingCases(const XXXRWDatabaseQueuePtr &queue, const XXXRWDatabasePoolPtr &pool)
{
    // A null queue or pool skips its three cases, so each caller loops over exactly three.
    QList<ThrowingCase> cases;
    if (queue) {
        // The shared pointer is captured by value, so the lambda keeps the queue alive after
        // throwingCases returns. work is captured by reference, which stays valid only while run
        // is executing.
        cases.append({"queue transaction", [queue](const auto &work) {
                          queue->inTransaction([&](XXXRWDatabase *db, bool *) { work(db); });
                      }});
        cases.append({"queue deferred transaction", [queue](const auto &work) {
                          queue->inDeferredTransaction([&](XXXRWDatabase *db, bool *) { work(db); });
                      }});
        cases.append({"queue savepoint", [queue](const auto &work) {
                          queue->inSavePoint([&](XXXRWDatabase *db, bool *) { work(db); });
                      }});
    }
    if (pool) {
        cases.append({"pool transaction", [pool](const auto &work) {
                          pool->inTransaction([&](XXXRWDatabase *db, bool *) { work(db); });
                      }});
        cases.append({"pool savepoint", [pool](const auto &work) {
                          pool->inSavePoint([&](XXXRWDatabase *db, bool *) { work(db); });
                      }});
        // The plain block hands work straight to inDatabase with no transaction, so its insert is
        // not undone.
        cases.append({"pool plain block", [pool](const auto &work) { pool->inDatabase(work); }});
    }
    return cases;
}

void insertAndThrow(XXXRWDatabase *db)
{
    EXPECT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO t VALUES ('inside')")));
    // The throw comes after the insert succeeds, so the wrapper is left with a written row it must
    // undo or keep.
    throw std::runtime_error("the block gives up");
}

} // namespace

// A block that throws leaves no transaction or savepoint open behind it: its work is
// undone, plain writes made afterwards stay written after a close, later transactions
// work, and a pooled connection goes back to the pool.
TEST(XXXRWDatabaseQueue, aThrowingBlockLeavesNothingOpen)
{
    TempDir tmp;
    const QString path = tmp.path(QStringLiteral("throw.sqlite"));
    auto queue = XXXRWDatabaseQueue::databaseQueueWithPath(path);
    ASSERT_TRUE(queue);
    queue->inDatabase(
        [](XXXRWDatabase *db) { db->executeUpdate(QStringLiteral("CREATE TABLE t (v TEXT)")); });
    // Passing a null pool selects only the three queue cases.
    for (const ThrowingCase &c : throwingCases(queue, nullptr)) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.run(insertAndThrow), std::runtime_error);
        queue->inDatabase([](XXXRWDatabase *db) {
            EXPECT_FALSE(db->inTransaction());
            // sqlite3_get_autocommit returns nonzero only when no transaction is open on the
            // handle. This checks SQLite itself rather than the wrapper's flag.
            EXPECT_NE(sqlite3_get_autocommit(db->sqliteHandle()), 0) << "a transaction is still open";
            EXPECT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO t VALUES ('after')")));
        });
        EXPECT_TRUE(queue->inTransaction([](XXXRWDatabase *db, bool *) {
            EXPECT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO t VALUES ('committed')")));
        }));
    }
    // Closing and reopening reads back from the file. The three cases each leave 'after' and
    // 'committed', and no 'inside' row survives.
    queue->close();
    queue->inDatabase([](XXXRWDatabase *db) {
        EXPECT_EQ(db->stringForQuery(QStringLiteral("SELECT group_concat(v) FROM t")),
                  QStringLiteral("after,committed,after,committed,after,committed"));
    });
}

TEST(XXXRWDatabasePool, aThrowingBlockLeavesNothingOpenAndGivesTheConnectionBack)
{
    TempDir tmp;
    auto pool = XXXRWDatabasePool::databasePoolWithPath(tmp.path(QStringLiteral("throw.sqlite")));
    ASSERT_TRUE(pool);
    pool->inDatabase([](XXXRWDatabase *db) { db->executeUpdate(QStringLiteral("CREATE TABLE t (v TEXT)")); });
    int expectedRows = 0;
    for (const ThrowingCase &c : throwingCases(nullptr, pool)) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.run(insertAndThrow), std::runtime_error);
        // The pool has its single connection back in despite the throw.
        EXPECT_EQ(pool->countOfCheckedOutDatabases(), 0u);
        EXPECT_EQ(pool->countOfCheckedInDatabases(), 1u);
        // A plain block keeps what it wrote before it threw (it has no transaction).
        if (QByteArray(c.name) == "pool plain block")
            ++expectedRows;
        pool->inDatabase([](XXXRWDatabase *db) {
            EXPECT_NE(sqlite3_get_autocommit(db->sqliteHandle()), 0) << "a transaction is still open";
        });
        EXPECT_TRUE(pool->inTransaction([](XXXRWDatabase *db, bool *) {
            EXPECT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO t VALUES ('committed')")));
        }));
        // Each case adds one committed row, so three cases plus the one kept plain-block row give
        // 4.
        ++expectedRows;
    }
    // The pool is released first so the count is read through a newly opened connection.
    pool->releaseAllDatabases();
    pool->inDatabase([&](XXXRWDatabase *db) { EXPECT_EQ(count(db, "t"), expectedRows); });
}

// A file that is not a database is refused when the queue or the pool is made, with the
// reason, and left as it is.
TEST(XXXRWDatabaseQueue, aFileThatIsNotADatabaseIsRefusedAtCreation)
{
    TempDir tmp;
    const QString junk = tmp.path(QStringLiteral("junk.sqlite"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'j' lack the SQLite file header, so the open fails with SQLITE_NOTADB.
        f.write(QByteArray(4096, 'j'));
    }
    struct Case
    {
        const char *name;
        // make passes the error out-pointer to the creator, which fills in the domain and code of
        // the failed open.
        std::function<bool(Bastwick::Error *)> make; // true when something was handed out
        const char *logged;
    };
    const Case cases[] = {
        {"queue",
         [&](Bastwick::Error *error) {
             return XXXRWDatabaseQueue::databaseQueueWithPath(junk, XXXRWDatabaseQueue::kDefaultOpenFlags,
                                                              error) != nullptr;
         },
         "Could not create database queue for path"},
        {"pool",
         [&](Bastwick::Error *error) {
             return XXXRWDatabasePool::databasePoolWithPath(junk, XXXRWDatabasePool::kDefaultOpenFlags,
                                                            error) != nullptr;
         },
         "Could not create database pool for path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Bastwick::Error error;
        EXPECT_FALSE(c.make(&error));
        EXPECT_EQ(error.domain, QStringLiteral("XXXRWDatabase"));
        EXPECT_EQ(error.code, SQLITE_NOTADB);
        // On failure, the whole captured log is printed to show what was logged instead.
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.lines().join(u'\n').toStdString();
        // The size is still 4096, so the refused open neither truncated nor rewrote the file.
        EXPECT_EQ(QFileInfo(junk).size(), 4096);
    }
}
