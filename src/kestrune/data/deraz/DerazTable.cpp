/*
 * Builds the SQL a Deraz table's rows are written with: statements with ? marks to bind, and
 * INSERT and UPDATE statements whose values are spelled into the text by sqlLiteral. A value
 * becomes NULL, an X'hex' blob, a bare number in a numeric column, or quoted text with its quotes
 * doubled. A row is found by its key values, or by rowid in a table without keys. numberOfRecords
 * asks the owning connection for COUNT(*).
 */
#include <kestrune/data/deraz/DerazTable.h>

#include <kestrune/data/model/DBConnection.h>
#include <kestrune/data/model/DBDatabase.h>
#include <kestrune/data/model/DBResultSet.h>

#include <corbelan/services/XXXHelper.h>

#include <bastwick/ByteText.h>
#include <bastwick/IndexSet.h>
#include <bastwick/platform/KeyValue.h>
#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cmath>

namespace {

// The key condition's start, which every row meets until a key's term is added.
const QString kEveryRow = QStringLiteral(" 1=1 ");

// The text's own quotes are doubled first, so it's becomes 'it''s'.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + DerazTable::valueFormat(text) + QLatin1Char('\'');
}

// The text of a value as it is stored: bytes decoded losslessly, dates in the database
// date form, numbers in the C locale.
QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return Bastwick::textFromBytes(value.toByteArray());
    case QMetaType::QDateTime:
        // Seconds only and no time zone: any milliseconds of the value are dropped.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

// A number written bare, or nothing when the value is not a number.
std::optional<QString> numberText(const QVariant &value)
{
    if (const std::optional<QString> integer = Bastwick::integerText(value))
        return integer;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // NaN and infinities have no SQL number form, so sqlLiteral quotes them as text instead.
        if (!std::isfinite(d))
            return std::nullopt;
        // The shortest text that reads back as the same double (0.1 stays 0.1); QString::number
        // ignores the locale, so there are no group marks or decimal commas.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QString: {
        // An optional sign, then digits with an optional fraction or a fraction after a leading
        // dot, then an optional exponent. '12', '-3.', '.5' and '1e9' pass; '1,5', '0x1F' and an
        // empty text do not.
        static const QRegularExpression number(
            QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
        // Surrounding spaces are dropped, so " 42 " is written as 42.
        const QString text = value.toString().trimmed();
        if (number.match(text).hasMatch())
            return text;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString joined(const QStringList &parts, const char *separator)
{
    return parts.join(QLatin1String(separator));
}

} // namespace

QString DerazTable::insertSQLString() const
{
    QStringList marks;
    // One mark per field, so three fields give ?,?,? and values are bound in fields() order.
    for (qsizetype i = 0; i < fields().size(); ++i)
        marks.append(QStringLiteral("?"));
    return Bastwick::format("INSERT OR REPLACE INTO %@ (%@) values (%@) ", name(), insertSQLColsString(),
                            joined(marks, ","));
}

QString DerazTable::updateSQLString()
{
    QStringList sets;
    // Non-key fields come before the key terms of the where, so values bind non-key fields first,
    // then the keys.
    for (const DBFieldPtr &field : fieldsExcludeKeys())
        sets.append(Bastwick::format(" %@ = ? ", field->name()));
    return Bastwick::format("UPDATE %@ SET %@ where %@ ", name(), joined(sets, ","), keySQLString());
}

QString DerazTable::keySQLString() const
{
    QStringList terms;
    for (const DBFieldPtr &field : keys())
        terms.append(Bastwick::format(" %@ = ? ", field->name()));
    return joined(terms, " AND ");
}

QString DerazTable::deleteSQLString() const
{
    // No condition: this deletes every row unless one is appended.
    return Bastwick::format("DELETE  FROM %@ ", name());
}

qint64 DerazTable::numberOfRecords() const
{
    const auto &owner = database();
    // A missing database or connection, a failed query, no record or a null count all give 0.
    if (!owner || !owner->connection())
        return 0;
    const auto result = owner->connection()->executeSQL(
        Bastwick::format("SELECT COUNT(*) as count FROM %@", name()), nullptr);
    if (!result)
        return 0;
    const auto records = result->recordsAtIndexes(Bastwick::IndexSet(0));
    if (records.isEmpty() || !records.last())
        return 0;
    const QVariant count = records.last()->valueForKey(QStringLiteral("count"));
    const qint64 n = Bastwick::isNilOrNull(count) ? 0 : count.toLongLong();
    // A negative count is read as 0.
    return n < 0 ? 0 : n;
}

QString DerazTable::valueFormat(const QString &text)
{
    QString out = text;
    // Only single quotes are doubled; every other character, a backslash included, passes
    // unchanged.
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

bool DerazTable::isNumberColumn(const DBField &field)
{
    // Text, date and blob kinds are ruled out before the numeric parts are searched. A type such
    // as DATETIME or TINYTEXT is therefore never taken as a number.
    if (field.isTEXT() || field.isVARCHAR() || field.isDATETIME() || field.isBLOB())
        return false;
    const QString type = field.type().toUpper();
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) ||
        type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("BLOB")) ||
        type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return false;
    // These are parts of names, not whole names: BIGINT, FLOAT8, DOUBLE PRECISION, NUMERIC,
    // DECIMAL and BOOLEAN all match.
    static const char *const numeric[] = {"INT", "REAL", "FLOA", "DOUB", "NUM", "DEC", "BOOL", "BIT"};
    for (const char *part : numeric) {
        if (type.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

QString DerazTable::sqlLiteral(const DBField &field, const QVariant &value)
{
    if (Bastwick::isNilOrNull(value))
        return QStringLiteral("NULL");
    // Bytes in a blob column are written as hex, so 0x01 0xFF becomes X'01ff'; anything else in a
    // blob column is quoted text.
    const bool blob = field.isBLOB() || field.type().toUpper().contains(QLatin1String("BLOB"));
    if (blob && value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
    // Only a value that reads as a finite number is written bare, so 'abc' in an INT column stays
    // quoted.
    if (!blob && isNumberColumn(field)) {
        if (const auto number = numberText(value))
            return *number;
    }
    return quoted(textOf(value));
}

std::optional<QString> DerazTable::keyWhereStringWithData(const QVariantMap &row) const
{
    const FieldList keyFields = keys();
    if (keyFields.isEmpty()) {
        // A missing rowid converts to 0 and is refused like rowid 0.
        const qint64 rowid = row.value(QStringLiteral("rowid")).toLongLong();
        if (rowid == 0) {
            XXXLog(QStringLiteral("keyWhereStringWithTableName Error!"));
            return std::nullopt;
        }
        return Bastwick::format(" rowid = %ld ", rowid);
    }
    // Starting from kEveryRow lets each key term begin with and: keys id (INTEGER) = 5 and name =
    // "a" give " 1=1  and id=5 and name='a'".
    QString condition = kEveryRow;
    for (const DBFieldPtr &field : keyFields) {
        const QVariant value = row.value(field->name());
        if (Bastwick::isNilOrNull(value)) {
            // An auto-increment key without a value is left out of the condition;
            // buildUpdateSQLWithData then refuses a condition that kept no key.
            if (field->isAutoIncrement())
                continue;
            XXXLog(Bastwick::format("keyWhereStringWithTableName error:key value is null,table =%@", name()));
            return std::nullopt;
        }
        condition += QStringLiteral(" and ") + field->name() + QLatin1Char('=') + sqlLiteral(*field, value);
    }
    return condition;
}

std::optional<QString> DerazTable::buildInsertSQLWithData(const QVariantMap &row) const
{
    QStringList columns;
    QStringList values;
    for (const DBFieldPtr &field : fields()) {
        const auto it = row.constFind(field->name());
        // Fields absent from the row are left out of both lists, so the database chooses their
        // values.
        if (it == row.cend())
            continue;
        columns.append(QLatin1Char('\'') + field->name() + QLatin1Char('\''));
        // An empty auto-increment key is written as NULL, not as its empty value.
        if (XXXHelper::isEmpty(*it) && field->isKey() && field->isAutoIncrement())
            values.append(QStringLiteral("NULL"));
        else
            values.append(sqlLiteral(*field, *it));
    }
    // A row that names no field of the table gives no statement.
    if (columns.isEmpty())
        return std::nullopt;
    return Bastwick::format("insert  into  %@ (%@)  values ( %@ ) ", name(), joined(columns, ","),
                            joined(values, ","));
}

std::optional<QString> DerazTable::buildUpdateSQLWithData(const QVariantMap &row) const
{
    const auto condition = keyWhereStringWithData(row);
    if (!condition)
        return std::nullopt;
    // A condition from which every key was passed over (an auto-increment key without a
    // value) holds for every row: such an update would change the whole table.
    if (*condition == kEveryRow) {
        XXXLog(
            Bastwick::format("buildUpdateSQLWithData: no key value, so no row to update, table =%@", name()));
        return std::nullopt;
    }
    QStringList assignments;
    for (const DBFieldPtr &field : fields()) {
        // Keys are never assigned: they only pick the row in the WHERE.
        if (field->isKey())
            continue;
        const auto it = row.constFind(field->name());
        if (it == row.cend())
            continue;
        assignments.append(field->name() + QLatin1Char('=') + sqlLiteral(*field, *it));
    }
    // A row holding only key fields has nothing to set.
    if (assignments.isEmpty())
        return std::nullopt;
    // For example: "UPDATE t set name='b' WHERE  1=1  and id=5  ".
    return Bastwick::format("UPDATE %@ set %@ WHERE %@  ", name(), joined(assignments, ","), *condition);
}
