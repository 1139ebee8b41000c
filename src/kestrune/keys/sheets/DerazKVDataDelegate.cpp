/*
 * Adapts editor rows to the table model. setRecords and addData number each DerazKVEditRow by
 * position, and renumber closes the numbers up after removals, moves and layout changes. data
 * serves key and value cells from the row's bounded shown text. setData and setObjectValue both go
 * through store, which reports refusals through valueRefused.
 */
#include <kestrune/keys/sheets/DerazKVDataDelegate.h>

#include <kestrune/data/records/CellText.h>
#include <kestrune/keys/sheets/DerazKVEditRow.h>

DerazKVDataDelegate::DerazKVDataDelegate(const DerazKV &blankRecord, QObject *parent)
    : XXXTableViewDataDelegate(parent)
    , m_blankRecord(blankRecord)
{
    // Rows the base class creates are copies of the blank record, so a new string row starts with
    // the editor's blank ttl.
    setBindClass([this] { return DerazKVEditRow::create(m_blankRecord); });
    // Queued connections run renumber on a later event-loop turn. It touches only rows whose
    // position is stale, so a run after an unchanged layout emits nothing.
    connect(this, &QAbstractItemModel::rowsRemoved, this, &DerazKVDataDelegate::renumber,
            Qt::QueuedConnection);
    connect(this, &QAbstractItemModel::rowsMoved, this, &DerazKVDataDelegate::renumber, Qt::QueuedConnection);
    connect(this, &QAbstractItemModel::layoutChanged, this, &DerazKVDataDelegate::renumber,
            Qt::QueuedConnection);
}

void DerazKVDataDelegate::setRecords(const QList<DerazKV> &records, bool loaded)
{
    RowList rows;
    rows.reserve(records.size());
    for (const DerazKV &record : records) {
        auto row = DerazKVEditRow::create(record, loaded);
        // Positions follow list order from 0; three records get 0, 1 and 2.
        row->setPosition(rows.size());
        rows.append(row);
    }
    setData(rows);
}

void DerazKVDataDelegate::addNewData()
{
    addData(DerazKVEditRow::create(m_blankRecord));
}

void DerazKVDataDelegate::addData(const Row &row)
{
    if (auto edit = std::dynamic_pointer_cast<DerazKVEditRow>(row))
        edit->setPosition(itemCache().size());
    XXXTableViewDataDelegate::addData(row);
}

void DerazKVDataDelegate::renumber()
{
    // The ID column may be absent; rows are still renumbered, and only the change signal is
    // skipped.
    int column = -1;
    for (int i = 0; i < columnDefCount(); ++i) {
        if (columnIdentifier(i) == u"ID")
            column = i;
    }
    qsizetype first = -1;
    qsizetype last = -1;
    // first and last bound the rows whose number changed. Removing row 1 of rows 0 to 3 leaves
    // positions 0, 2, 3. Rows 1 and 2 are then renumbered, and one dataChanged covers rows 1 to 2.
    for (qsizetype i = 0; i < items().size(); ++i) {
        const auto row = editRow(i);
        if (!row || row->position() == i)
            continue;
        row->setPosition(i);
        if (first < 0)
            first = i;
        last = i;
    }
    if (column >= 0 && first >= 0)
        emit dataChanged(index(int(first), column), index(int(last), column));
}

std::shared_ptr<DerazKVEditRow> DerazKVDataDelegate::editRow(qsizetype index) const
{
    return std::dynamic_pointer_cast<DerazKVEditRow>(itemOfRow(index));
}

QVariant DerazKVDataDelegate::data(const QModelIndex &index, int role) const
{
    // What a cell shows is bounded; what an edit starts from (the edit role) is whole. A key
    // or value cell is shown (and styled) from the start of its bytes: its whole text is made
    // only when an edit asks for it.
    if (role != Qt::EditRole &&
        checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        if (const auto row = editRow(index.row())) {
            // Only the key and value columns have shown text; other columns fall through to the
            // base class.
            if (const std::optional<QString> shown = row->shownText(columnIdentifier(index.column()))) {
                if (role == Qt::DisplayRole)
                    return *shown;
                // Other roles of these cells take the column's cell styling and never ask the row
                // for its whole text.
                return isColumnCellRole(role) ? columnCellData(index.column(), QVariant(), role) : QVariant();
            }
        }
    }
    QVariant value = XXXTableViewDataDelegate::data(index, role);
    // Display text from the base class, such as score or ttl, is bounded too.
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QString)
        return Kestrune::boundedText(value.toString());
    return value;
}

bool DerazKVDataDelegate::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Roles other than edit, and invalid indexes, go to the base class unchanged.
    if (role != Qt::EditRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return XXXTableViewDataDelegate::setData(index, value, role);
    // A refused edit announces no change: that would load the cell's open editor with the
    // stored text, over what was typed.
    if (!store(value, index.column(), index.row()))
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant DerazKVDataDelegate::objectValueForTableColumn(int column, qsizetype row) const
{
    if (columnIdentifier(column) == u"ID") {
        const auto object = editRow(row);
        // A row not numbered yet (-1), or one that is not an edit row, shows its index instead.
        return QString::number(object && object->position() >= 0 ? object->position() : row);
    }
    return XXXTableViewDataDelegate::objectValueForTableColumn(column, row);
}

void DerazKVDataDelegate::setObjectValue(const QVariant &value, int column, qsizetype row)
{
    // The result is dropped here; a refusal is already reported through valueRefused.
    store(value, column, row);
}

bool DerazKVDataDelegate::store(const QVariant &value, int column, qsizetype row)
{
    const auto object = editRow(row);
    if (!object)
        return false;
    const QString identifier = columnIdentifier(column);
    // Copied before the change, so the callback receives the row as it was.
    const Row before = object->clone();
    if (!object->setValueForKey(identifier, value)) {
        emit valueRefused(identifier, value.toString());
        return false;
    }
    // The callback is optional. When set, it gets the changed row, its earlier copy and the row
    // index.
    if (rowObjectValueChangedCallback)
        rowObjectValueChangedCallback(object, before, row);
    return true;
}
