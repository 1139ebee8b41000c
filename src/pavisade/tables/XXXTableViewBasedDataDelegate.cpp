/*
 * A table model holds a full list of shared row objects (m_itemCache) and a visible list (m_items)
 * that an optional predicate derives from it. Changes edit the full list and then call filterData,
 * which recomputes the visible list. applyVisible turns the old visible list into the new one with
 * remove, layout and insert signals instead of a reset, so selections and persistent indexes
 * follow their rows. Caller indexes are visible positions, which cachePosition maps to full-list
 * positions. Cells are read through the column definitions' identifiers, and rows are reordered
 * only by drags from this same model.
 */
#include <pavisade/tables/XXXTableViewBasedDataDelegate.h>

#include <pavisade/tables/ColumnDefStore_p.h>
#include <pavisade/tables/TableViewExtension.h>

#include <bastwick/platform/Assert.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtCore/QIODevice>
#include <QtCore/QMimeData>
#include <QtWidgets/QTableView>

#include <algorithm>

// The single MIME format, used both to encode a drag and to check a drop.
const char XXXTableViewDragDataTypeName[] = "XXXTableViewDragDataTypeName";

// A precondition of the list operations; the message is the condition's documented text.
#define XXX_LIST_PRECONDITION(condition, text)                                                               \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::Bastwick::assertionFailure(text, __func__, __FILE__, __LINE__, QString());                     \
    } while (false)

namespace {

// The rows of one drag, with the model they were dragged from: drops are taken only
// from the same table.
class TableRowDragData : public QMimeData
{
    Q_OBJECT

public:
    // A weak pointer to the model that made the drag; dropTarget refuses any drag whose source is
    // not the receiving model.
    QPointer<const XXXTableViewBasedDataDelegate> source;
};

QByteArray encodeRows(const QList<qint64> &rows)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Row numbers travel as a QDataStream list of qint64.
    out << rows;
    return bytes;
}

QList<qint64> decodeRows(const QByteArray &bytes)
{
    QList<qint64> rows;
    QDataStream in(bytes);
    in >> rows;
    // Truncated or malformed bytes give an empty list, which dropTarget treats as nothing to drop.
    if (in.status() != QDataStream::Ok)
        return {};
    return rows;
}

} // namespace

XXXTableViewBasedDataDelegate::XXXTableViewBasedDataDelegate(QObject *parent)
    : QAbstractTableModel(parent)
    , m_bindClass([] { return Pavisade::DictionaryRow::create(); })
{
    m_itemCache.reserve(4);
    m_items.reserve(4);
}

XXXTableViewBasedDataDelegate::~XXXTableViewBasedDataDelegate() = default;

// --- Contents -------------------------------------------------------------------------

void XXXTableViewBasedDataDelegate::setData(const RowList &data)
{
    // The full list is replaced and shown unfiltered; the predicate takes effect only at the next
    // filterData.
    m_itemCache = data;
    applyVisible(data);
}

void XXXTableViewBasedDataDelegate::setItems(const RowList &items)
{
    // Only the visible list changes; the next filterData rebuilds it from m_itemCache.
    applyVisible(items);
}

void XXXTableViewBasedDataDelegate::addData(const Row &row)
{
    // A null row is ignored.
    if (!row)
        return;
    m_itemCache.append(row);
    filterData();
}

void XXXTableViewBasedDataDelegate::addData(const RowList &rows)
{
    for (const Row &row : rows) {
        if (row)
            m_itemCache.append(row);
    }
    filterData();
}

void XXXTableViewBasedDataDelegate::addData(const Row &row, qsizetype index)
{
    if (!row)
        return;
    XXX_LIST_PRECONDITION(index >= 0 && index <= m_items.size(), "index<=(self.items.count)");
    // Inserts before the full-list position of the visible row at the index, or at the end of the
    // full list when the index equals the visible count. For example, with visible [B, D] from
    // full [A, B, C, D], index 1 inserts at full position 3, before D.
    const qsizetype position = index < m_items.size() ? cachePosition(index) : m_itemCache.size();
    m_itemCache.insert(position, row);
    filterData();
}

void XXXTableViewBasedDataDelegate::addNewData()
{
    if (m_bindClass)
        addData(m_bindClass());
}

void XXXTableViewBasedDataDelegate::addEmptyRow()
{
    addNewData();
    // Edits column 0 of the last visible row, which is the new row when the predicate keeps it and
    // the full list is not otherwise ordered.
    if (m_owner)
        Pavisade::setEditFoucusAtColumn(m_owner, 0);
}

void XXXTableViewBasedDataDelegate::addEmptyRow(QObject *sender)
{
    Q_UNUSED(sender);
}

// --- Filtering ------------------------------------------------------------------------

XXXTableViewBasedDataDelegate::RowList XXXTableViewBasedDataDelegate::filtered() const
{
    // With no predicate every row of the full list is visible.
    if (!m_predicate)
        return m_itemCache;
    RowList rows;
    for (const Row &row : m_itemCache) {
        if (m_predicate(row))
            rows.append(row);
    }
    return rows;
}

void XXXTableViewBasedDataDelegate::filterData()
{
    applyVisible(filtered());
}

void XXXTableViewBasedDataDelegate::setPredicate(const Pavisade::RowPredicate &predicate)
{
    m_predicate = predicate;
}

void XXXTableViewBasedDataDelegate::setPredicate(const QString &format)
{
    // Neither setter refilters; the visible list changes at the next filterData.
    m_predicate = Pavisade::predicateWithFormat(format);
}

void XXXTableViewBasedDataDelegate::cancelFilter()
{
    // Shows every row but keeps the predicate, so the next filterData applies it again.
    applyVisible(m_itemCache);
}

// --- Removal and reordering -----------------------------------------------------------

qsizetype XXXTableViewBasedDataDelegate::cachePosition(qsizetype visibleIndex) const
{
    const Row &row = m_items.at(visibleIndex);
    // The fast path applies when the same object sits at the same position and has not appeared
    // earlier in the visible list.
    if (visibleIndex < m_itemCache.size() && m_itemCache.at(visibleIndex) == row &&
        std::count(m_items.cbegin(), m_items.cbegin() + visibleIndex, row) == 0)
        return visibleIndex;
    // The same row object may be listed more than once: take the same occurrence.
    qsizetype occurrence = std::count(m_items.cbegin(), m_items.cbegin() + visibleIndex, row);
    // Counting earlier appearances picks the matching appearance in the full list. For example,
    // with visible [X, X], index 1 gives occurrence 1 and so the second X of the full list.
    for (qsizetype i = 0; i < m_itemCache.size(); ++i) {
        if (m_itemCache.at(i) == row && occurrence-- == 0)
            return i;
    }
    // -1 means the visible row is not in the full list.
    return -1;
}

void XXXTableViewBasedDataDelegate::deleteData(const Bastwick::IndexSet &indexes)
{
    if (indexes.isEmpty())
        return;
    // The precondition checks only the largest index of the set.
    XXX_LIST_PRECONDITION(indexes.lastIndex() < m_items.size(), "index<=(self.items.count-1)");
    QList<qsizetype> positions;
    for (qint64 index : indexes)
        positions.append(cachePosition(index));
    // Positions are removed from the highest down, so a removal never shifts one still to come,
    // and -1 positions are skipped.
    std::sort(positions.begin(), positions.end());
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        if (*it >= 0)
            m_itemCache.removeAt(*it);
    }
    filterData();
}

void XXXTableViewBasedDataDelegate::deleteData(const RowList &rows)
{
    for (const Row &row : rows)
        m_itemCache.removeIf([&](const Row &r) { return Pavisade::rowsEqual(r, row); });
    filterData();
}

void XXXTableViewBasedDataDelegate::deleteData(const Row &row)
{
    deleteData(RowList{row});
}

void XXXTableViewBasedDataDelegate::deleteDataAtIndex(qsizetype index)
{
    XXX_LIST_PRECONDITION(index >= 0 && index < m_itemCache.size(), "index<=(self.itemCache.count-1)");
    XXX_LIST_PRECONDITION(index < m_items.size(), "index<=(self.items.count-1)");
    m_itemCache.removeAt(cachePosition(index));
    filterData();
}

void XXXTableViewBasedDataDelegate::removeObjectAtIndex(qsizetype index)
{
    XXX_LIST_PRECONDITION(index >= 0 && index < m_items.size(), "index<=(self.items.count-1)");
    deleteDataAtIndex(index);
}

void XXXTableViewBasedDataDelegate::exchangeObjectAtIndex(qsizetype index1, qsizetype index2)
{
    XXX_LIST_PRECONDITION(index1 >= 0 && index1 < m_items.size(), "idx1<=(self.items.count-1)");
    XXX_LIST_PRECONDITION(index2 >= 0 && index2 < m_items.size(), "idx2<=(self.items.count-1)");
    // The full-list positions are swapped and then refiltered, so the two rows also trade places
    // in the visible order while the predicate keeps both.
    m_itemCache.swapItemsAt(cachePosition(index1), cachePosition(index2));
    filterData();
}

void XXXTableViewBasedDataDelegate::updateItem(const Row &row, qsizetype index)
{
    if (!row || index < 0 || index >= m_items.size())
        return;
    // Both lists are written directly without refiltering, so the new row stays shown even when
    // the predicate would drop it.
    m_itemCache[cachePosition(index)] = row;
    m_items[index] = row;
    // Without columns there is no valid last index, so no change is reported.
    if (columnCount() > 0)
        emit dataChanged(this->index(int(index), 0), this->index(int(index), columnCount() - 1));
}

void XXXTableViewBasedDataDelegate::clearData()
{
    m_itemCache.clear();
    // Emptying both lists goes through applyVisible, so views receive removal signals instead of a
    // reset.
    applyVisible({});
}

// --- Reading --------------------------------------------------------------------------

XXXTableViewBasedDataDelegate::Row XXXTableViewBasedDataDelegate::itemOfRow(qsizetype index) const
{
    // An out-of-range index gives a null row.
    if (index < 0 || index >= m_items.size())
        return {};
    return m_items.at(index);
}

XXXTableViewBasedDataDelegate::RowList
XXXTableViewBasedDataDelegate::itemsOfIndexSet(const Bastwick::IndexSet &indexes) const
{
    if (indexes.isEmpty())
        return {};
    XXX_LIST_PRECONDITION(indexes.lastIndex() < m_items.size(), "index<=(self.items.count-1)");
    RowList rows;
    for (qint64 index : indexes)
        rows.append(m_items.at(index));
    return rows;
}

// --- Change signals -------------------------------------------------------------------

// Turns the visible list into `next` with the signals a view needs: removals, then a
// reordering of the rows both lists share, then insertions. Rows are matched by object.
void XXXTableViewBasedDataDelegate::applyVisible(const RowList &next)
{
    removeRowsMissingFrom(next);
    reorderRowsAs(next);
    insertRowsNewIn(next);
}

// Removes, in runs from the end, each shown row that `next` does not hold (as often as it
// is shown more often than `next` holds it).
void XXXTableViewBasedDataDelegate::removeRowsMissingFrom(const RowList &next)
{
    // Counts how often next holds each object, and shown rows use up the counts in order. For
    // example, with next holding X once and shown [X, X], the first X stays and the second goes.
    QHash<const Pavisade::TableRow *, int> wanted;
    for (const Row &row : next)
        ++wanted[row.get()];

    QList<bool> keep(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        int &left = wanted[m_items.at(i).get()];
        keep[i] = left > 0;
        if (keep[i])
            --left;
    }
    // Walks from the end, so removing a run leaves earlier indexes valid, and removes each run of
    // unkept rows in one step. For example, keep [T, F, F, T, F] removes row 4 and then rows 1 to
    // 2.
    for (qsizetype i = m_items.size() - 1; i >= 0;) {
        if (keep.at(i)) {
            --i;
            continue;
        }
        const qsizetype last = i;
        while (i >= 0 && !keep.at(i))
            --i;
        beginRemoveRows(QModelIndex(), int(i + 1), int(last));
        m_items.remove(i + 1, last - i);
        endRemoveRows();
    }
}

// Puts the shown rows, all of which `next` holds, in `next`'s order, moving persistent
// indexes with them.
void XXXTableViewBasedDataDelegate::reorderRowsAs(const RowList &next)
{
    QHash<const Pavisade::TableRow *, int> kept;
    for (const Row &row : std::as_const(m_items))
        ++kept[row.get()];
    // Takes objects in next's order, each only as often as it is still shown, so order holds
    // exactly the shown rows.
    RowList order;
    for (const Row &row : next) {
        int &left = kept[row.get()];
        if (left > 0) {
            --left;
            order.append(row);
        }
    }
    // No layout signals are sent when the order is already right.
    if (order == m_items)
        return;
    emit layoutAboutToBeChanged();
    QHash<const Pavisade::TableRow *, QList<int>> newRows;
    for (qsizetype j = 0; j < order.size(); ++j)
        newRows[order.at(j).get()].append(int(j));
    QList<int> moved(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        moved[i] = newRows[m_items.at(i).get()].takeFirst();
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(index.row() < moved.size() ? createIndex(moved.at(index.row()), index.column())
                                             : QModelIndex());
    // The list is replaced between layoutAboutToBeChanged and layoutChanged, together with the
    // persistent indexes.
    m_items = order;
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

// Inserts, in runs, the rows of `next` that are not shown yet; the shown rows are already
// a subsequence of `next`.
void XXXTableViewBasedDataDelegate::insertRowsNewIn(const RowList &next)
{
    qsizetype j = 0;
    for (qsizetype k = 0; k < next.size();) {
        // Cursor j walks the shown rows and cursor k walks next; a matching object advances both.
        if (j < m_items.size() && m_items.at(j) == next.at(k)) {
            ++j;
            ++k;
            continue;
        }
        const qsizetype start = k;
        // Collects next's rows up to the next match with shown row j, to be inserted as one block.
        // For example, shown [A, C] with next [A, B, C, D] inserts B at 1 and then D at 3.
        while (k < next.size() && !(j < m_items.size() && m_items.at(j) == next.at(k)))
            ++k;
        beginInsertRows(QModelIndex(), int(j), int(j + (k - start) - 1));
        // Null placeholders are inserted and then overwritten before endInsertRows, so views never
        // read them.
        m_items.insert(j, k - start, Row());
        std::copy(next.cbegin() + start, next.cbegin() + k, m_items.begin() + j);
        endInsertRows();
        j += k - start;
    }
}

void XXXTableViewBasedDataDelegate::reloadData()
{
    // Selected and current rows are remembered as objects because the reset drops the selection;
    // QList::value gives null for an out-of-range row.
    QList<const Pavisade::TableRow *> selected;
    const Pavisade::TableRow *current = nullptr;
    if (m_owner && m_owner->selectionModel()) {
        for (const QModelIndex &index : m_owner->selectionModel()->selectedRows())
            selected.append(m_items.value(index.row()).get());
        current = m_items.value(m_owner->selectionModel()->currentIndex().row()).get();
    }
    beginResetModel();
    endResetModel();
    if (!m_owner || !m_owner->selectionModel() || columnCount() == 0)
        return;
    QItemSelection selection;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Pavisade::TableRow *row = m_items.at(i).get();
        // The selection is restored by object, so it follows rows that moved; each appearance of a
        // duplicated object is selected.
        if (selected.contains(row))
            selection.select(index(int(i), 0), index(int(i), columnCount() - 1));
        if (row == current && current)
            m_owner->selectionModel()->setCurrentIndex(index(int(i), 0), QItemSelectionModel::NoUpdate);
    }
    // ClearAndSelect replaces whatever selection survived the reset.
    m_owner->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// --- Wiring ---------------------------------------------------------------------------

void XXXTableViewBasedDataDelegate::setOwner(QTableView *table)
{
    // The earlier table's connection is dropped, so only the current owner drives the callback.
    if (m_selectionConnection)
        disconnect(m_selectionConnection);
    m_owner = table;
    if (!table)
        return;
    // The connection is made after showModelInView, to the selection model the table has at that
    // point.
    Pavisade::showModelInView(table, this);
    m_selectionConnection = connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                    [this] { tableViewSelectionDidChange(); });
}

void XXXTableViewBasedDataDelegate::tableViewSelectionDidChange()
{
    if (!m_owner)
        return;
    // The log entry and callback happen only for a selected row within the visible list.
    const int row = Pavisade::selectedRow(m_owner);
    if (row < 0 || row >= m_items.size())
        return;
    XXXLog(QStringLiteral("select row notification.object=%1").arg(m_items.at(row)->description()));
    if (callback)
        callback(m_items.at(row));
}

void XXXTableViewBasedDataDelegate::setColumnDefs(const XXXNSTableColumnFieldList &defs)
{
    const int before = int(m_columnDefs.size());
    const int after = int(defs.size());
    // Column insert or remove signals cover only the count difference at the end. For example,
    // going from 2 to 5 definitions inserts columns 2 to 4, and the headers and cells of every
    // column are then reported changed.
    if (after > before) {
        beginInsertColumns(QModelIndex(), before, after - 1);
        m_columnDefs = defs;
        endInsertColumns();
    } else if (after < before) {
        beginRemoveColumns(QModelIndex(), after, before - 1);
        m_columnDefs = defs;
        endRemoveColumns();
    } else {
        m_columnDefs = defs;
    }
    if (after > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, after - 1);
        if (!m_items.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_items.size()) - 1, after - 1));
    }
}

// --- Model ----------------------------------------------------------------------------

int XXXTableViewBasedDataDelegate::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

int XXXTableViewBasedDataDelegate::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columnDefs.size());
}

QVariant XXXTableViewBasedDataDelegate::objectValueForTableColumn(int column, qsizetype row) const
{
    const Row &object = m_items.at(row);
    // A null row shows an empty cell.
    return object ? object->valueForKey(columnIdentifier(column)) : QVariant();
}

QVariant XXXTableViewBasedDataDelegate::data(const QModelIndex &index, int role) const
{
    // An invalid index, or a role that the column cells do not handle, gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        !isColumnCellRole(role))
        return {};
    return columnCellData(index.column(), objectValueForTableColumn(index.column(), index.row()), role);
}

QVariant XXXTableViewBasedDataDelegate::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return columnHeaderData(section, role);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags XXXTableViewBasedDataDelegate::flags(const QModelIndex &index) const
{
    // An invalid index accepts drops, which lets a row be dropped below the last row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
           Qt::ItemNeverHasChildren;
}

void XXXTableViewBasedDataDelegate::sort(int column, Qt::SortOrder order)
{
    const QString key = columnIdentifier(column);
    if (key.isEmpty())
        return;
    // A stable sort of the full list by each row's sort value. Equal or incomparable values keep
    // their order, and null rows compare as invalid variants.
    std::stable_sort(m_itemCache.begin(), m_itemCache.end(), [&](const Row &a, const Row &b) {
        const QPartialOrdering c = QVariant::compare(a ? a->sortValueForKey(key) : QVariant(),
                                                     b ? b->sortValueForKey(key) : QVariant());
        return order == Qt::AscendingOrder ? c == QPartialOrdering::Less : c == QPartialOrdering::Greater;
    });
    // Refiltering carries the new order into the visible list.
    filterData();
}

// --- Drag and drop --------------------------------------------------------------------

QStringList XXXTableViewBasedDataDelegate::mimeTypes() const
{
    return {QLatin1String(XXXTableViewDragDataTypeName)};
}

QMimeData *XXXTableViewBasedDataDelegate::mimeData(const QModelIndexList &indexes) const
{
    QList<qint64> rows;
    for (const QModelIndex &index : indexes) {
        // Each row is kept once, since the indexes hold one entry per selected cell.
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    // As QAbstractItemModel::mimeData requires, the caller owns the returned object.
    auto *data = new TableRowDragData;
    data->source = this;
    data->setData(QLatin1String(XXXTableViewDragDataTypeName), encodeRows(rows));
    return data;
}

bool XXXTableViewBasedDataDelegate::dropTarget(const QMimeData *data, int row, const QModelIndex &parent,
                                               qsizetype *dragRow, qsizetype *dropRow) const
{
    auto *drag = qobject_cast<const TableRowDragData *>(data);
    if (!drag || drag->source != this || !drag->hasFormat(QLatin1String(XXXTableViewDragDataTypeName)))
        return false;
    const QList<qint64> rows = decodeRows(drag->data(QLatin1String(XXXTableViewDragDataTypeName)));
    if (rows.isEmpty())
        return false;
    const qsizetype count = itemCount();
    *dragRow = rows.first();
    *dropRow = parent.isValid() ? parent.row() : (row >= 0 ? row : count);
    // Only the first dragged row is used. For example, dragging rows 2 and 4 onto row 0 gives
    // dragRow 2 and dropRow 0.
    return *dragRow >= 0 && *dragRow < count && *dropRow >= 0 && *dropRow <= count;
}

bool XXXTableViewBasedDataDelegate::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                                    int column, const QModelIndex &parent) const
{
    Q_UNUSED(action);
    Q_UNUSED(column);
    qsizetype dragRow = 0;
    qsizetype dropRow = 0;
    return dropTarget(data, row, parent, &dragRow, &dropRow);
}

// One row moves: dropped on or above another row the two trade places; dropped below the
// last row a copy of it is appended and the row itself removed.
bool XXXTableViewBasedDataDelegate::dropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                                 int column, const QModelIndex &parent)
{
    Q_UNUSED(action);
    Q_UNUSED(column);
    qsizetype dragRow = 0;
    qsizetype dropRow = 0;
    if (!dropTarget(data, row, parent, &dragRow, &dropRow))
        return false;
    const qsizetype count = itemCount();
    // With one row or none the drop is accepted but nothing moves.
    if (count <= 1)
        return true;
    XXXLog(QStringLiteral("dragRow = %1 row=%2 count=%3").arg(dragRow).arg(dropRow).arg(count));
    // dropTarget caps dropRow at the count, so only a drop below the last row reaches the else
    // branch.
    if (dropRow <= count - 1) {
        exchangeObjectAtIndex(dragRow, dropRow);
    } else {
        insertObject(m_items.at(dragRow)->clone(), dropRow);
        // The copy goes in at the end first, so dragRow still points at the original when it is
        // removed.
        removeObjectAtIndex(dragRow);
    }
    // The callback runs after the rows have moved.
    if (rowDragCallback)
        rowDragCallback();
    return true;
}

Qt::DropActions XXXTableViewBasedDataDelegate::supportedDropActions() const
{
    // Drops may be move or copy, but both are handled as a move.
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions XXXTableViewBasedDataDelegate::supportedDragActions() const
{
    // Drags from this model only offer a move.
    return Qt::MoveAction;
}

#include "XXXTableViewBasedDataDelegate.moc"
