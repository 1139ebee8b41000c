/*
 * Supplies the row reading, checking and text building that the export formats share. tableRows
 * and queryRows fetch rows through the kit's database and pass them to readResult, which turns the
 * result into a list of column-name-to-value maps or an error. checkWritable vets names and text
 * values before a format writes them, and sqlHead, sqlInsert, xmlRows, tableEntry and csvRows
 * build file pieces from those maps. The SQL, XML and CSV builders write columns in the table's
 * field order, looking each value up by field name, so map keys that match no field are left out.
 */
#include <kestrune/exchange/DBExportProducers.h>

#include <kestrune/exchange/AppExportConfig.h>
#include <kestrune/exchange/FileFormats_p.h>

#include <kestrune/data/deraz/DerazExport.h>
#include <kestrune/data/model/DBDatabase.h>
#include <kestrune/data/model/DBExport.h>
#include <kestrune/data/model/DBField.h>
#include <kestrune/data/model/DBResultSet.h>
#include <kestrune/data/model/DBTable.h>

#include <bastwick/platform/Log.h>
#include <bastwick/platform/Text.h>

namespace DBExportProducers {

namespace {

const QString kExportDomain = QStringLiteral("com.fenwarp.Deraz.error");

// Logs the text, then stores it through setError as an error of the export domain with code 1.
void fail(Bastwick::Error *error, const QString &text)
{
    XXXLog(text);
    Bastwick::setError(error, Bastwick::Error(kExportDomain, 1, text));
}

std::optional<QVariantList> readResult(const std::shared_ptr<DBResultSet> &result,
                                       const Bastwick::Error &local, Bastwick::Error *error)
{
    // A database error wins over any result that came with it.
    if (!(local == Bastwick::Error())) {
        XXXLog(Bastwick::format("tableData error %@", local.toString()));
        Bastwick::setError(error, local);
        return std::nullopt;
    }
    // No error and no result still counts as a failure, with a text of its own.
    if (!result) {
        fail(error, QStringLiteral("tableData error: the database gave no rows"));
        return std::nullopt;
    }
    return result->tupleAsDictionaryData();
}

bool isDeraz(DBExport &kit)
{
    // The kit's dynamic type picks the quoting: a DerazExport kit gets fixed quotes, any other kit
    // the table's own separator.
    return dynamic_cast<DerazExport *>(&kit) != nullptr;
}

// The table's name in an SQL file, quoted so that any name stays one name: between double
// quotes for a Deraz registry, else between the table's quote text, the quote doubled.
QString tableName(DBExport &kit, const DBTable &table)
{
    const QString quote = isDeraz(kit) ? QStringLiteral("\"") : table.seperatorStr();
    return FileFormats::sqlQuoted(table.name(), quote);
}

} // namespace

std::optional<QVariantList> tableRows(DBExport &kit, const TablePtr &table, const Bastwick::IndexSet *indexes,
                                      Bastwick::Error *error)
{
    const auto db = kit.database();
    if (!table || !db) {
        fail(error, QStringLiteral("no table or no database to export"));
        return std::nullopt;
    }
    Bastwick::Error local;
    // indexes goes to the database as given, null included.
    const auto result = db->tableData(table->name(), indexes, &local);
    return readResult(result, local, error);
}

std::optional<QVariantList> queryRows(DBExport &kit, const QString &sql, const Bastwick::IndexSet *indexes,
                                      TablePtr *table, Bastwick::Error *error)
{
    const auto db = kit.database();
    if (!db) {
        fail(error, QStringLiteral("no database to export"));
        return std::nullopt;
    }
    *table = db->tableWithName(DBHelper::tableNameFromSQL(sql));
    if (!*table) {
        // The writer logs the missing table in its own words; the query stays out of the log.
        Bastwick::setError(error, Bastwick::Error(kExportDomain, 1,
                                                  Bastwick::format("exportQuery table is nil! sql=%@",
                                                                   Bastwick::logText(sql))));
        return std::nullopt;
    }
    Bastwick::Error local;
    // The query runs only once its table is known.
    const auto result = db->executeSQLResult(sql, indexes, &local);
    return readResult(result, local, error);
}

bool checkWritable(const DBTable &table, const QVariantList &rows, bool namesInMarkup, Bastwick::Error *error)
{
    const auto refuse = [&](const QString &why) {
        fail(error, why);
        return false;
    };
    // Markup formats put names into tag attributes, so the table name must be text XML can hold.
    if (namesInMarkup && !FileFormats::xmlCanHold(table.name()))
        return refuse(QStringLiteral("the table name %1 holds characters that cannot be written")
                          .arg(Bastwick::logText(table.name())));
    // Rows are numbered from 1 in the message: index 0 reports row 1.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Every key of every row is checked, including keys that match no field and are never
        // written.
        const QVariantMap values = rows.at(i).toMap();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (namesInMarkup && !FileFormats::xmlCanHold(it.key()))
                return refuse(QStringLiteral("%1: the column name %2 holds characters that cannot be written")
                                  .arg(table.name(), Bastwick::logText(it.key())));
            // Only QString values are checked; values of other types pass.
            if (it.value().metaType() == QMetaType::fromType<QString>() &&
                !FileFormats::survivesAsBytes(it.value().toString()))
                return refuse(
                    QStringLiteral("%1, row %2, column %3: the value cannot be written so that it "
                                   "reads back: it holds a lone surrogate that stands for no byte, or "
                                   "raw bytes that would read back as other text")
                        .arg(table.name())
                        .arg(i + 1)
                        .arg(it.key()));
        }
    }
    return true;
}

QString sqlHead(DBExport &kit, const AppExportConfig &config, const DBTable &table)
{
    QString text;
    // DROP comes before the schema, so with both options the file removes the table and then
    // creates it again.
    if (config.isSQLExportIncludeDropTable())
        text += QStringLiteral("DROP TABLE IF EXISTS %1;\n").arg(tableName(kit, table));
    if (config.isSQLExportIncludeSchema())
        text += table.createTableSQL() + QStringLiteral(";\n");
    return text;
}

QString sqlInsert(DBExport &kit, const DBTable &table, const QVariantList &rows)
{
    // Values and names can take different quotes: a DerazExport kit puts text in single quotes and
    // names in double quotes, other kits use the table's separator for both.
    const QString quote = isDeraz(kit) ? QStringLiteral("'") : table.seperatorStr();
    const QString name = tableName(kit, table);
    const QString columns = table.insertSQLColsString();
    QString text;
    for (const QVariant &row : rows) {
        const QVariantMap values = row.toMap();
        QStringList list;
        for (const auto &field : table.fields()) {
            const QVariant value = values.value(field->name());
            // Nulls go out as the bare word null, never quoted.
            if (FileFormats::isNull(value))
                list.append(QStringLiteral("null"));
            else if (field->isTEXT() || field->isVARCHAR() || field->isDATETIME() ||
                     value.metaType() == QMetaType::fromType<QString>())
                list.append(FileFormats::sqlText(FileFormats::valueText(value), quote));
            else
                list.append(FileFormats::valueText(value));
        }
        // One statement per row; an empty row list gives empty text.
        text += QStringLiteral("insert into %1(%2)  values(%3);\n").arg(name, columns, list.join(','));
    }
    return text;
}

QString xmlRows(const DBTable &table, const QVariantList &rows)
{
    QString text = QStringLiteral("  <table name=\"%1\">\n").arg(FileFormats::xmlEscaped(table.name(), true));
    for (const QVariant &row : rows) {
        const QVariantMap values = row.toMap();
        text += QStringLiteral("    <row>\n");
        for (const auto &field : table.fields()) {
            const QVariant value = values.value(field->name());
            const QString name = FileFormats::xmlEscaped(field->name(), true);
            const QString valueText = FileFormats::valueText(value);
            // Values XML cannot hold go out as Base64 of their file bytes under the encoding
            // attribute, which the importer's xmlRows decodes.
            if (FileFormats::isNull(value)) {
                text += QStringLiteral("      <column name=\"%1\">null</column>\n").arg(name);
            } else if (FileFormats::xmlCanHold(valueText)) {
                text += QStringLiteral("      <column name=\"%1\">%2</column>\n")
                            .arg(name, FileFormats::xmlEscaped(valueText));
            } else {
                text += QStringLiteral("      <column name=\"%1\" %2=\"%3\">%4</column>\n")
                            .arg(name, QLatin1String(FileFormats::kXmlEncodingAttribute),
                                 QLatin1String(FileFormats::kXmlBase64),
                                 QString::fromLatin1(FileFormats::fileBytes(valueText).toBase64()));
            }
        }
        text += QStringLiteral("    </row>\n");
    }
    return text + QStringLiteral("  </table>\n");
}

QVariantMap tableEntry(const DBTable &table, const QVariantList &rows)
{
    // A one-entry map from the table's name to its rows.
    return {{table.name(), rows}};
}

QByteArray csvRows(const AppExportConfig &config, const DBTable &table, const QVariantList &rows)
{
    QByteArray text;
    // Header names follow field order, as each record below does.
    if (config.isCSVExportIncludeColumnHeader()) {
        QStringList header;
        for (const auto &field : table.fields())
            header.append(field->name());
        text += FileFormats::csvRecord(header);
    }
    for (const QVariant &row : rows) {
        const QVariantMap values = row.toMap();
        QStringList fields;
        for (const auto &field : table.fields())
            fields.append(FileFormats::valueText(values.value(field->name())));
        text += FileFormats::csvRecord(fields);
    }
    return text;
}

} // namespace DBExportProducers
