/*
 * Implements the shared import and export bases and the Deraz subclasses. SQL import splits its
 * text into statements that stand outside quoted literals and runs each non-blank one on the
 * database. Export writers are looked up by type: first among kits registered on the object, then
 * among default classes created by name through the class registry and kept per type. Type codes
 * also map to list indexes and back.
 */
#include <kestrune/data/deraz/DerazExport.h>
#include <kestrune/data/deraz/DerazImport.h>
#include <kestrune/data/model/DBExport.h>
#include <kestrune/data/model/DBImport.h>

#include <kestrune/data/model/DBDatabase.h>
#include <kestrune/data/model/DBTable.h>

#include <bastwick/StringAdditions.h>
#include <bastwick/platform/ClassRegistry.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

namespace {

// The statements of an SQL text: split at each ";" that stands outside a quoted literal
// ('…', "…" or `…`, a doubled quote staying inside), the ";" dropped.
QStringList splitStatements(const QString &sql)
{
    QStringList statements;
    QString current;
    // The open quote character while inside a literal, null outside one; a ";" splits only while
    // it is null.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            current.append(c);
            if (c == quote) {
                // A doubled quote, as in 'it''s', is appended as a pair and the literal stays
                // open.
                if (i + 1 < sql.size() && sql.at(i + 1) == quote)
                    current.append(sql.at(++i));
                else
                    quote = QChar();
            }
        } else if (c == QLatin1Char(';')) {
            statements.append(current);
            current.clear();
        } else {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
                quote = c;
            current.append(c);
        }
    }
    // Text after the last ";" becomes the final statement, so "a;" yields "a" and an empty one,
    // which importSQL skips.
    statements.append(current);
    return statements;
}

} // namespace

DBImport::~DBImport() = default;

bool DBImport::importData2Table(const std::shared_ptr<DBTable> &table, const QVariantList &data,
                                Bastwick::Error *error)
{
    return false;
}

bool DBImport::importData2TableWithName(const QString &name, const QVariantList &data, Bastwick::Error *error)
{
    const auto db = database();
    return importData2Table(db ? db->tableWithName(name) : nullptr, data, error);
}

bool DBImport::importSQL(const QString &sql, Bastwick::Error *error)
{
    const auto db = database();
    // Without a database the result is false and error is left untouched.
    if (!db)
        return false;
    bool all = true;
    const QStringList statements = splitStatements(sql);
    for (const QString &statement : statements) {
        if (Bastwick::trim(statement).isEmpty())
            continue;
        Bastwick::Error local;
        // A failing statement does not stop the rest: all turns false and error ends up holding
        // the last failure.
        if (!db->executeSQL(statement, &local)) {
            XXXLog(Bastwick::format("importSQL error.userInfo=%@", local.toString()));
            Bastwick::setError(error, local);
            all = false;
        }
    }
    XXXLog(Bastwick::format("importSQLDataFile sql =%@ ", Bastwick::logText(sql)));
    return all;
}

DBExport::~DBExport() = default;

qint64 DBExport::exportTypeAsindex(qint64 type)
{
    // Types 8 to 11 map to indexes 1 to 4, and any other type maps to 0; exportTypeFromIndex
    // reverses this, so 9 gives 2 and 2 gives 9, while an index outside 0..4 gives -1.
    switch (type) {
    case 8:
        return 1;
    case 9:
        return 2;
    case 10:
        return 3;
    case 11:
        return 4;
    default:
        return 0;
    }
}

qint64 DBExport::exportTypeFromIndex(qint64 index)
{
    static const qint64 types[] = {0, 8, 9, 10, 11};
    return (index >= 0 && index < 5) ? types[index] : -1;
}

QString DBExport::defaultExportClassName(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("DBSQLExport");
    case 8:
        return QStringLiteral("DBJSONExport");
    case 9:
        return QStringLiteral("DBCSVExport");
    case 10:
        return QStringLiteral("DBXMLExport");
    case 11:
        return QStringLiteral("DBPListExport");
    default:
        return QString();
    }
}

std::shared_ptr<QObject> DBExport::exportKitByExportType(int type)
{
    {
        // The lock is released before defaultExportWithType, which takes the same non-recursive
        // mutex. A registered kit takes precedence over the default one.
        QMutexLocker lock(&m_kitLock);
        if (auto kit = m_exportCache.value(type))
            return kit;
    }
    return defaultExportWithType(type);
}

void DBExport::registerExportKit(std::shared_ptr<QObject> kit, int type)
{
    if (!kit)
        return;
    QMutexLocker lock(&m_kitLock);
    // Registering again for the same type replaces the earlier kit.
    m_exportCache.insert(type, std::move(kit));
}

std::shared_ptr<QObject> DBExport::defaultExportWithType(int type)
{
    const QString name = defaultExportClassName(type);
    if (name.isEmpty())
        return nullptr;
    QMutexLocker lock(&m_kitLock);
    if (auto kit = m_defaultKits.value(type))
        return kit;
    // A failed creation is not kept, so the next call tries again; a created kit is shared by
    // every later call for that type.
    std::shared_ptr<QObject> kit(Bastwick::ClassRegistry::instance().createObject(name));
    if (!kit) {
        XXXLog(Bastwick::format("no writer class %@ is registered", name));
        return nullptr;
    }
    m_defaultKits.insert(type, kit);
    return kit;
}

DerazImport::DerazImport(const std::shared_ptr<DBDatabase> &database)
    : DBImport(database)
{
}

DerazImport::~DerazImport() = default;

DerazExport::DerazExport(const std::shared_ptr<DBDatabase> &database)
    : DBExport(database)
{
    registerExportKit();
}

DerazExport::~DerazExport() = default;

void DerazExport::registerExportKit() {}
