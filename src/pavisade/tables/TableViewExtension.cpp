/*
 * Free helpers that keep column definitions in a per-view ColumnDefStore and drive a view's
 * selection and in-place editing. Any change to the columns is written into the store from
 * ColumnDefStore::ensure and then applied through apply. Readers use find and do nothing when the
 * view has no store. The selection helpers act on whole rows through the view's selection model.
 */
#include <pavisade/tables/TableViewExtension.h>

#include <pavisade/tables/ColumnCellDelegate_p.h>
#include <pavisade/tables/ColumnDefStore_p.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>

#include <limits>

namespace Pavisade {

void updateColumnWithDef(QAbstractItemView *view, int column, const XXXNSTableColumnField &def)
{
    if (!view || column < 0)
        return;
    ColumnDefStore *store = ColumnDefStore::ensure(view);
    // Pads the list with default definitions up to the index. For example, column 3 on an empty
    // store appends four entries and then replaces the fourth.
    while (store->columns.size() <= column)
        store->columns.append(XXXNSTableColumnField());
    store->columns[column] = def;
    store->apply();
}

void holdWholeText(QLineEdit *edit)
{
    // With the maximum int as the limit, setMaxLength never cuts an existing or pasted text.
    if (edit)
        edit->setMaxLength(std::numeric_limits<int>::max());
}

bool commitOpenEditors(QAbstractItemView *view)
{
    // With no view or model there is nothing to commit, and this counts as success.
    if (!view || !view->model())
        return true;
    bool refused = false;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        if (auto *cell = qobject_cast<ColumnCellDelegate *>(view->itemDelegateForColumn(column))) {
            cell->commitOpenEditors();
            // holdsRefusedEdit comes first in the expression, so every column commits and is
            // asked, even after one has refused.
            refused = cell->holdsRefusedEdit() || refused;
        }
    }
    return !refused;
}

QString tooLongToEditText(qsizetype length)
{
    return QCoreApplication::translate("Pavisade",
                                       "This text has %1 characters, more than can be edited here (%2); "
                                       "it stays as it is.")
        .arg(length)
        .arg(kLongestInPlaceText);
}

void removeAllColumns(QTableView *table)
{
    if (!table)
        return;
    ColumnDefStore *store = ColumnDefStore::ensure(table);
    // Only the working column list is emptied, so columnsDef still answers the definitions from
    // the last build.
    store->columns.clear();
    store->apply();
}

void updateColumnsDef(QTableView *table, const XXXNSTableColumnFieldList &defs)
{
    if (!table || defs.isEmpty())
        return;
    ColumnDefStore *store = ColumnDefStore::ensure(table);
    // Both the kept definitions and the working column list are replaced before apply rebuilds the
    // view.
    store->definitions = defs;
    store->columns = defs;
    store->apply();
}

XXXNSTableColumnFieldList columnsDef(const QTableView *table)
{
    if (ColumnDefStore *store = ColumnDefStore::find(table))
        return store->definitions;
    return {};
}

void resizeColumns(QTableView *table)
{
    if (ColumnDefStore *store = ColumnDefStore::find(table))
        store->resizeColumns();
}

int selectedRow(const QAbstractItemView *view)
{
    if (!view || !view->selectionModel())
        return -1;
    QItemSelectionModel *selection = view->selectionModel();
    const QModelIndex current = selection->currentIndex();
    // The current index wins only while it is selected; otherwise the first entry of
    // selectedIndexes is used.
    if (current.isValid() && selection->isSelected(current))
        return current.row();
    const QModelIndexList selected = selection->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void setEditFoucusAtColumn(QTableView *table, int column)
{
    if (!table || !table->model())
        return;
    const int rows = table->model()->rowCount();
    if (rows < 1)
        return;
    // With a column out of range the index is invalid, so no scroll or editor follows.
    const QModelIndex index = table->model()->index(rows - 1, column);
    table->selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (index.isValid()) {
        table->scrollTo(index);
        table->edit(index);
    }
}

void setSelectionAtRow(QTableView *table, int row)
{
    if (!table || !table->model() || row < 0)
        return;
    const int rows = table->model()->rowCount();
    // A row past the end is ignored instead of clearing the selection.
    if (rows < 1 || row >= rows)
        return;
    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void setLostEditFoucus(QTableView *table)
{
    if (!table || !table->selectionModel())
        return;
    const int row = selectedRow(table);
    if (row < 0)
        return;
    QItemSelectionModel *selection = table->selectionModel();
    // Deselects the whole row, then the first fully selected column when there is one.
    selection->select(table->model()->index(row, 0),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    const QModelIndexList columns = selection->selectedColumns();
    if (!columns.isEmpty())
        selection->select(columns.first(), QItemSelectionModel::Deselect | QItemSelectionModel::Columns);
}

XXXNSTableColumnFieldList tableViewColumnsWithNames(const QStringList &names)
{
    XXXNSTableColumnFieldList defs;
    for (const QString &name : names) {
        XXXNSTableColumnField def;
        def.setTitle(name);
        def.setIdentifier(name);
        // Width and minimum width are both 100, so resizeColumns treats these columns as sized,
        // not flexible.
        def.setWidth(100.0);
        def.setMinWidth(100.0);
        def.setEditable(true);
        def.setHeaderAlignment(XXXNSTableColumnField::kAlignCenter);
        def.setDataAlignment(XXXNSTableColumnField::kAlignCenter);
        def.setCellType(XXXNSTableColumnField::kTextCell);
        defs.append(def);
    }
    return defs;
}

void updateWithColumnNames(QTableView *table, const QStringList &names)
{
    updateColumnsDef(table, tableViewColumnsWithNames(names));
}

} // namespace Pavisade
