/*
 * Wraps one SQLite connection: opening and closing it, running SQL with QVariant arguments, and
 * keeping transactions, savepoints and SQL functions. Every execute call goes through startCall,
 * which checks the handle is open and not busy, then takes a cached or freshly prepared statement
 * (prepareCall) and binds its arguments (bindCall, bindObject). Queries hand the bound statement
 * to a result set that is tracked by raw pointer, while updates step it once here. The flag
 * m_isExecutingStatement guards against nested use: it is set on entry and must be cleared on
 * every way out. Query calls need the object to be owned by a std::shared_ptr, which
 * databaseWithPath provides.
 */
#include <corbelan/sqlite/XXXRWDatabase.h>

#include <corbelan/sqlite/XXXRWResultSet.h>
#include <corbelan/sqlite/XXXRWText_p.h>

#include <bastwick/platform/Assert.h>
#include <bastwick/platform/KeyValue.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QMetaType>
#include <QtCore/QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

namespace {

// Counter shared by the whole process, so each inSavePoint call gets its own name ("dbSavePoint0",
// "dbSavePoint1", …) across all databases and threads; fetch_add never hands out the same number
// twice.
std::atomic<qint64> g_savePointCounter{0};

// Trampoline given to sqlite3_create_function. Its user data is the FunctionBlock that
// makeFunctionNamed keeps alive in m_openFunctions, and an empty block is not called.
void blockSQLiteCallBackFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *block = static_cast<XXXRWDatabase::FunctionBlock *>(sqlite3_user_data(context));
    if (block && *block)
        (*block)(context, argc, argv);
}

// Text of the handle's latest error; with no handle there is nothing to ask, so a fixed text is
// answered.
QString errmsg(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("not an error");
}

} // namespace

// Doubles each single quote so the name can sit inside the single-quoted savepoint statements; o'k
// becomes o''k, giving "savepoint 'o''k';".
QString XXXRWEscapeSavePointName(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

// The factory gives shared ownership, which executeQuery asserts on (weak_from_this) and which
// result sets take through shared_from_this.
std::shared_ptr<XXXRWDatabase> XXXRWDatabase::databaseWithPath(const QString &path)
{
    return std::make_shared<XXXRWDatabase>(path);
}

// Only records the path; no handle exists until open or openWithFlags. The assertion requires a
// SQLite library built thread-safe.
XXXRWDatabase::XXXRWDatabase(const QString &path)
    : m_databasePath(path)
{
    XXXAssert(sqlite3_threadsafe() != 0, QStringLiteral("sqlite3_threadsafe()"));
}

// close releases cached, live and leaked statements and open result sets before the handle itself.
XXXRWDatabase::~XXXRWDatabase()
{
    close();
}

QString XXXRWDatabase::description() const
{
    return QStringLiteral("<XXXRWDatabase: 0x%1>").arg(QString::number(quintptr(this), 16));
}

QString XXXRWDatabase::sqliteLibVersion()
{
    return QString::fromUtf8(sqlite3_libversion());
}

bool XXXRWDatabase::isSQLiteThreadSafe()
{
    return sqlite3_threadsafe() != 0;
}

// A null path opens an in-memory database and an empty one a private temporary database; any other
// path is passed in the local 8-bit encoding.
QByteArray XXXRWDatabase::sqlitePath() const
{
    if (m_databasePath.isNull())
        return QByteArrayLiteral(":memory:");
    if (m_databasePath.isEmpty())
        return QByteArray("");
    return m_databasePath.toLocal8Bit();
}

// ---------------------------------------------------------------------------------------
// Opening and closing

bool XXXRWDatabase::open()
{
    // Read-write, creating the file when it is missing.
    return openWithFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

// An already open database answers true at once, so the flags of the first open stay in force.
bool XXXRWDatabase::openWithFlags(int flags)
{
    if (m_db)
        return true;
    const QByteArray path = sqlitePath();
    // sqlite3_open_v2 can leave a handle even when it fails, which is why m_db is examined below
    // before and after building the message.
    const int rc = sqlite3_open_v2(path.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        XXXLogError(QStringLiteral("error opening!: %1").arg(rc));
        // SQLite's own text says only that the file could not be opened; the system's
        // reason (no permission, a folder in its place) is kept beside it.
        QString message = m_db ? errmsg(m_db) : QString::fromUtf8(sqlite3_errstr(rc));
        // sqlite3_system_errno is the operating system's error number for the failure; 0 means it
        // gave none, and then only SQLite's text is kept.
        if (const int systemError = m_db ? sqlite3_system_errno(m_db) : 0; systemError != 0)
            message += QStringLiteral(": ") + qt_error_string(systemError);
        // The reason outlives the handle, which is closed just below.
        m_openFailure = Bastwick::Error(QStringLiteral("XXXRWDatabase"), rc, message);
        // A failed open leaves no half-open handle behind: a later open really opens.
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // A timeout set before opening takes effect here, converted to milliseconds: 5.0 seconds
    // becomes 5000.
    if (m_busyTimeout > 0)
        sqlite3_busy_timeout(m_db, int(m_busyTimeout * 1000));
    return true;
}

// The order matters: cached statements, result sets and live statements let go of their handles
// before the leaked ones are finalised and the connection closed. It answers true even when
// sqlite3_close_v2 fails, which is only logged.
bool XXXRWDatabase::close()
{
    clearCachedStatements();
    closeOpenResultSets();
    // Statements still held outside the cache give up their handles first, so nothing
    // is finalised twice.
    for (const auto &weak : std::as_const(m_liveStatements)) {
        if (auto statement = weak.lock())
            statement->close();
    }
    m_liveStatements.clear();

    if (!m_db)
        return true;

    // Whatever was prepared on the handle and never finalised goes now.
    while (sqlite3_stmt *leaked = sqlite3_next_stmt(m_db, nullptr)) {
        XXXLogWarning(QStringLiteral("Closing leaked statement"));
        sqlite3_finalize(leaked);
    }
    const int rc = sqlite3_close_v2(m_db);
    if (rc != SQLITE_OK)
        XXXLogError(QStringLiteral("error closing!: %1").arg(rc));
    m_db = nullptr;
    // With the handle gone no transaction can be open, so the flag is reset to match.
    m_inTransaction = false;
    return true;
}

// Probes the handle with a read of sqlite_master. The result set is closed at once so it does not
// stay registered in m_openResultSets.
bool XXXRWDatabase::goodConnection()
{
    if (!m_db)
        return false;
    auto rs = executeQuery(QStringLiteral("select name from sqlite_master where type='table'"));
    if (rs) {
        rs->close();
        return true;
    }
    return false;
}

// Tells only whether a handle is open; the file on disk is not looked at. With m_crashOnErrors the
// logged error also becomes a failed assertion.
bool XXXRWDatabase::databaseExists() const
{
    if (!m_db) {
        const QString text = QStringLiteral("The XXXRWDatabase %1 is not open.").arg(description());
        XXXLogError(text);
        if (m_crashOnErrors)
            XXXAssert(false, text);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Time-outs

void XXXRWDatabase::setRetryTimeout(double seconds)
{
    // Stored for later opens and applied at once to an open handle. openWithFlags only sets a
    // timeout above zero.
    m_busyTimeout = seconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, int(seconds * 1000));
}

// Only logs where it was called and answers -1; the working timeout is set through
// setRetryTimeout.
int XXXRWDatabase::busyRetryTimeout()
{
    XXXLog(QStringLiteral("%1:%2").arg(QString::fromLatin1(__func__)).arg(__LINE__));
    XXXLog(QStringLiteral("XXXRWDB: busyRetryTimeout no longer works, please use retryTimeout"));
    return -1;
}

// The argument is ignored; the call only logs.
void XXXRWDatabase::setBusyRetryTimeout(int)
{
    XXXLog(QStringLiteral("%1:%2").arg(QString::fromLatin1(__func__)).arg(__LINE__));
    XXXLog(QStringLiteral("XXXRWDB: setBusyRetryTimeout does nothing, please use setRetryTimeout:"));
}

// ---------------------------------------------------------------------------------------
// Statement cache

void XXXRWDatabase::setShouldCacheStatements(bool on)
{
    // Dropping the cache closes nothing itself: statements still used by open result sets keep
    // working until released.
    m_shouldCacheStatements = on;
    if (!on)
        m_cachedStatements.clear(); // each statement finalises when its last holder lets go
}

// Several statements may be cached for one exact text. The first that no result set is using and
// that still has a handle is reused, so running a query again while an earlier result set on it is
// open prepares a second statement.
XXXRWStatementPtr XXXRWDatabase::cachedStatementForQuery(const QString &query) const
{
    const auto it = m_cachedStatements.constFind(query);
    if (it == m_cachedStatements.constEnd())
        return {};
    for (const auto &statement : *it) {
        if (!statement->inUse() && statement->statement())
            return statement;
    }
    return {};
}

// Null statements are ignored and each statement is listed once per text.
void XXXRWDatabase::setCachedStatement(const XXXRWStatementPtr &statement, const QString &query)
{
    if (!statement)
        return;
    statement->setQuery(query);
    auto &set = m_cachedStatements[query];
    if (!set.contains(statement))
        set.append(statement);
}

// Closes each cached statement before emptying the cache, so their handles are gone before close
// looks for leaked ones.
void XXXRWDatabase::clearCachedStatements()
{
    for (const auto &set : std::as_const(m_cachedStatements)) {
        for (const auto &statement : set)
            statement->close();
    }
    m_cachedStatements.clear();
}

void XXXRWDatabase::trackStatement(const XXXRWStatementPtr &statement)
{
    // Expired entries are pruned on each add, so the list grows only with statements still alive.
    m_liveStatements.erase(std::remove_if(m_liveStatements.begin(), m_liveStatements.end(),
                                          [](const std::weak_ptr<XXXRWStatement> &w) { return w.expired(); }),
                           m_liveStatements.end());
    m_liveStatements.append(statement);
}

// ---------------------------------------------------------------------------------------
// Result sets

bool XXXRWDatabase::hasOpenResultSets() const
{
    return !m_openResultSets.isEmpty();
}

// Called by a closing result set so this database stops tracking it.
void XXXRWDatabase::resultSetDidClose(XXXRWResultSet *resultSet)
{
    m_openResultSets.remove(resultSet);
}

void XXXRWDatabase::closeOpenResultSets()
{
    // Iterates over a copy, so the loop stays valid however the map changes while result sets
    // close. Entries whose result set is already gone are removed too.
    const auto copy = m_openResultSets;
    for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
        if (auto rs = it.value().lock()) {
            rs->setParentDB(nullptr);
            rs->close();
        }
        m_openResultSets.remove(it.key());
    }
}

QList<XXXRWResultSetPtr> XXXRWDatabase::openResultSets() const
{
    QList<XXXRWResultSetPtr> list;
    // Only result sets still alive are answered.
    for (const auto &weak : m_openResultSets) {
        if (auto rs = weak.lock())
            list.append(rs);
    }
    return list;
}

// ---------------------------------------------------------------------------------------
// Keys and dates

bool XXXRWDatabase::setKey(const QString &key)
{
    // The key is passed on as its UTF-8 bytes.
    return setKeyWithData(key.toUtf8());
}

bool XXXRWDatabase::rekey(const QString &key)
{
    // The new key is passed on as its UTF-8 bytes.
    return rekeyWithData(key.toUtf8());
}

bool XXXRWDatabase::setKeyWithData(const QByteArray &)
{
    return false;
}

bool XXXRWDatabase::rekeyWithData(const QByteArray &)
{
    return false;
}

XXXRWDateFormatter XXXRWDatabase::storeableDateFormat(const QString &format)
{
    // Fixed to UTC (offset 0) and the en_US locale, so stored date text does not depend on the
    // user's time zone or locale.
    return XXXRWDateFormatter(format, QTimeZone(0), QLocale(QStringLiteral("en_US")));
}

QDateTime XXXRWDatabase::dateFromString(const QString &text) const
{
    // Without a date format this answers a null QDateTime, and bindObject stores dates as seconds
    // instead.
    return m_dateFormat ? m_dateFormat->dateFromString(text) : QDateTime();
}

QString XXXRWDatabase::stringFromDate(const QDateTime &date) const
{
    return m_dateFormat ? m_dateFormat->stringFromDate(date) : QString();
}

// ---------------------------------------------------------------------------------------
// Errors and row facts

QString XXXRWDatabase::lastErrorMessage() const
{
    return errmsg(m_db);
}

int XXXRWDatabase::lastErrorCode() const
{
    // With no handle the code is SQLITE_MISUSE, so hadError is true for a closed database.
    return m_db ? sqlite3_errcode(m_db) : SQLITE_MISUSE;
}

bool XXXRWDatabase::hadError() const
{
    const int code = lastErrorCode();
    // SQLITE_OK is 0 and SQLITE_ROW 100, so codes 1 to 99 count as errors, while SQLITE_ROW and
    // SQLITE_DONE do not.
    return code > SQLITE_OK && code < SQLITE_ROW;
}

Bastwick::Error XXXRWDatabase::errorWithMessage(const QString &message) const
{
    return Bastwick::Error(QStringLiteral("XXXRWDatabase"), lastErrorCode(), message);
}

Bastwick::Error XXXRWDatabase::lastError() const
{
    return errorWithMessage(lastErrorMessage());
}

// Shares the in-use flag with the execute calls. While a statement is executing, or with no
// handle, it answers 0, which can also be a real value.
qint64 XXXRWDatabase::readHandle(const std::function<qint64(sqlite3 *)> &read)
{
    if (m_isExecutingStatement) {
        warnInUse();
        return 0;
    }
    if (!m_db)
        return 0;
    m_isExecutingStatement = true;
    const qint64 value = read(m_db);
    m_isExecutingStatement = false;
    return value;
}

qint64 XXXRWDatabase::lastInsertRowId()
{
    // The rowid of the latest successful insert on this connection.
    return readHandle([](sqlite3 *db) { return qint64(sqlite3_last_insert_rowid(db)); });
}

int XXXRWDatabase::changes()
{
    // Rows changed by the latest statement, narrowed to int.
    return int(readHandle([](sqlite3 *db) { return qint64(sqlite3_changes(db)); }));
}

void XXXRWDatabase::warnInUse() const
{
    const QString text = QStringLiteral("The XXXRWDatabase %1 is currently in use.").arg(description());
    XXXLogError(text);
    if (m_crashOnErrors)
        XXXAssert(false, text);
}

// ---------------------------------------------------------------------------------------
// Binding

void XXXRWDatabase::bindObject(const QVariant &object, int column, sqlite3_stmt *statement,
                               QList<QByteArray> *keepAlive)
{
    // Bound with SQLITE_STATIC, so SQLite does not copy the bytes. keepAlive holds them:
    // executeQuery hands them to the statement, and executeUpdate keeps them in the Call until
    // after its step.
    auto bindBytes = [&](const QByteArray &bytes, bool blob) {
        keepAlive->append(bytes);
        const QByteArray &kept = keepAlive->constLast();
        // A zero-length value still binds a pointer (never NULL).
        const char *data = kept.isEmpty() ? "" : kept.constData();
        if (blob)
            sqlite3_bind_blob(statement, column, data, int(kept.size()), SQLITE_STATIC);
        else
            sqlite3_bind_text(statement, column, data, int(kept.size()), SQLITE_STATIC);
    };

    // Nil and null variants become SQL NULL before the type is looked at.
    if (Bastwick::isNilOrNull(object)) {
        sqlite3_bind_null(statement, column);
        return;
    }
    switch (object.metaType().id()) {
    case QMetaType::QByteArray:
        bindBytes(object.toByteArray(), true);
        return;
    // An invalid date is NULL. With a date format it is stored as text, otherwise as real seconds
    // since the epoch: 1500 ms becomes 1.5.
    case QMetaType::QDateTime: {
        const QDateTime date = object.toDateTime();
        if (!date.isValid())
            sqlite3_bind_null(statement, column);
        else if (m_dateFormat)
            bindBytes(XXXRWText::bytesFromText(m_dateFormat->stringFromDate(date)), false);
        else
            sqlite3_bind_double(statement, column, double(date.toMSecsSinceEpoch()) / 1000.0);
        return;
    }
    case QMetaType::Bool:
        sqlite3_bind_int(statement, column, object.toBool() ? 1 : 0);
        return;
    // Characters are stored as their numeric code.
    case QMetaType::Char:
        sqlite3_bind_int(statement, column, int(object.value<char>()));
        return;
    case QMetaType::SChar:
        sqlite3_bind_int(statement, column, int(object.value<signed char>()));
        return;
    case QMetaType::UChar:
        sqlite3_bind_int(statement, column, int(object.value<unsigned char>()));
        return;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        sqlite3_bind_int(statement, column, object.toInt());
        return;
    // UInt goes through 64 bits because values above the int range, such as 4000000000, would not
    // fit sqlite3_bind_int.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, column, object.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The same 64 bits: values above the signed range read back negative.
        sqlite3_bind_int64(statement, column, sqlite3_int64(object.toULongLong()));
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        sqlite3_bind_double(statement, column, object.toDouble());
        return;
    case QMetaType::QString: {
        const QString text = object.toString();
        // Only a null text is NULL; an empty but non-null text binds as empty text.
        if (text.isNull()) {
            sqlite3_bind_null(statement, column); // an absent text is SQL NULL
            return;
        }
        bindBytes(XXXRWText::bytesFromText(text), false);
        return;
    }
    default:
        // Any other type is stored as the text of its description.
        bindBytes(XXXRWText::bytesFromText(XXXRWText::describe(object)), false);
        return;
    }
}

// ---------------------------------------------------------------------------------------
// Running SQL

namespace {

// Binds the arguments of one execute call; answers the number bound.
int bindArguments(XXXRWDatabase *db, sqlite3_stmt *pStmt, const QVariantList *array,
                  const QVariantMap *dictionary, QList<QByteArray> *keepAlive, bool trace)
{
    // With a map the array is ignored. Each key is looked up with a ':' prefix, so "id" binds to
    // ":id". Keys the statement lacks are logged and not counted, so bindCall then sees a count
    // that does not match.
    int bound = 0;
    const int expected = sqlite3_bind_parameter_count(pStmt);
    if (dictionary) {
        for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it) {
            const QByteArray name = ":" + XXXRWText::bytesFromText(it.key());
            const int idx = sqlite3_bind_parameter_index(pStmt, name.constData());
            if (idx > 0) {
                db->bindObject(it.value(), idx, pStmt, keepAlive);
                ++bound;
            } else {
                XXXLogError(QStringLiteral("Could not find index for %1").arg(it.key()));
            }
        }
        return bound;
    }
    // Positional arguments bind in order to 1-based indexes, since bound is incremented before
    // binding. With "?, ?" three arguments bind two and leave the third unused, while one argument
    // binds only one, and bindCall refuses the call.
    while (bound < expected) {
        if (!array || array->size() <= bound)
            break;
        const QVariant &arg = array->at(bound);
        if (trace) {
            if (arg.metaType().id() == QMetaType::QByteArray)
                XXXLog(QStringLiteral("data: %1 bytes").arg(arg.toByteArray().size()));
            else
                XXXLog(QStringLiteral("obj: %1").arg(Bastwick::logText(XXXRWText::describe(arg))));
        }
        ++bound;
        db->bindObject(arg, bound, pStmt, keepAlive);
    }
    return bound;
}

// SQLite stores a NaN as NULL, which would pass for a successful write: the name of the
// first parameter whose argument is NaN (":name", or its 1-based number), else null.
QString nanParameter(sqlite3_stmt *pStmt, const QVariantList *array, const QVariantMap *dictionary)
{
    // With a map, keys are checked in the map's sorted order and the first NaN is named ":key".
    if (dictionary) {
        for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it)
            if (Bastwick::isNaNNumber(it.value()))
                return QStringLiteral(":") + it.key();
        return {};
    }
    if (!array)
        return {};
    const int expected = sqlite3_bind_parameter_count(pStmt);
    // Only arguments that would be bound are checked. A plain "?" has no name, so its number is
    // used: NaN as the second argument of "values (?, ?)" gives "2", and of "(:a, :b)" gives ":b".
    for (int i = 0; i < array->size() && i < expected; ++i) {
        if (!Bastwick::isNaNNumber(array->at(i)))
            continue;
        const char *name = sqlite3_bind_parameter_name(pStmt, i + 1);
        return name ? QString::fromUtf8(name) : QString::number(i + 1);
    }
    return {};
}

} // namespace

// What one execute call holds from its start to its end.
struct XXXRWDatabase::Call
{
    XXXRWStatementPtr statement; // the cached statement object, when one was reused
    // The handle belongs to statement when one was reused; otherwise the call must finalise it or
    // wrap it in a statement object.
    sqlite3_stmt *pStmt = nullptr;
    QList<QByteArray> keepAlive; // the bound text and blob bytes
};

// The steps shared by the query and the update core: the open and in-use checks, the
// trace line, the cached or freshly prepared statement and the binding. False (with the
// flag cleared and the failure logged) when the call stops here; an update's failed
// prepare and a refused NaN argument fill the error.
bool XXXRWDatabase::startCall(const QString &sql, bool isQuery, const QVariantList *arrayArguments,
                              const QVariantMap *dictionaryArguments, Bastwick::Error *error, Call *call)
{
    // The open check comes before the in-use check. From here on, each failing path must clear
    // m_isExecutingStatement, while on success the caller clears it.
    if (!databaseExists())
        return false;
    if (m_isExecutingStatement) {
        warnInUse();
        return false;
    }
    m_isExecutingStatement = true;
    if (m_traceExecution && !sql.isNull())
        XXXLog(QStringLiteral("%1 %2: %3")
                   .arg(description(),
                        isQuery ? QStringLiteral("executeQuery") : QStringLiteral("executeUpdate"),
                        Bastwick::logText(sql)));
    if (!prepareCall(sql, isQuery, error, call)) {
        m_isExecutingStatement = false;
        return false;
    }
    // On success the flag stays set for the caller, which clears it after stepping or handing the
    // statement to a result set.
    if (bindCall(sql, isQuery, arrayArguments, dictionaryArguments, error, call))
        return true;
    // A statement that is not run gives its handle back: a cached one stays cached and
    // usable.
    if (call->statement)
        call->statement->reset();
    else
        sqlite3_finalize(call->pStmt);
    call->pStmt = nullptr;
    m_isExecutingStatement = false;
    return false;
}

// The cached statement for the text, reset, or a freshly prepared one. A failed prepare is
// logged (and fills the error of an update).
bool XXXRWDatabase::prepareCall(const QString &sql, bool isQuery, Bastwick::Error *error, Call *call)
{
    // A cached statement is reset before reuse, so the state of its previous run does not carry
    // over.
    if (m_shouldCacheStatements) {
        call->statement = cachedStatementForQuery(sql);
        if (call->statement) {
            call->pStmt = call->statement->statement();
            call->statement->reset();
            return true;
        }
    }
    const QByteArray bytes = XXXRWText::bytesFromText(sql);
    // The byte count passes the exact UTF-8 length, so SQLite does not need to look for a
    // terminator.
    const int rc = sqlite3_prepare_v2(m_db, bytes.constData(), int(bytes.size()), &call->pStmt, nullptr);
    if (rc == SQLITE_OK)
        return true;
    const QString line =
        QStringLiteral("DB Error: %1 \"%2\"").arg(QString::number(lastErrorCode()), lastErrorMessage());
    if (m_logsErrors) {
        XXXLogError(line);
        XXXLogError(QStringLiteral("DB Query: %1").arg(Bastwick::logText(sql)));
        XXXLogError(QStringLiteral("DB Path: %1").arg(m_databasePath));
    }
    if (m_crashOnErrors)
        XXXAssert(false, line);
    // On failure pStmt may be null, which sqlite3_finalize accepts.
    sqlite3_finalize(call->pStmt);
    call->pStmt = nullptr;
    // Only updates fill the error; a query reports failure by answering no result set.
    if (!isQuery)
        Bastwick::setError(error, errorWithMessage(lastErrorMessage()));
    return false;
}

// Binds the call's arguments; a NaN argument is refused (filling the error) and a count
// that does not match the statement's parameters is logged.
bool XXXRWDatabase::bindCall(const QString &sql, bool isQuery, const QVariantList *arrayArguments,
                             const QVariantMap *dictionaryArguments, Bastwick::Error *error, Call *call)
{
    // NaN is checked before anything is bound, so a refused call leaves no bindings behind.
    if (const QString nan = nanParameter(call->pStmt, arrayArguments, dictionaryArguments); !nan.isNull()) {
        const QString text =
            QStringLiteral("the value for parameter %1 is NaN, which cannot be stored").arg(nan);
        XXXLogError(QStringLiteral("Error: %1 (%2)").arg(text, Bastwick::logText(sql)));
        Bastwick::setError(error, Bastwick::Error(QStringLiteral("XXXRWDatabase"), SQLITE_MISMATCH, text));
        return false;
    }
    const int expected = sqlite3_bind_parameter_count(call->pStmt);
    const int bound = bindArguments(this, call->pStmt, arrayArguments, dictionaryArguments, &call->keepAlive,
                                    m_traceExecution);
    // A mismatch is only logged, so the caller's error is left unfilled.
    if (bound == expected)
        return true;
    if (isQuery)
        XXXLogError(
            QStringLiteral("Error: the bind count is not correct for the # of variables (executeQuery)"));
    else
        XXXLogError(QStringLiteral("Error: the bind count (%1) is not correct for the # of variables in the "
                                   "query (%2) (%3) (executeUpdate)")
                        .arg(QString::number(bound), QString::number(expected), Bastwick::logText(sql)));
    return false;
}

XXXRWResultSetPtr XXXRWDatabase::executeQuery(const QString &sql, const QVariantList *arrayArguments,
                                              const QVariantMap *dictionaryArguments)
{
    // shared_from_this below needs a shared owner; a database made on the stack or with new would
    // fail here.
    XXXAssert(!weak_from_this().expired(),
              QStringLiteral("an XXXRWDatabase must be owned by a std::shared_ptr"));
    Call call;
    if (!startCall(sql, true, arrayArguments, dictionaryArguments, nullptr, &call))
        return {};

    XXXRWStatementPtr statement = call.statement;
    // A freshly prepared statement is tracked, so close can release it even outside the cache. It
    // is cached only when caching is on and the text is not null.
    if (!statement) {
        statement = std::make_shared<XXXRWStatement>(call.pStmt);
        trackStatement(statement);
        if (m_shouldCacheStatements && !sql.isNull())
            setCachedStatement(statement, sql);
    }
    // The bound bytes move to the statement, so they live as long as the result set reads through
    // it.
    statement->keepBoundBuffers(std::move(call.keepAlive));

    auto rs = XXXRWResultSet::resultSetWithStatement(statement, shared_from_this());
    rs->setQuery(sql);
    // Registered by raw pointer; resultSetDidClose removes it by the same key. No row is stepped
    // here.
    m_openResultSets.insert(rs.get(), rs);
    // The use count rises by one for each result set made on the statement.
    statement->setUseCount(statement->useCount() + 1);
    m_isExecutingStatement = false;
    return rs;
}

bool XXXRWDatabase::executeUpdate(const QString &sql, Bastwick::Error *error,
                                  const QVariantList *arrayArguments, const QVariantMap *dictionaryArguments)
{
    Call call;
    if (!startCall(sql, false, arrayArguments, dictionaryArguments, error, &call))
        return false;
    XXXRWStatementPtr statement = call.statement;
    sqlite3_stmt *pStmt = call.pStmt;
    // An update is stepped exactly once.
    const int rc = sqlite3_step(pStmt);
    if (rc != SQLITE_DONE && m_logsErrors) {
        const QString msg = lastErrorMessage();
        if (rc == SQLITE_ERROR)
            XXXLogError(QStringLiteral("Error calling sqlite3_step (%1: %2) SQLITE_ERROR")
                            .arg(QString::number(rc), msg));
        else if (rc == SQLITE_MISUSE)
            XXXLogError(QStringLiteral("Error calling sqlite3_step (%1: %2) SQLITE_MISUSE")
                            .arg(QString::number(rc), msg));
        else
            XXXLogError(QStringLiteral("Unknown error calling sqlite3_step (%1: %2) eu")
                            .arg(QString::number(rc), msg));
        XXXLogError(QStringLiteral("DB Query: %1").arg(Bastwick::logText(sql)));
    }
    // A statement that yields rows gets only its first step and counts as failed, since SQLITE_ROW
    // is not a success below.
    if (rc == SQLITE_ROW)
        XXXLogError(QStringLiteral("A executeUpdate is being called with a query string '%1'")
                        .arg(Bastwick::logText(sql)));

    // A new statement is cached only after it has run; without caching the handle is finalised
    // below instead.
    if (m_shouldCacheStatements && !statement && !sql.isNull()) {
        statement = std::make_shared<XXXRWStatement>(pStmt);
        trackStatement(statement);
        setCachedStatement(statement, sql);
    }
    int closeRc = SQLITE_OK;
    if (statement) {
        statement->setUseCount(statement->useCount() + 1);
        // Resetting keeps a cached statement ready for its next use, while a statement that is not
        // cached is finalised.
        closeRc = sqlite3_reset(pStmt);
        statement->reset();
    } else {
        closeRc = sqlite3_finalize(pStmt);
    }
    // A step error is repeated by reset/finalize; only report what the step did not.
    if (closeRc != SQLITE_OK && closeRc != rc && m_logsErrors) {
        XXXLogError(QStringLiteral("Unknown error finalizing or resetting statement (%1: %2)")
                        .arg(QString::number(closeRc), lastErrorMessage()));
        XXXLogError(QStringLiteral("DB Query: %1").arg(Bastwick::logText(sql)));
    }
    m_isExecutingStatement = false;
    // Only SQLITE_DONE or SQLITE_OK from the step counts as success.
    return rc == SQLITE_DONE || rc == SQLITE_OK;
}

XXXRWResultSetPtr XXXRWDatabase::executeQuery(const QString &sql)
{
    return executeQuery(sql, nullptr, nullptr);
}

XXXRWResultSetPtr XXXRWDatabase::executeQuery(const QString &sql, std::initializer_list<QVariant> arguments)
{
    // The initializer list is copied into a list so its address can be passed to the core.
    const QVariantList list(arguments);
    return executeQuery(sql, &list, nullptr);
}

XXXRWResultSetPtr XXXRWDatabase::executeQuery(const QString &sql, const QVariantList &arguments)
{
    return executeQuery(sql, &arguments, nullptr);
}

XXXRWResultSetPtr XXXRWDatabase::executeQuery(const QString &sql, const QVariantMap &parameters)
{
    return executeQuery(sql, nullptr, &parameters);
}

XXXRWResultSetPtr XXXRWDatabase::executeQueryWithFormat(const QString &format, const QVariantList &arguments)
{
    QString sql;
    QVariantList extracted;
    extractSQL(format, arguments, &sql, &extracted);
    return executeQuery(sql, &extracted, nullptr);
}

bool XXXRWDatabase::executeUpdate(const QString &sql)
{
    return executeUpdate(sql, nullptr, nullptr, nullptr);
}

bool XXXRWDatabase::executeUpdate(const QString &sql, std::initializer_list<QVariant> arguments)
{
    const QVariantList list(arguments);
    return executeUpdate(sql, nullptr, &list, nullptr);
}

bool XXXRWDatabase::executeUpdate(const QString &sql, const QVariantList &arguments)
{
    return executeUpdate(sql, nullptr, &arguments, nullptr);
}

bool XXXRWDatabase::executeUpdate(const QString &sql, const QVariantMap &parameters)
{
    return executeUpdate(sql, nullptr, nullptr, &parameters);
}

bool XXXRWDatabase::executeUpdateWithFormat(const QString &format, const QVariantList &arguments)
{
    QString sql;
    QVariantList extracted;
    extractSQL(format, arguments, &sql, &extracted);
    return executeUpdate(sql, nullptr, &extracted, nullptr);
}

// The initializer-list form that also reports errors through the given pointer.
bool XXXRWDatabase::update(const QString &sql, Bastwick::Error *error,
                           std::initializer_list<QVariant> arguments)
{
    const QVariantList list(arguments);
    return executeUpdate(sql, error, &list, nullptr);
}

// ---------------------------------------------------------------------------------------
// Format extraction

namespace {

// What one conversion of a format stands for: a value taken from the arguments, or a nil
// object, or nothing the extraction knows (the text is then kept as it is).
struct Conversion
{
    // recognised means the conversion is replaced by '?' with value bound; nilObject means the
    // text NULL is written instead.
    bool recognised = false;
    bool nilObject = false;
    QVariant value;
};

Conversion recognisedValue(QVariant value)
{
    return Conversion{true, false, std::move(value)};
}

// The length-prefixed integer conversions (%hi %hu %qi %qu %ld %lu %lld %llu), with `i` on
// the prefix; `i` ends on the conversion's last character when it is one of these.
Conversion readSizedInteger(const QString &format, qsizetype &i, const std::function<QVariant()> &takeArg)
{
    // Reading past the end answers a null QChar, so a format ending in "%l" is not read out of
    // range.
    const auto at = [&](qsizetype k) { return k < format.size() ? format.at(k) : QChar(); };
    const QChar prefix = format.at(i);
    const QChar next = at(i + 1);
    if (prefix == QLatin1Char('h') || prefix == QLatin1Char('q') || prefix == QLatin1Char('l')) {
        // h and q pair with 'i', l with 'd', and 'u' is unsigned for all three: "%hi" gives short,
        // "%qu" unsigned 64-bit, "%ld" long.
        const bool isSigned = next == QLatin1Char(prefix == QLatin1Char('l') ? 'd' : 'i');
        if (isSigned || next == QLatin1Char('u')) {
            ++i;
            const QVariant arg = takeArg();
            if (prefix == QLatin1Char('h'))
                return recognisedValue(isSigned ? QVariant::fromValue(short(arg.toInt()))
                                                : QVariant::fromValue(ushort(arg.toUInt())));
            if (prefix == QLatin1Char('q'))
                return recognisedValue(isSigned ? QVariant(arg.toLongLong()) : QVariant(arg.toULongLong()));
            return recognisedValue(isSigned ? QVariant::fromValue(long(arg.toLongLong()))
                                            : QVariant::fromValue(ulong(arg.toULongLong())));
        }
    }
    // "%lld" and "%llu": i moves two places to the final letter, and the caller's ++i then steps
    // past it.
    if (prefix == QLatin1Char('l') && next == QLatin1Char('l')) {
        const QChar last = at(i + 2);
        if (last == QLatin1Char('d') || last == QLatin1Char('u')) {
            i += 2;
            const QVariant arg = takeArg();
            return recognisedValue(last == QLatin1Char('d') ? QVariant(arg.toLongLong())
                                                            : QVariant(arg.toULongLong()));
        }
    }
    // Unrecognised sequences take no argument.
    return {};
}

// The conversion at `i`, just after a '%'.
Conversion readConversion(const QString &format, qsizetype &i, const std::function<QVariant()> &takeArg)
{
    // Each recognised conversion takes exactly one argument, in order. Past the end, takeArg
    // answers an invalid QVariant, so a %d then binds 0, and a %@ writes NULL into the text.
    switch (format.at(i).unicode()) {
    case '@': {
        const QVariant object = takeArg();
        if (!object.isValid())
            return Conversion{false, true, {}};
        return recognisedValue(object);
    }
    case 'c':
        return recognisedValue(QString(QChar(takeArg().toInt())));
    case 's':
        return recognisedValue(takeArg().toString());
    case 'd':
    case 'D':
    case 'i':
        return recognisedValue(takeArg().toInt());
    case 'u':
    case 'U':
        return recognisedValue(takeArg().toUInt());
    case 'h':
    case 'q':
    case 'l':
        return readSizedInteger(format, i, takeArg);
    case 'f':
        return recognisedValue(takeArg().toDouble());
    case 'g':
        // %g is narrowed to float before binding.
        return recognisedValue(float(takeArg().toDouble()));
    default:
        return {};
    }
}

} // namespace

void XXXRWDatabase::extractSQL(const QString &format, const QVariantList &arguments, QString *sql,
                               QVariantList *extracted)
{
    // last is the previous character of the format, so a conversion letter is read only right
    // after a '%'. For "a = %d and b = %@" with [5, invalid], the result is "a = ? and b = NULL"
    // with extracted values [5]: each '%' is dropped and the letter after it is replaced.
    qsizetype nextArg = 0;
    const std::function<QVariant()> takeArg = [&]() -> QVariant {
        return nextArg < arguments.size() ? arguments.at(nextArg++) : QVariant();
    };
    QChar last;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar current = format.at(i);
        const Conversion conversion =
            last == QLatin1Char('%') ? readConversion(format, i, takeArg) : Conversion();
        if (conversion.recognised) {
            sql->append(QLatin1Char('?'));
            extracted->append(conversion.value);
        } else if (current == QLatin1Char('%') && last != QLatin1Char('%')) {
            // swallowed: the next character is read as a conversion
        } else if (conversion.nilObject) {
            sql->append(QLatin1String("NULL"));
        } else {
            sql->append(current);
        }
        last = current;
    }
}

// ---------------------------------------------------------------------------------------
// Transactions and savepoints

// Runs one transaction statement; on success the transaction flag takes the given state.
bool XXXRWDatabase::transactionStatement(const QString &sql, bool inTransactionAfter)
{
    // Runs through executeUpdate, so the in-use and open checks apply to transaction statements
    // too.
    const bool ok = executeUpdate(sql);
    if (ok)
        m_inTransaction = inTransactionAfter;
    else if (m_db)
        // SQLite may have ended the transaction on its own (a statement that rolled it
        // back, an I/O error): the flag follows the handle, never a stale state.
        m_inTransaction = !sqlite3_get_autocommit(m_db);
    return ok;
}

bool XXXRWDatabase::beginTransaction()
{
    // Exclusive: the locks are taken at the begin, so a busy file fails here, after the busy
    // timeout, rather than at the first write.
    return transactionStatement(QStringLiteral("begin exclusive transaction"), true);
}

bool XXXRWDatabase::beginDeferredTransaction()
{
    // Deferred: no lock is taken until the first read or write inside the transaction.
    return transactionStatement(QStringLiteral("begin deferred transaction"), true);
}

bool XXXRWDatabase::beginImmediateTransaction()
{
    // Immediate: the write lock is taken at the begin, while other connections may still read.
    return transactionStatement(QStringLiteral("begin immediate transaction"), true);
}

bool XXXRWDatabase::commit()
{
    return transactionStatement(QStringLiteral("commit transaction"), false);
}

bool XXXRWDatabase::rollback()
{
    return transactionStatement(QStringLiteral("rollback transaction"), false);
}

namespace {
bool savePointStatement(XXXRWDatabase *db, const char *templ, const QString &name, Bastwick::Error *error)
{
    // A null name is refused with SQLITE_MISUSE before any SQL is built.
    if (name.isNull()) {
        const QString text =
            QStringLiteral("Invalid parameter not satisfying: %1").arg(QStringLiteral("name"));
        XXXLogError(text);
        Bastwick::setError(error, Bastwick::Error(QStringLiteral("XXXRWDatabase"), SQLITE_MISUSE, text));
        return false;
    }
    // The template's %1 receives the escaped name, inside single quotes.
    const QString sql = QString::fromLatin1(templ).arg(XXXRWEscapeSavePointName(name));
    if (!db->executeUpdate(sql)) {
        // A failed statement fills the error from the handle's latest error.
        Bastwick::setError(error, db->lastError());
        return false;
    }
    return true;
}
} // namespace

bool XXXRWDatabase::startSavePointWithName(const QString &name, Bastwick::Error *error)
{
    return savePointStatement(this, "savepoint '%1';", name, error);
}

bool XXXRWDatabase::releaseSavePointWithName(const QString &name, Bastwick::Error *error)
{
    return savePointStatement(this, "release savepoint '%1';", name, error);
}

bool XXXRWDatabase::rollbackToSavePointWithName(const QString &name, Bastwick::Error *error)
{
    return savePointStatement(this, "rollback transaction to savepoint '%1';", name, error);
}

std::optional<Bastwick::Error> XXXRWDatabase::inSavePoint(const SavePointBlock &block)
{
    // Each call gets a fresh name from the shared counter, so nested savepoints do not collide.
    return runInSavePoint(QStringLiteral("dbSavePoint%1").arg(g_savePointCounter.fetch_add(1)), block);
}

std::optional<Bastwick::Error> XXXRWDatabase::runInSavePoint(const QString &name, const SavePointBlock &block)
{
    Bastwick::Error error;
    // When the savepoint cannot be started the block is never run.
    if (!startSavePointWithName(name, &error))
        return error;
    bool shouldRollback = false;
    bool failed = false;
    if (block) {
        // A block that throws leaves nothing behind: its work is rolled back and the
        // savepoint released before the exception goes on.
        auto undo = qScopeGuard([&] {
            rollbackToSavePointWithName(name);
            releaseSavePointWithName(name);
        });
        // The block may set shouldRollback to undo its own work while still ending the savepoint
        // normally.
        block(&shouldRollback);
        undo.dismiss();
    }
    // Rolling back to a savepoint keeps it open, so it is released in both cases. No value means
    // success; an error means the rollback or the release failed.
    if (shouldRollback && !rollbackToSavePointWithName(name, &error))
        failed = true;
    if (!releaseSavePointWithName(name, &error))
        failed = true;
    if (failed)
        return error;
    return std::nullopt;
}

bool XXXRWDatabase::runTransaction(bool deferred, const SavePointBlock &block)
{
    // deferred chooses a deferred begin, otherwise an exclusive one.
    const bool began = deferred ? beginDeferredTransaction() : beginTransaction();
    if (!began) {
        XXXLogError(QStringLiteral("could not begin a transaction: %1").arg(lastErrorMessage()));
        return false;
    }
    bool shouldRollback = false;
    if (block) {
        // A block that throws leaves no transaction open behind it: later writes would
        // otherwise join it and be lost when the connection closes.
        auto undo = qScopeGuard([&] {
            if (m_inTransaction)
                rollback();
        });
        block(&shouldRollback);
        undo.dismiss();
    }
    // The answer is then the rollback's result, so true here means rolled back, not committed.
    if (shouldRollback)
        return rollback();
    // A failed commit can leave the transaction open; m_inTransaction, kept in step with the
    // handle by transactionStatement, tells whether the rollback is still needed.
    if (commit())
        return true;
    XXXLogError(QStringLiteral("could not commit the transaction, rolling back: %1").arg(lastErrorMessage()));
    if (m_inTransaction)
        rollback();
    return false;
}

// ---------------------------------------------------------------------------------------
// SQL functions

void XXXRWDatabase::makeFunctionNamed(const QString &name, int maximumArguments, FunctionBlock block)
{
    // The block is kept in a shared_ptr owned by m_openFunctions, so the pointer handed to SQLite
    // stays valid as long as this database. With no handle open it is kept but not registered, and
    // openWithFlags does not register kept blocks. maximumArguments is SQLite's argument count,
    // where -1 takes any number.
    auto kept = std::make_shared<FunctionBlock>(std::move(block));
    m_openFunctions.append(kept);
    if (!m_db)
        return;
    sqlite3_create_function(m_db, name.toUtf8().constData(), maximumArguments, SQLITE_UTF8, kept.get(),
                            &blockSQLiteCallBackFunction, nullptr, nullptr);
}
