/*
 * Keeps one process-wide database manager that, when asked to open a name, copies the seed
 * database from m_resourcePath to the application path if no file is there yet. It then opens that
 * path twice: directly as an XXXRWDatabase and as an XXXRWDatabaseQueue whose connection caches
 * statements. openDataBase sets m_dbName, and getDBPath builds the path from it, so openDataBase
 * has to run before the path means anything. openDataBase and closeDataBase hold m_dbMutex while
 * they touch the handles.
 */
#include <corbelan/sqlite/alternative/DBManager.h>

#include <corbelan/sqlite/alternative/AltSqliteSupport_p.h>

#include <bastwick/FileManagerAdditions.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>

namespace {

// The lines of openDataBase carry no function-and-line prefix.
void logPlain(const QString &message, QtMsgType type = QtDebugMsg)
{
    const QLoggingCategory &category = Bastwick::logCategory(KESTRUNE_LOG_CATEGORY);
    if (!category.isEnabled(type))
        return;
    // With no file, line or function given, the message carries only the category name.
    QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
    if (type == QtDebugMsg)
        logger.debug().noquote() << message;
    else
        logger.warning().noquote() << message;
}

} // namespace

DBManager *DBManager::sharedDBManager()
{
    // Built on the first call; a function-local static is initialised once even when several
    // threads call at the same time.
    static DBManager *manager = new DBManager();
    return manager;
}

DBManager::DBManager() = default;
DBManager::~DBManager() = default;

QString DBManager::getDBPath() const
{
    // cleanPath removes a doubled slash, e.g. "/data/" + "/" + "app.db" becomes "/data/app.db".
    return QDir::cleanPath(Bastwick::appPath() + QLatin1Char('/') + m_dbName);
}

bool DBManager::openDataBase(const QString &name)
{
    m_dbName = name;
    const QString path = getDBPath();
    // The seed is copied before either handle opens, so both handles open the copied file. This
    // step runs outside m_dbMutex.
    createDatabaseIfNeeded();
    logPlain(QStringLiteral("dbPath= ") + path + QStringLiteral(" \n"));

    QMutexLocker lock(&m_dbMutex);
    m_db = XXXRWDatabase::databaseWithPath(path);
    m_queue = XXXRWDatabaseQueue::databaseQueueWithPath(path);
    // A missing queue ends the open before m_db is opened; m_db and m_queue keep what was just
    // assigned to them.
    if (!m_queue) {
        logPlain(QStringLiteral("error opening the database with queue!"), QtWarningMsg);
        return false;
    }
    m_queue->inDatabase([](XXXRWDatabase *db) {
        if (db)
            db->setShouldCacheStatements(true);
    });
    if (!m_db->open()) {
        logPlain(QStringLiteral("error opening the database!"), QtWarningMsg);
        return false;
    }
    return true;
}

void DBManager::closeDataBase()
{
    QMutexLocker lock(&m_dbMutex);
    if (m_db)
        m_db->close();
}

void DBManager::createDatabaseIfNeeded()
{
    const QString target = getDBPath();
    const bool exists = Bastwick::fileExistsAtPath(target);
    XXXLog(QStringLiteral("\n createEditableCopyOfDatabaseIfNeeded database ") + m_dbName +
           QStringLiteral(" \n"));
    // An existing file is kept whatever it holds. seedIfMissing also never replaces a file that
    // appears in the meantime, and it logs under this function's name.
    if (exists)
        return;
    Corbelan::AltSqlite::seedIfMissing(QDir::cleanPath(m_resourcePath + QLatin1Char('/') + m_dbName), target,
                                       __func__, "DBManager", __LINE__);
}
