#include <corbelan/sqlite/XXXDBManager.h>
#include <corbelan/sqlite/XXXRWResultSet.h>

#include <corbelan/sqlite/alternative/AltSqliteSupport_p.h>

#include <bastwick/FileManagerAdditions.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

#include <sqlite3.h>

struct XXXDBManager::Private
{
    mutable QMutex mutex;
    XXXRWDatabaseQueuePtr queue;
    QString dbName;
    QString resourcePath = QStringLiteral(":");
    QString documentsPath;
    QStringList missingTables;
};

namespace {

Corbelan::AltSqlite::EmptyFile removeEmptyStore(const QString &target, QString *problem)
{
    // A file of no bytes at the store's name (an open that made the file and never wrote
    // to it leaves one, as a failed first start of earlier versions did) is no store: it
    // holds no profiles, so nothing is lost when the seed takes its place. A file with
    // bytes in it is the store, or is refused by the open as not a database; it is never
    // replaced.
    QString reason;
    const Corbelan::AltSqlite::EmptyFile found = Corbelan::AltSqlite::removeIfEmpty(target, &reason);
    if (found == Corbelan::AltSqlite::EmptyFile::Removed)
        XXXLogWarning(
            QStringLiteral("The local database %1 was an empty file: it held nothing, so nothing is "
                           "lost, and a fresh copy takes its place.")
                .arg(target));
    if (found == Corbelan::AltSqlite::EmptyFile::Failed) {
        XXXLogError(QStringLiteral("The local database %1 is an empty file that could not be replaced: %2")
                        .arg(target, reason));
        if (problem)
            *problem = reason;
    }
    return found;
}

// The tables of the seed (SQLite's own left out), read from a copy in memory. None when
// it cannot be read as a database, or is not a plain file: a seed that is read as it
// comes (a pipe) is read once, for its copy.
QStringList tablesOfSeed(const QString &seed)
{
    if (!QFileInfo(seed).isFile())
        return {};
    QFile file(seed);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll(); // outlives the connection that reads it
    QStringList tables;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_deserialize(db, "main", reinterpret_cast<unsigned char *>(bytes.data()), bytes.size(),
                            bytes.size(), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                               "'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                               -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                tables.append(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return tables;
}

// The reason a store at path cannot be used, saying first where a link at path leads:
// the file that is looked at is the link's end, and the user knows the store by its name.
// describesTheFile: the reason says what the file is ("an empty file, which ...").
QString ofTheStoreAt(const QString &path, const QString &reason, bool describesTheFile)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("it is a symbolic link to %1%2 %3")
            .arg(QDir::toNativeSeparators(info.symLinkTarget()),
                 describesTheFile ? QStringLiteral(",") : QStringLiteral(":"), reason);
    return describesTheFile ? QStringLiteral("it is ") + reason : reason;
}

// What the store at path, open on queue, holds of tables: why it cannot serve as the
// application's database when it holds none of them, else nothing, with the ones it
// lacks in missing. Nothing is written to it.
QString checkTables(XXXRWDatabaseQueue &queue, const QString &path, const QStringList &tables,
                    QStringList *missing)
{
    QString reason;
    queue.inDatabase([&](XXXRWDatabase *db) {
        if (!db)
            return;
        XXXRWResultSetPtr rows =
            db->executeQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        if (!rows) {
            reason = ofTheStoreAt(path, db->lastErrorMessage(), false);
            return;
        }
        QStringList held;
        while (rows->next())
            held.append(rows->stringForColumnIndex(0).toLower()); // SQLite's names ignore case
        for (const QString &table : tables)
            if (!held.contains(table.toLower()))
                missing->append(table);
        if (missing->isEmpty() || missing->size() < tables.size())
            return;
        // None of them: no record could be read or saved in it. One that holds some (made
        // by an earlier version, before a table was added) keeps what it holds usable.
        // The size is that of the file a link leads to.
        const QString what =
            QFileInfo(path).size() == 0 ? QStringLiteral("an empty file,") : QStringLiteral("a database");
        reason = ofTheStoreAt(path,
                              QStringLiteral("%1 which lacks the application's tables %2")
                                  .arg(what, missing->join(QStringLiteral(", "))),
                              true);
    });
    return reason;
}

} // namespace

XXXDBManager *XXXDBManager::sharedXXXDBManager()
{
    static XXXDBManager *manager = new XXXDBManager(); // lives for the whole process
    return manager;
}

XXXDBManager::XXXDBManager()
    : d(std::make_unique<Private>())
{
}

XXXDBManager::~XXXDBManager()
{
    closeDataBase();
}

XXXRWDatabaseQueuePtr XXXDBManager::queue() const
{
    QMutexLocker lock(&d->mutex);
    return d->queue;
}

void XXXDBManager::setQueue(const XXXRWDatabaseQueuePtr &queue)
{
    QMutexLocker lock(&d->mutex);
    d->queue = queue;
}

QStringList XXXDBManager::missingTables() const
{
    QMutexLocker lock(&d->mutex);
    return d->missingTables;
}

void XXXDBManager::setMissingTables(const QStringList &tables)
{
    QMutexLocker lock(&d->mutex);
    d->missingTables = tables;
}

QString XXXDBManager::dbName() const
{
    QMutexLocker lock(&d->mutex);
    return d->dbName;
}

void XXXDBManager::setDbName(const QString &name)
{
    QMutexLocker lock(&d->mutex);
    d->dbName = name;
}

QString XXXDBManager::resourcePath() const
{
    QMutexLocker lock(&d->mutex);
    return d->resourcePath;
}

void XXXDBManager::setResourcePath(const QString &path)
{
    QMutexLocker lock(&d->mutex);
    d->resourcePath = path;
}

QString XXXDBManager::documentsPath() const
{
    {
        QMutexLocker lock(&d->mutex);
        if (!d->documentsPath.isEmpty())
            return d->documentsPath;
    }
    return Bastwick::appPath();
}

void XXXDBManager::setDocumentsPath(const QString &path)
{
    QMutexLocker lock(&d->mutex);
    d->documentsPath = path;
}

QString XXXDBManager::defaultDBPath() const
{
    return QDir(documentsPath()).filePath(dbName());
}

bool XXXDBManager::openDataBaseWithPath(const QString &path, Bastwick::Error *error)
{
    XXXLog(QStringLiteral("dbPath= %1 \n").arg(path));
    setDbName(QFileInfo(path).fileName());
    QString problem;
    const bool seeded = createDatabaseIfNeeded(&problem);

    XXXRWDatabaseQueuePtr previous = queue();
    if (previous)
        previous->close(); // no second connection stays open behind the new one
    setMissingTables({});
    if (!seeded) {
        // Opening now would make an empty file under the store's name, which every later
        // start would take for the store and never copy the seed to.
        setQueue(nullptr);
        Bastwick::setError(error,
                           Bastwick::Error(QStringLiteral("XXXDBManager"), SQLITE_CANTOPEN,
                                           QStringLiteral("the copy shipped with the application could not "
                                                          "be put in its place: %1")
                                               .arg(problem)));
        return false;
    }
    // Where a seed was to be copied the file is there now: the open uses it and never
    // makes an empty one in its place (the name may have gone again since it was looked
    // at). Without a seed, or on a file elsewhere, the open makes an empty database.
    const bool storeFromSeed = QFile::exists(seedPath()) && QFileInfo(path).absoluteFilePath() ==
                                                                QFileInfo(defaultDBPath()).absoluteFilePath();
    const int flags = storeFromSeed ? SQLITE_OPEN_READWRITE : XXXRWDatabaseQueue::kDefaultOpenFlags;
    // The queue refuses a file that is not a database (and leaves it as it is).
    Bastwick::Error failure;
    XXXRWDatabaseQueuePtr opened =
        XXXRWDatabaseQueue::databaseQueueWithPath(path, flags, kBusyTimeout, &failure);
    setQueue(opened);
    if (!opened) {
        XXXLogError(QStringLiteral("error opening the database with queue!"));
        if (QFileInfo(path).isSymLink())
            failure.description = ofTheStoreAt(path, failure.description, false);
        Bastwick::setError(error, failure);
        return false;
    }
    // The store must hold the seed's tables: an empty file (behind a link, which is never
    // replaced) or a database of other tables opens, but no record could be read or saved
    // in it. It is closed again, and left as it is. One that lacks only some of them is
    // kept open, the ones it lacks told to whoever opened it: no table is made in it.
    QStringList missing;
    const QString unusable =
        storeFromSeed ? checkTables(*opened, path, tablesOfSeed(seedPath()), &missing) : QString();
    if (!unusable.isEmpty()) {
        opened->close();
        setQueue(nullptr);
        Bastwick::setError(error, Bastwick::Error(QStringLiteral("XXXDBManager"), SQLITE_CANTOPEN, unusable));
        return false;
    }
    setMissingTables(missing);
    opened->inDatabase([](XXXRWDatabase *db) {
        if (db)
            db->setShouldCacheStatements(true);
    });
    return true;
}

bool XXXDBManager::openDataBaseWithName(const QString &name)
{
    setDbName(name);
    XXXLog(QStringLiteral("dbName= %1 \n").arg(name));
    createDatabaseIfNeeded();
    return openDataBaseWithPath(defaultDBPath());
}

void XXXDBManager::closeDataBase()
{
    if (XXXRWDatabaseQueuePtr q = queue())
        q->close();
}

QString XXXDBManager::seedPath() const
{
    return QDir(resourcePath()).filePath(dbName());
}

XXXDBManager::SeedCopy XXXDBManager::copySeed(const char *function, int line, SeedUse use, QString *problem)
{
    const QString target = defaultDBPath();
    const QString source = seedPath();
    if (!QFile::exists(source)) {
        XXXLogError(QStringLiteral("\n bundle database doesnot exists!"));
        return SeedCopy::NoSeed;
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (use == SeedUse::CreateOnly) {
        const Corbelan::AltSqlite::SeedCopy outcome =
            Corbelan::AltSqlite::seedIfMissing(source, target, function, "XXXDBManager", line, problem);
        // Another instance made the file since it was looked for: that one is used.
        if (outcome == Corbelan::AltSqlite::SeedCopy::AlreadyThere)
            XXXLog(QStringLiteral("\n database exists!"));
        return outcome == Corbelan::AltSqlite::SeedCopy::Failed ? SeedCopy::Failed : SeedCopy::Placed;
    }
    QString reason;
    if (!Corbelan::AltSqlite::replaceWithSeed(source, target, &reason)) {
        XXXLogError(Corbelan::AltSqlite::seedCopyFailure(function, "XXXDBManager", line, reason));
        if (problem)
            *problem = reason;
        return SeedCopy::Failed;
    }
    XXXLog(QStringLiteral("\n create database success"));
    return SeedCopy::Placed;
}

bool XXXDBManager::createDatabaseIfNeeded(QString *problem)
{
    const QString target = defaultDBPath();
    QDir().mkpath(documentsPath()); // the Documents folder is created when missing
    const bool exists = QFileInfo::exists(target);
    XXXLog(QStringLiteral("\n createEditableCopyOfDatabaseIfNeeded database %1 \n").arg(dbName()));
    if (exists && !QFile::exists(seedPath())) {
        // Nothing can take the place of what is there. An empty file is no more a store
        // than no file is: it opens as a database without tables, as a missing file would
        // be made, and is logged as such.
        if (!Corbelan::AltSqlite::isEmptyPlainFile(target)) {
            XXXLog(QStringLiteral("\n database exists!"));
            return true;
        }
        XXXLog(QStringLiteral("The local database %1 is an empty file, and no copy ships to take its "
                              "place: it opens as an empty database.")
                   .arg(target));
    } else if (exists) {
        switch (removeEmptyStore(target, problem)) {
        case Corbelan::AltSqlite::EmptyFile::NotEmpty:
            XXXLog(QStringLiteral("\n database exists!"));
            return true;
        case Corbelan::AltSqlite::EmptyFile::Removed:
            break;
        case Corbelan::AltSqlite::EmptyFile::Failed:
            return false;
        }
    }
    return copySeed(__func__, __LINE__, SeedUse::CreateOnly, problem) != SeedCopy::Failed;
}

bool XXXDBManager::createNewDatabase()
{
    const QString target = defaultDBPath();
    const bool exists = QFileInfo::exists(target);
    XXXLog(QStringLiteral("\n createEditableCopyOfDatabaseIfNeeded database %1 \n").arg(dbName()));
    if (exists) {
        XXXLog(QStringLiteral("\n database exists!")); // replaced once the fresh copy is ready
    }
    return copySeed(__func__, __LINE__, SeedUse::Replace) == SeedCopy::Placed;
}
