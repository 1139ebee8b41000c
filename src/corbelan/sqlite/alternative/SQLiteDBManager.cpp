/*
 * Keeps one process-wide SQLite connection inside a shared Connection, so a caller that took
 * connection() still holds a live object after the manager closes or reopens. Closing goes through
 * that shared object, so every holder of it sees the close. openDataBase records the name and
 * seeds a missing file from a resource folder shared by all instances. It then opens the file, and
 * the new connection takes the place of the old one; a failed open drops the old one.
 */
#include <corbelan/sqlite/alternative/SQLiteDBManager.h>

#include <corbelan/sqlite/alternative/AltSqliteSupport_p.h>

#include <bastwick/FileManagerAdditions.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QDir>

#include <sqlite3.h>

namespace {

Corbelan::AltSqlite::ResourceFolder &resources()
{
    static Corbelan::AltSqlite::ResourceFolder folder;
    return folder;
}

} // namespace

SQLiteDBManager::Connection::Connection(sqlite3 *handle)
    : m_handle(handle)
{
}

SQLiteDBManager::Connection::~Connection()
{
    close();
}

void SQLiteDBManager::Connection::close()
{
    // A second close, e.g. closeDataBase followed by the destructor, does nothing.
    if (!m_handle)
        return;
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

SQLiteDBManager &SQLiteDBManager::sharedInstance()
{
    static SQLiteDBManager *manager = new SQLiteDBManager();
    return *manager;
}

SQLiteDBManager::SQLiteDBManager() = default;

SQLiteDBManager::~SQLiteDBManager()
{
    closeDataBase();
}

QString SQLiteDBManager::resourceDirectory()
{
    return resources().path();
}

void SQLiteDBManager::setResourceDirectory(const QString &directory)
{
    resources().setPath(directory);
}

sqlite3 *SQLiteDBManager::dbHandler() const
{
    // Null before any open, after a failed open and after closeDataBase.
    return m_dbHandler ? m_dbHandler->handle() : nullptr;
}

SQLiteDBManager::ConnectionPtr SQLiteDBManager::connection() const
{
    // A Connection that is still held but already closed is not handed out.
    return m_dbHandler && m_dbHandler->handle() ? m_dbHandler : nullptr;
}

bool SQLiteDBManager::openDataBase(const QString &name)
{
    m_dbName = name;
    const QString path = getDBPath();
    createDatabaseIfNeeded();
    XXXLog(QStringLiteral("dbPath= ") + path + QStringLiteral(" \n"));
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open(path.toUtf8().constData(), &handle);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening failed; it must still be closed.
        sqlite3_close_v2(handle);
        // The connection held before belongs to another file (or an older open): DAOs made
        // from now on must not write there under this name.
        m_dbHandler.reset();
        return false;
    }
    // The old Connection closes only when its last holder lets it go, because its destructor calls
    // close.
    m_dbHandler = std::make_shared<Connection>(handle);
    return true;
}

QString SQLiteDBManager::getDBPath() const
{
    return QDir::cleanPath(Bastwick::appPath() + QLatin1Char('/') + m_dbName);
}

void SQLiteDBManager::createDatabaseIfNeeded()
{
    const QString target = getDBPath();
    const bool exists = Bastwick::fileExistsAtPath(target);
    XXXLog(QStringLiteral("\n createEditableCopyOfDatabaseIfNeeded database ") + m_dbName +
           QStringLiteral(" \n"));
    if (exists)
        return;
    Corbelan::AltSqlite::seedIfMissing(QDir::cleanPath(resourceDirectory() + QLatin1Char('/') + m_dbName),
                                       target, __func__, "SQLiteDBManager", __LINE__);
}

void SQLiteDBManager::closeDataBase()
{
    if (m_dbHandler)
        m_dbHandler->close();
    // Other holders keep the Connection, but its handle is already closed.
    m_dbHandler.reset();
}
