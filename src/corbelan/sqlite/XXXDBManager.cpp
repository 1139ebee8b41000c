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

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

struct XXXDBManager::Private
{
    mutable QMutex mutex;
    XXXRWDatabaseQueuePtr queue;
    QString dbName;
    QString resourcePath = QStringLiteral(":");
    QString documentsPath;
    Shortfall shortfall;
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

// One table of a database, as the check of a store against its seed compares them.
struct TableLayout
{
    QString name;
    QStringList columns;
    bool hasRows = false;
};

QString quotedName(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The answers of one statement on db, the text of the given column of each row; false
// with SQLite's reason when it cannot run.
bool readColumn(sqlite3 *db, const QString &sql, int column, QStringList *values, QString *reason = nullptr)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            values->append(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column))));
    sqlite3_finalize(statement);
    if (rc == SQLITE_DONE)
        return true;
    if (reason)
        *reason = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

// The tables of the database open on db (SQLite's own left out), by name, with their
// columns and whether they hold rows; false with SQLite's reason when its tables cannot
// be listed. It only reads: a table whose rows cannot be read counts as holding some.
bool readLayout(sqlite3 *db, QList<TableLayout> *layout, QString *reason)
{
    QStringList names;
    if (!readColumn(db,
                    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                   "'sqlite\\_%' ESCAPE '\\' ORDER BY name"),
                    0, &names, reason))
        return false;
    for (const QString &name : names) {
        TableLayout table{name, {}, true};
        readColumn(db, QStringLiteral("PRAGMA table_info(%1)").arg(quotedName(name)), 1, &table.columns);
        QStringList held;
        if (readColumn(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(quotedName(name)), 0,
                       &held))
            table.hasRows = held.value(0) != QLatin1String("0");
        layout->append(table);
    }
    return true;
}

// The tables of the seed, read from a copy in memory. None when it cannot be read as a
// database, or is not a plain file: a seed that is read as it comes (a pipe) is read
// once, for its copy.
QList<TableLayout> layoutOfSeed(const QString &seed)
{
    if (!QFileInfo(seed).isFile())
        return {};
    QFile file(seed);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll(); // outlives the connection that reads it
    QList<TableLayout> layout;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_deserialize(db, "main", reinterpret_cast<unsigned char *>(bytes.data()), bytes.size(),
                            bytes.size(), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK &&
        !readLayout(db, &layout, nullptr))
        layout.clear();
    sqlite3_close(db);
    return layout;
}

// The error number of an access check of path for mode, made with the thread's own
// rights (those it acts with, not those it was started with): 0 when granted.
int accessDenied(const QString &path, int mode)
{
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// What keeps the store at path from being written, asked of the file system and not
// tried: the connection on it that SQLite opened read-only (it does so when the file
// cannot be opened for writing), and the folder a journal is written to before every
// change, which is the one of the end of a link.
void findReadOnlyParts(const QString &path, bool connectionReadOnly, XXXDBManager::Shortfall *found)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return;
    found->folder = QFileInfo(file).absolutePath();
    const int fileDenied = accessDenied(file, W_OK);
    const int folderDenied = accessDenied(found->folder, W_OK | X_OK);
    if (fileDenied == EROFS || folderDenied == EROFS) {
        found->readOnly = XXXDBManager::ReadOnly::FileSystem;
        return;
    }
    if (connectionReadOnly || fileDenied != 0)
        found->readOnly |= XXXDBManager::ReadOnly::File;
    if (folderDenied != 0)
        found->readOnly |= XXXDBManager::ReadOnly::Folder;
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

// What the store at path, open on queue, holds of the seed's tables: why it cannot serve
// as the application's database when it holds none of them, else nothing, with what it
// lacks of them in found. Nothing is written to it.
QString checkTables(XXXRWDatabaseQueue &queue, const QString &path, const QList<TableLayout> &seed,
                    XXXDBManager::Shortfall *found)
{
    QString reason;
    bool connectionReadOnly = false;
    queue.inDatabase([&](XXXRWDatabase *db) {
        if (!db)
            return;
        QList<TableLayout> held;
        QString failure;
        if (!readLayout(db->sqliteHandle(), &held, &failure)) {
            reason = ofTheStoreAt(path, failure, false);
            return;
        }
        connectionReadOnly = sqlite3_db_readonly(db->sqliteHandle(), "main") == 1;
        // SQLite's names of tables and columns ignore case.
        const auto find = [&](const QString &name) -> const TableLayout * {
            for (const TableLayout &table : held)
                if (table.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &table;
            return nullptr;
        };
        for (const TableLayout &table : seed) {
            const TableLayout *here = find(table.name);
            if (!here) {
                found->missingTables.append(table.name);
                continue;
            }
            QStringList lacking;
            for (const QString &column : table.columns)
                if (!here->columns.contains(column, Qt::CaseInsensitive))
                    lacking.append(column);
            if (!lacking.isEmpty())
                found->missingColumns.insert(table.name, lacking);
            if (table.hasRows && !here->hasRows)
                found->tablesWithoutRows.append(table.name);
        }
        const QStringList &missing = found->missingTables;
        if (missing.isEmpty() || missing.size() < seed.size())
            return;
        // None of them: no record could be read or saved in it. One that holds some (made
        // by an earlier version, before a table was added) keeps what it holds usable.
        // The size is that of the file a link leads to.
        const QString what =
            QFileInfo(path).size() == 0 ? QStringLiteral("an empty file,") : QStringLiteral("a database");
        reason = ofTheStoreAt(path,
                              QStringLiteral("%1 which lacks the application's tables %2")
                                  .arg(what, missing.join(QStringLiteral(", "))),
                              true);
    });
    if (reason.isEmpty())
        findReadOnlyParts(path, connectionReadOnly, found);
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

XXXDBManager::Shortfall XXXDBManager::shortfall() const
{
    QMutexLocker lock(&d->mutex);
    return d->shortfall;
}

void XXXDBManager::setShortfall(const Shortfall &shortfall)
{
    QMutexLocker lock(&d->mutex);
    d->shortfall = shortfall;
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
    setShortfall({});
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
    // in it. It is closed again, and left as it is. One that lacks only some of them, or
    // columns or rows of them, or cannot be written, is kept open, what it lacks told to
    // whoever opened it: nothing is made in it.
    Shortfall found;
    const QString unusable =
        storeFromSeed ? checkTables(*opened, path, layoutOfSeed(seedPath()), &found) : QString();
    if (!unusable.isEmpty()) {
        opened->close();
        setQueue(nullptr);
        Bastwick::setError(error, Bastwick::Error(QStringLiteral("XXXDBManager"), SQLITE_CANTOPEN, unusable));
        return false;
    }
    setShortfall(found);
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
