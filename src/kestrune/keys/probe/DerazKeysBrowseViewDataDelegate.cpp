/*
 * Turns key records into table rows for the key browser. setUnits replaces all rows with UnitRows
 * built by rowWithUnit. Each row shows its key as cached display text but sorts by the raw key
 * bytes, and data() colours the key cell by the record's type. The query subclass's addData
 * bypasses the browser's null-row assertion.
 */
#include <kestrune/keys/probe/DerazKeysBrowseViewDataDelegate.h>

#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DerazType.h>

#include <bastwick/platform/Assert.h>

DerazKeysBrowseViewDataDelegate::DerazKeysBrowseViewDataDelegate(QObject *parent)
    : XXXTableViewDataDelegate(parent)
{
}

const QString &DerazKeysBrowseViewDataDelegate::UnitRow::keyText() const
{
    // The display text is computed once and kept in the mutable optional. A clone starts with an
    // empty cache and rebuilds it on its first read.
    if (!m_keyText)
        m_keyText = Kestrune::displayText(record().key());
    return *m_keyText;
}

QVariant DerazKeysBrowseViewDataDelegate::UnitRow::valueForKey(const QString &key) const
{
    if (key == QLatin1String("key"))
        return keyText();
    return GadgetRow::valueForKey(key);
}

QVariant DerazKeysBrowseViewDataDelegate::UnitRow::sortValueForKey(const QString &key) const
{
    // Sorting uses the raw key bytes rather than the shortened or escaped display text.
    if (key == QLatin1String("key"))
        return record().key();
    return GadgetRow::sortValueForKey(key);
}

Pavisade::TableRowPtr DerazKeysBrowseViewDataDelegate::UnitRow::clone() const
{
    return std::make_shared<UnitRow>(record());
}

Pavisade::TableRowPtr DerazKeysBrowseViewDataDelegate::rowWithUnit(const DerazUnit &unit)
{
    return std::make_shared<UnitRow>(unit);
}

void DerazKeysBrowseViewDataDelegate::setUnits(const QList<DerazUnit> &units)
{
    RowList rows;
    rows.reserve(units.size());
    for (const DerazUnit &unit : units)
        rows.append(rowWithUnit(unit));
    setData(rows);
}

std::optional<DerazUnit> DerazKeysBrowseViewDataDelegate::unitOfRow(qsizetype row) const
{
    // A null item, or one that is not a UnitRow, gives nullopt.
    const auto unit = std::dynamic_pointer_cast<UnitRow>(itemOfRow(row));
    if (!unit)
        return std::nullopt;
    return unit->record();
}

void DerazKeysBrowseViewDataDelegate::addData(const Row &row)
{
    XXXAssert(row, QStringLiteral("data"));
    XXXTableViewDataDelegate::addData(row);
}

QVariant DerazKeysBrowseViewDataDelegate::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ForegroundRole && index.isValid() &&
        columnIdentifier(index.column()) == QLatin1String("key")) {
        if (const auto unit = unitOfRow(index.row())) {
            const QColor color = DerazTypeColor(quint32(unit->type()));
            // An invalid colour falls through to the default foreground.
            if (color.isValid())
                return color;
        }
    }
    return XXXTableViewDataDelegate::data(index, role);
}

DerazKeysQueryViewDataDelegate::DerazKeysQueryViewDataDelegate(QObject *parent)
    : DerazKeysBrowseViewDataDelegate(parent)
{
}

void DerazKeysQueryViewDataDelegate::addData(const Row &row)
{
    // Calls the table delegate directly, so the browser's assertion is skipped.
    XXXTableViewDataDelegate::addData(row);
}
