/*
 * Gives one XXXRWDatabase connection a serial queue and runs callers' blocks on it one at a time,
 * each while the caller waits. The constructor opens the connection through a factory and creates
 * the queue only when the open succeeds, so isOpen() means "has a queue". Each public entry point
 * first calls refuseReentrance(), then does its work inside syncForCaller() on the queue, and gets
 * the connection there from database(). close() drops the connection, and the next block makes a
 * new one from the current path.
 */
#include <corbelan/sqlite/XXXRWDatabaseQueue.h>

#include <corbelan/sqlite/DatabaseProbe_p.h>
#include <corbelan/sqlite/XXXRWResultSet.h>

#include <bastwick/platform/Assert.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/SerialQueue.h>

#include <QtCore/QMutex>

#include <atomic>
#include <exception>

#include <sqlite3.h>

namespace {
// Shared by every queue in the process; fetch_add gives each inSavePoint call its own number, so
// no two of them share a savepoint name.
std::atomic<qint64> g_queueSavePointCounter{0};
const char kReentranceCondition[] = "currentSyncQueue != self && \"inDatabase: was called reentrantly on the "
                                    "same queue, which would lead to a deadlock\"";

// Runs work on the queue for the caller. A block of the queue never lets an exception out
// (one would stop the program at the queue's edge), but the caller's own block may throw:
// its exception is carried over the edge and thrown again to the caller, whose work it is,
// once the queue has been handed back.
template <typename Work> void syncForCaller(Bastwick::SerialQueue &queue, const Work &work)
{
    std::exception_ptr thrown;
    queue.sync([&] {
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
    });
    // Thrown again only after sync() has returned, so the queue is free before the exception
    // reaches the caller.
    if (thrown)
        std::rethrow_exception(thrown);
}
} // namespace

struct XXXRWDatabaseQueue::Private
{
    // Guards path alone, because path() and setPath() may be called from any thread, not just on
    // the queue.
    mutable QMutex pathMutex;
    QString path;
    std::unique_ptr<Bastwick::SerialQueue> queue;
    XXXRWDatabasePtr db;         // touched only on the queue
    Bastwick::Error openFailure; // why the connection could not be opened
};

std::shared_ptr<XXXRWDatabaseQueue> XXXRWDatabaseQueue::databaseQueueWithPath(const QString &path)
{
    return databaseQueueWithPath(path, kDefaultOpenFlags);
}

std::shared_ptr<XXXRWDatabaseQueue> XXXRWDatabaseQueue::databaseQueueWithPath(const QString &path, int flags,
                                                                              Bastwick::Error *error)
{
    // A busy time-out of 0 means the constructor sets none on the connection.
    return databaseQueueWithPath(path, flags, 0, error);
}

std::shared_ptr<XXXRWDatabaseQueue> XXXRWDatabaseQueue::databaseQueueWithPath(const QString &path, int flags,
                                                                              double busyTimeout,
                                                                              Bastwick::Error *error)
{
    // make_shared cannot reach the protected constructor that takes a time-out.
    std::shared_ptr<XXXRWDatabaseQueue> queue(
        new XXXRWDatabaseQueue(path, flags, databaseClass(), busyTimeout));
    // On a failed open the caller gets null, and *error gets the stored failure.
    if (!queue->isOpen()) {
        Bastwick::setError(error, queue->d->openFailure);
        return {};
    }
    return queue;
}

XXXRWDatabaseQueue::DatabaseFactory XXXRWDatabaseQueue::databaseClass()
{
    return [](const QString &path) { return XXXRWDatabase::databaseWithPath(path); };
}

XXXRWDatabaseQueue::XXXRWDatabaseQueue(const QString &path, int flags)
    : XXXRWDatabaseQueue(path, flags, databaseClass())
{
}

XXXRWDatabaseQueue::XXXRWDatabaseQueue(const QString &path, int flags, const DatabaseFactory &databaseClass,
                                       double busyTimeout)
    : d(std::make_unique<Private>())
    , m_openFlags(flags)
    , m_busyTimeout(qMax(busyTimeout, 0.0))
{
    // A null factory, or one that returns null, is handled like a refused open in the branch
    // below.
    XXXRWDatabasePtr db = databaseClass ? databaseClass(path) : nullptr;
    // Set before the open, so the first look at the file already waits for a writer.
    if (db && m_busyTimeout > 0)
        db->setBusyTimeout(m_busyTimeout);
    if (!db) {
        d->openFailure = Bastwick::Error(QStringLiteral("XXXRWDatabase"), SQLITE_CANTOPEN,
                                         QStringLiteral("no connection was made"));
    } else if (Corbelan::openProbed(*db, flags, &d->openFailure)) {
        // Path, connection and queue are set only on success; after a failure the path stays empty
        // and isOpen() is false.
        d->path = path;
        d->db = std::move(db);
        d->queue = std::make_unique<Bastwick::SerialQueue>(QStringLiteral("XXXRWdb.%1").arg(description()));
        return;
    }
    XXXLogError(QStringLiteral("Could not create database queue for path %1: %2 (code %3)")
                    .arg(path, d->openFailure.description, QString::number(d->openFailure.code)));
}
XXXRWDatabaseQueue::~XXXRWDatabaseQueue()
{
    // Drain the queue before the connection goes.
    d->queue.reset();
    // Resetting the queue first lets blocks still on it finish while the connection exists.
    d->db.reset();
}

bool XXXRWDatabaseQueue::isOpen() const
{
    return d->queue != nullptr;
}

QString XXXRWDatabaseQueue::description() const
{
    return QStringLiteral("<XXXRWDatabaseQueue: 0x%1>").arg(QString::number(quintptr(this), 16));
}

QString XXXRWDatabaseQueue::label() const
{
    return d->queue ? d->queue->label() : QString();
}

QString XXXRWDatabaseQueue::path() const
{
    QMutexLocker lock(&d->pathMutex);
    return d->path;
}

void XXXRWDatabaseQueue::setPath(const QString &path)
{
    QMutexLocker lock(&d->pathMutex);
    d->path = path;
}

bool XXXRWDatabaseQueue::refuseReentrance(const char *operation) const
{
    // A queue that never opened has no SerialQueue to run on, so every operation is refused here
    // instead of dereferencing it.
    if (!d->queue) {
        XXXLogError(
            QStringLiteral("%1 on a database queue that never opened").arg(QString::fromLatin1(operation)));
        return true;
    }
    // isOnCurrentStack is true when this call comes from a block already running on this queue; a
    // sync() from there would wait for itself forever.
    if (!Bastwick::SerialQueue::isOnCurrentStack(d->queue.get()))
        return false;
    // Waiting for ourselves would never end: refuse, and say so as the failed assertion.
    XXXLogError(Bastwick::assertionText(kReentranceCondition, operation, __FILE__, __LINE__, QString()));
    return true;
}

XXXRWDatabase *XXXRWDatabaseQueue::database()
{
    // Runs only on the queue. After close() has reset d->db, the next call reconnects with the
    // current path (setPath may have changed it), the same flags and the same busy time-out.
    if (d->db)
        return d->db.get();
    const QString p = path();
    auto db = XXXRWDatabase::databaseWithPath(p);
    if (m_busyTimeout > 0)
        db->setBusyTimeout(m_busyTimeout);
    if (!db->openWithFlags(m_openFlags)) {
        XXXLogError(QStringLiteral("XXXRWDatabaseQueue could not reopen database for path %1").arg(p));
        // The caller's block is then given this null pointer.
        return nullptr;
    }
    d->db = std::move(db);
    return d->db.get();
}

bool XXXRWDatabaseQueue::inDatabase(const DatabaseBlock &block)
{
    if (refuseReentrance("inDatabase"))
        return false;
    syncForCaller(*d->queue, [&] {
        XXXRWDatabase *db = database();
        if (block)
            block(db);
        // Result sets still open after the block are only reported here, with their queries; none
        // of them is closed.
        if (db && db->hasOpenResultSets()) {
            XXXLogWarning(QStringLiteral("Warning: there is at least one open result set around after "
                                         "performing [XXXRWDatabaseQueue inDatabase:]"));
            for (const auto &rs : db->openResultSets())
                XXXLogWarning(QStringLiteral("query: '%1'").arg(Bastwick::logText(rs->query())));
        }
    });
    // True whenever the block ran on the queue, even if the connection could not be opened.
    return true;
}

bool XXXRWDatabaseQueue::inTransaction(const TransactionBlock &block)
{
    // deferred false makes runTransaction begin an exclusive transaction.
    return beginTransaction(false, block);
}

bool XXXRWDatabaseQueue::inDeferredTransaction(const TransactionBlock &block)
{
    return beginTransaction(true, block);
}

bool XXXRWDatabaseQueue::beginTransaction(bool deferred, const TransactionBlock &block)
{
    if (refuseReentrance("beginTransaction"))
        return false;
    bool ok = false;
    syncForCaller(*d->queue, [&] {
        XXXRWDatabase *db = database();
        // ok stays false, and the block is never run, when no connection can be had.
        if (!db)
            return;
        ok = db->runTransaction(deferred, [&](bool *rollback) {
            if (block)
                block(db, rollback);
        });
    });
    return ok;
}

std::optional<Bastwick::Error> XXXRWDatabaseQueue::inSavePoint(const TransactionBlock &block)
{
    if (refuseReentrance("inSavePoint"))
        return Bastwick::Error(QStringLiteral("XXXRWDatabase"), 21,
                               QStringLiteral("re-entrant call refused"));
    std::optional<Bastwick::Error> result;
    syncForCaller(*d->queue, [&] {
        // The number is taken before the connection check, so a failed call still uses up a
        // number.
        const QString name = QStringLiteral("savePoint%1").arg(g_queueSavePointCounter.fetch_add(1));
        XXXRWDatabase *db = database();
        if (!db) {
            result = Bastwick::Error(QStringLiteral("XXXRWDatabase"), 14,
                                     QStringLiteral("could not open the database"));
            return;
        }
        result = db->runInSavePoint(name, [&](bool *rollback) {
            if (block)
                block(db, rollback);
        });
    });
    return result;
}

void XXXRWDatabaseQueue::close()
{
    if (refuseReentrance("close"))
        return;
    // Plain sync() is enough here, because no caller block runs that could throw. Resetting d->db
    // means a later block reopens the connection through database().
    d->queue->sync([&] {
        if (d->db)
            d->db->close();
        d->db.reset();
    });
}
