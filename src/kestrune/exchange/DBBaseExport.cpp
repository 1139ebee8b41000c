/*
 * Writes database tables and query results to files in the export format that m_format describes:
 * callbacks (tableFile, databaseFile, queryFile, needsRows) plus the format's log lines. Rows come
 * from DBExportProducers through m_exportDataKit, are checked by rowsWritable, turned into bytes
 * by a format callback and written atomically by exportTextFileAtPath. exportTables writes one
 * file per table or one per database, as config() says; exportTable and exportQuery build a path
 * folder/database/table.ext and hand over to their ToFile variants. Every failure passes through
 * failed(), so the caller's error keeps the first problem.
 */
#include <kestrune/exchange/DBBaseExport.h>

#include <kestrune/exchange/AppExportConfig.h>
#include <kestrune/exchange/DBExportProducers.h>

#include <kestrune/data/model/DBDatabase.h>
#include <kestrune/data/model/DBExport.h>
#include <kestrune/data/model/DBTable.h>

#include <bastwick/FileManagerAdditions.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// Every error raised here uses this domain and code 1; they differ only in their text.
const QString kExportDomain = QStringLiteral("com.fenwarp.Deraz.error");

} // namespace

DBBaseExport::DBBaseExport(QObject *parent)
    : QObject(parent)
{
}

DBBaseExport::DBBaseExport(Format format, QObject *parent)
    : QObject(parent)
    , m_format(std::move(format))
{
}

DBBaseExport::~DBBaseExport() = default;

AppExportConfig *DBBaseExport::config() const
{
    // Falls back to the shared instance whenever m_config holds no object.
    return m_config ? m_config.data() : AppExportConfig::sharedInstance();
}

void DBBaseExport::setConfig(AppExportConfig *config)
{
    m_config = config;
}

bool DBBaseExport::failed(Bastwick::Error *error, const Bastwick::Error &cause)
{
    // m_errorString always takes the newest cause while *error keeps the first, so after two
    // failures the logged text and the returned error can differ; returning false lets callers
    // write return failed(...).
    m_errorString = cause.description;
    // Only a slot still equal to a default Error is filled; a null pointer skips reporting.
    if (error && *error == Bastwick::Error())
        *error = cause;
    return false;
}

bool DBBaseExport::notImplemented(const QString &operation, Bastwick::Error *error)
{
    XXXLog(operation);
    return failed(error, Bastwick::Error(kExportDomain, 1, operation));
}

QString DBBaseExport::fileFailedLine(const QString &line, const QString &path) const
{
    // line carries a %1 that gets the path when the format's logs ask for paths, else the latest
    // failure text.
    return line.arg(m_format.logs.pathInLog ? path : m_errorString);
}

void DBBaseExport::logTableRead(const Bastwick::Error &cause) const
{
    // An empty tableRead line means the format logs nothing for unreadable tables.
    if (!m_format.logs.tableRead.isEmpty())
        XXXLog(m_format.logs.tableRead.arg(cause.toString()));
}

bool DBBaseExport::rowsWritable(const DBTable &table, const QVariantList &rows, Bastwick::Error *error) const
{
    // Formats that can hold any text skip the value check; the others ask checkWritable, which
    // also vets table and column names when namesInMarkup is set.
    return m_format.holdsAnyText ||
           DBExportProducers::checkWritable(table, rows, m_format.namesInMarkup, error);
}

std::optional<QByteArray> DBBaseExport::tableContent(const TablePtr &table, const Bastwick::IndexSet *indexes,
                                                     Bastwick::Error *error)
{
    if (!m_exportDataKit || !table) {
        failed(error, Bastwick::Error(kExportDomain, 1, QStringLiteral("no table or no database to export")));
        return std::nullopt;
    }
    // Starts as an empty list, so a format whose needsRows says no still builds its file, from
    // zero rows; a format with no needsRows callback always reads rows.
    std::optional<QVariantList> rows = QVariantList();
    if (!m_format.needsRows || m_format.needsRows(*this)) {
        rows = DBExportProducers::tableRows(*m_exportDataKit, table, indexes, error);
        // The read error is logged only when the caller gave a slot to hold it, since logTableRead
        // needs the error's text.
        if (!rows && error)
            logTableRead(*error);
    }
    // An unreadable table and an unwritable value both end here with nullopt; the error slot says
    // which.
    if (!rows || !rowsWritable(*table, *rows, error))
        return std::nullopt;
    return m_format.tableFile(*this, *table, *rows, error);
}

bool DBBaseExport::exportTextFileAtPath(const QString &path, const QByteArray &content,
                                        Bastwick::Error *error)
{
    const QFileInfo info(path);
    // A failed mkpath is only logged; the write below still runs and reports its own error if it
    // fails.
    if (!QDir().mkpath(info.absolutePath()))
        XXXLog(Bastwick::format("createPathIfNeded %@ failed", info.absolutePath()));
    QString reason;
    if (!Bastwick::writeFileAtomically(path, content, &reason)) {
        const Bastwick::Error cause(kExportDomain, 1, reason);
        XXXLog(Bastwick::format("exportTextFileAtPath SQL error=%@", cause.toString()));
        return failed(error, cause);
    }
    return true;
}

bool DBBaseExport::writeContent(const QString &path, const std::optional<QByteArray> &content,
                                const Bastwick::Error &cause, Bastwick::Error *error)
{
    // With no content the cause gathered while building it is reported, and no file is touched.
    if (!content)
        return failed(error, cause);
    return exportTextFileAtPath(path, *content, error);
}

bool DBBaseExport::exportTables(const TableList &tables, const QString &dbName, const QString &folder,
                                Bastwick::Error *error)
{
    // Both file callbacks are required up front, though each mode below calls only one of them.
    if (!m_format.tableFile || !m_format.databaseFile || !m_exportDataKit)
        return notImplemented(QStringLiteral("exportTables no implement"), error);
    const QString dbFolder = QDir(folder).filePath(dbName);
    if (!QDir().mkpath(dbFolder)) {
        return failed(error,
                      Bastwick::Error(kExportDomain, 1,
                                      QStringLiteral("the folder %1 could not be made").arg(dbFolder)));
    }
    bool ok = true;
    // One file per table, e.g. dbName "shop", table "items" and ext "csv" give
    // folder/shop/items.csv.
    if (config()->isExportSaveAsSingleFile()) {
        for (const auto &table : tables) {
            // Null entries are skipped and do not fail the export.
            if (!table)
                continue;
            // A fresh cause per table, so one table's failure is never reported for the next.
            Bastwick::Error cause;
            const auto content = tableContent(table, nullptr, &cause);
            const QString path = QDir(dbFolder).filePath(QStringLiteral("%1.%2").arg(table->name(), ext()));
            if (!writeContent(path, content, cause, error)) {
                XXXLog(fileFailedLine(m_format.logs.tableFile, path));
                ok = false; // the other tables are still written
            }
        }
        return ok;
    }
    // A table that cannot be read is left out of the file and still fails the export, with
    // the first such table's error, whether or not it has words.
    std::optional<Bastwick::Error> cause;
    TableRows read;
    for (const auto &table : tables) {
        Bastwick::Error local;
        // Rows are read here for the whole table, without indexes and without the needsRows check
        // that tableContent applies.
        if (const auto rows = DBExportProducers::tableRows(*m_exportDataKit, table, nullptr, &local)) {
            read.append({table, *rows});
            continue;
        }
        logTableRead(local);
        // Only the first unreadable table's error is kept; later ones are just logged.
        if (!cause)
            cause = local;
    }
    // The single file is named after the database: folder/dbName/dbName.ext.
    const QString path = QDir(dbFolder).filePath(QStringLiteral("%1.%2").arg(dbName, ext()));
    Bastwick::Error unwritable;
    // One unwritable table stops the export before anything is written, unlike an unreadable one,
    // which only drops out of the file.
    for (const auto &[table, rows] : std::as_const(read))
        if (!rowsWritable(*table, rows, &unwritable))
            return failed(error, unwritable);
    // When databaseFile gives no content, the first read error is reported, or an empty Error when
    // every table was read.
    if (!writeContent(path, m_format.databaseFile(*this, read), cause.value_or(Bastwick::Error()), error)) {
        XXXLog(fileFailedLine(m_format.logs.databaseFile, path));
        return false;
    }
    // The file was written, yet the export still fails when a table was left out of it.
    if (cause)
        return failed(error, *cause);
    return true;
}

bool DBBaseExport::exportTable(const TablePtr &table, const QString &folder, const QString &query,
                               const Bastwick::IndexSet *indexes, Bastwick::Error *error)
{
    // Every argument is ignored; this overload always fails with the same error.
    Q_UNUSED(table);
    Q_UNUSED(folder);
    Q_UNUSED(query);
    Q_UNUSED(indexes);
    return failed(error,
                  Bastwick::Error(kExportDomain, 1,
                                  QStringLiteral("a table cannot be exported by a query into a folder")));
}

bool DBBaseExport::exportTable(const TablePtr &table, const QString &folder,
                               const Bastwick::IndexSet *indexes, Bastwick::Error *error)
{
    if (!m_format.tableFile)
        return notImplemented(QStringLiteral("exportTable no implement"), error);
    if (!table)
        return failed(error, Bastwick::Error(kExportDomain, 1, QStringLiteral("no table to export")));
    // A table with no database gets an empty database name in its path.
    const QString dbName = table->database() ? table->database()->name() : QString();
    const QString path =
        QDir(QDir(folder).filePath(dbName)).filePath(QStringLiteral("%1.%2").arg(table->name(), ext()));
    return exportTableToFile(table, path, indexes, error);
}

bool DBBaseExport::exportTableToFile(const TablePtr &table, const QString &filePath,
                                     const Bastwick::IndexSet *indexes, Bastwick::Error *error)
{
    if (!m_format.tableFile)
        return notImplemented(QStringLiteral("exportTable filePath no implement"), error);
    Bastwick::Error cause;
    // cause collects what went wrong while the content was built, so writeOneFile can report it
    // when there is none.
    return writeOneFile(filePath, tableContent(table, indexes, &cause), cause, error);
}

bool DBBaseExport::exportQuery(const QString &sql, const QString &folder, const Bastwick::IndexSet *indexes,
                               Bastwick::Error *error)
{
    if (!m_format.tableFile)
        return notImplemented(QStringLiteral("exportQuery query no implement"), error);
    const auto db = m_exportDataKit ? m_exportDataKit->database() : nullptr;
    // The table is found from the SQL text only to name the output file; the query itself runs in
    // exportQueryToFile.
    const auto table = db ? db->tableWithName(DBHelper::tableNameFromSQL(sql)) : nullptr;
    if (!table) {
        XXXLog(m_format.logs.queryTable);
        return failed(error, Bastwick::Error(kExportDomain, 1,
                                             QStringLiteral("no table named in the query: %1").arg(sql)));
    }
    const QString path =
        QDir(QDir(folder).filePath(db->name())).filePath(QStringLiteral("%1.%2").arg(table->name(), ext()));
    return exportQueryToFile(sql, path, indexes, error);
}

bool DBBaseExport::exportQueryToFile(const QString &sql, const QString &filePath,
                                     const Bastwick::IndexSet *indexes, Bastwick::Error *error)
{
    // A format without its own query callback builds query files the way it builds table files.
    const auto &queryFile = m_format.queryFile ? m_format.queryFile : m_format.tableFile;
    if (!queryFile || !m_exportDataKit)
        return notImplemented(QStringLiteral("exportQuery query filePath no implement"), error);
    Bastwick::Error cause;
    TablePtr table;
    std::optional<QByteArray> content;
    // queryRows sets table before it runs the query, so table tells the failures below apart: no
    // table means no database or no table named in the SQL, a table without rows means the query
    // failed.
    const auto rows = DBExportProducers::queryRows(*m_exportDataKit, sql, indexes, &table, &cause);
    if (!rows && !table)
        XXXLog(m_format.logs.queryTable);
    else if (!rows)
        logTableRead(cause);
    else if (rowsWritable(*table, *rows, &cause))
        content = queryFile(*this, *table, *rows, &cause);
    // Every branch ends here; without content writeOneFile reports cause and writes nothing.
    return writeOneFile(filePath, content, cause, error);
}

bool DBBaseExport::writeOneFile(const QString &path, const std::optional<QByteArray> &content,
                                const Bastwick::Error &cause, Bastwick::Error *error)
{
    // Logged before the write attempt, which then fails with cause.
    if (!content && !m_format.logs.noContent.isEmpty())
        XXXLog(m_format.logs.noContent);
    if (writeContent(path, content, cause, error))
        return true;
    // fileFailed is logged only when content existed, so it marks a failed write rather than a
    // failed build.
    if (content && !m_format.logs.fileFailed.isEmpty())
        XXXLog(m_format.logs.fileFailed);
    return false;
}
