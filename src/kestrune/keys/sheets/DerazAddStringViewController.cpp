/*
 * Backs the string editor, where each row is a separate string key with its own value and ttl.
 * Blank rows start with a ttl of -1. kvs() returns each accepted row as its own DerazKV.
 * refreshViewWithData appends a loaded row for the unit without clearing the others.
 */
#include <kestrune/keys/sheets/DerazAddStringViewController.h>

#include <kestrune/data/records/DerazUnit.h>
#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/DerazKVEditRow.h>
#include <kestrune/keys/sheets/EditorColumns.h>

#include <pavisade/tables/NSTableViewEX.h>

#include <QtCore/QLocale>

DerazAddStringViewController::DerazAddStringViewController(QWidget *parent)
    : DerazKeyEditorViewController(DerazKV(QByteArray(), QByteArray(), -1), false, parent)
{
}

XXXNSTableColumnFieldList DerazAddStringViewController::defConfig()
{
    return {Kestrune::editorColumn(tr("Key"), QStringLiteral("key"), 150, 100),
            Kestrune::editorColumn(tr("Value"), QStringLiteral("value"), 150, 100),
            Kestrune::editorColumn(tr("TTL"), QStringLiteral("ttl"), 192, 192)};
}

void DerazAddStringViewController::awakeFromNib()
{
    DerazKeyEditorViewController::awakeFromNib();
    auto *table = static_cast<NSTableViewEX *>(tableView());
    // A double click on empty table space names addNewKVPair as the action, which adds a blank row
    // and moves edit focus to it.
    table->setEmptyDoubleClickTarget(this);
    table->setEmptyDoubleClickAction(QStringLiteral("addNewKVPair"));
}

QVariantList DerazAddStringViewController::kvs()
{
    QVariantList records;
    for (const DerazKV &row : acceptedRows())
        records.append(QVariant::fromValue(row));
    return records;
}

void DerazAddStringViewController::refreshViewWithData(const QVariant &data)
{
    const DerazUnit unit = data.value<DerazUnit>();
    // A unit with no values gets an empty but non-null value, so the row holds an empty string
    // rather than a null one.
    const QByteArray value = unit.values().isEmpty() ? QByteArray("") : unit.values().first();
    // The row is marked loaded, so acceptedRows keeps it even if its key is later blanked.
    dataDelegate()->addData(DerazKVEditRow::create(DerazKV(unit.key(), value, unit.ttl()), true));
}

QString DerazAddStringViewController::leftOutRowsText(qsizetype count) const
{
    return count == 1 ? tr("1 row with no key was left out.")
                      : tr("%1 rows with no key were left out.").arg(QLocale().toString(count));
}
