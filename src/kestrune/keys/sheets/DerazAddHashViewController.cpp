/*
 * Backs the hash editor. Its table has a hash-key column and a value column. refreshViewWithData
 * fills the key fields and replaces the rows with the unit's rows, marked as loaded. kvs() gathers
 * the typed key and the accepted rows into a single DerazHashKV.
 */
#include <kestrune/keys/sheets/DerazAddHashViewController.h>

#include <kestrune/data/records/DerazUnit.h>
#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/EditorColumns.h>

#include <QtCore/QLocale>

DerazAddHashViewController::DerazAddHashViewController(QWidget *parent)
    : DerazKeyEditorViewController(DerazKV(), true, parent)
{
}

XXXNSTableColumnFieldList DerazAddHashViewController::defConfig()
{
    return {Kestrune::editorColumn(tr("Hash Key"), QStringLiteral("key"), 200, 200),
            Kestrune::editorColumn(tr("Value"), QStringLiteral("value"), 292, 292)};
}

QVariantList DerazAddHashViewController::kvs()
{
    DerazHashKV record;
    record.setKey(typedKey());
    // acceptedRows keeps every loaded row, blank or not, and each new row whose field is not
    // blank. The record is returned even when no row is kept.
    record.setPairs(acceptedRows());
    return {QVariant::fromValue(record)};
}

void DerazAddHashViewController::refreshViewWithData(const QVariant &data)
{
    const DerazUnit unit = data.value<DerazUnit>();
    showKeyFields(unit);
    dataDelegate()->setRecords(unit.rows(), true);
}

QString DerazAddHashViewController::leftOutRowsText(qsizetype count) const
{
    return count == 1 ? tr("1 row with no field name was left out.")
                      : tr("%1 rows with no field name were left out.").arg(QLocale().toString(count));
}
