#include <kestrune/keys/sheets/DerazKVTableView.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>

DerazKVTableView::DerazKVTableView(QWidget *parent)
    : NSTableViewEX(parent)
{
    // Tab goes from cell to cell, and leaves past either end.
    setTabKeyNavigation(true);
}

QModelIndex DerazKVTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction != MoveNext && cursorAction != MovePrevious)
        return NSTableViewEX::moveCursor(cursorAction, modifiers);
    const QAbstractItemModel *cells = model();
    if (!cells)
        return {};
    const int rows = cells->rowCount(rootIndex());
    const int columns = cells->columnCount(rootIndex());
    const int step = cursorAction == MoveNext ? 1 : -1;
    // Positions in reading order, as the rows and columns are shown.
    const QModelIndex current = currentIndex();
    qint64 at = current.isValid() ? qint64(verticalHeader()->visualIndex(current.row())) * columns +
                                        horizontalHeader()->visualIndex(current.column())
                : step > 0 ? -1
                           : qint64(rows) * columns;
    for (at += step; at >= 0 && at < qint64(rows) * columns; at += step) {
        const int row = verticalHeader()->logicalIndex(int(at / columns));
        const int column = horizontalHeader()->logicalIndex(int(at % columns));
        if (isRowHidden(row) || isColumnHidden(column))
            continue;
        const QModelIndex cell = cells->index(row, column, rootIndex());
        if (cell.flags().testFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable))
            return cell;
    }
    return {};
}

void DerazKVTableView::keyPressEvent(QKeyEvent *event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool next = event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier);
    if (tab && event->modifiers().testFlag(Qt::ControlModifier)) {
        moveToCell(next);
        event->accept();
        return;
    }
    if (tab) {
        // Past the last cell the key is left to the focus chain, which leaves the table.
        if (moveToCell(next)) {
            edit(currentIndex());
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        emit insertRowRequested();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Delete)) {
        emit removeRowRequested();
        event->accept();
        return;
    }
    NSTableViewEX::keyPressEvent(event);
}

void DerazKVTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // An editor ends on Tab or Shift+Tab asking for the next or previous cell (its text
    // was committed before): the view opens that cell, or, past either end, the focus
    // leaves the table. An editor whose text was refused stays, and keeps the keyboard.
    if (keepsEditorOpen(editor, hint))
        return;
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // Escape (the only end that reverts) is not the cell's alone: once its edit is
        // given up, the key goes up to the window, which it would not reach otherwise.
        NSTableViewEX::closeEditor(editor, hint);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        if (QWidget *up = parentWidget())
            QCoreApplication::sendEvent(up, &escape);
        return;
    }
    const bool toCell =
        hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if (!toCell || moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier).isValid()) {
        NSTableViewEX::closeEditor(editor, hint);
        return;
    }
    const QPointer<QWidget> closing(editor);
    NSTableViewEX::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // An editor still shown was kept open by the table (its text is not taken yet): the
    // keyboard stays with it.
    if (!closing || !closing->isVisible())
        focusNextPrevChild(next);
}

void DerazKVTableView::commitData(QWidget *editor)
{
    // A store can set off another (a focus change); the outer one's editor comes back after.
    const QPointer<QWidget> outer = m_storing;
    m_storing = editor;
    NSTableViewEX::commitData(editor);
    m_storing = outer;
}

bool DerazKVTableView::moveToCell(bool next)
{
    const QModelIndex cell = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!cell.isValid())
        return false;
    setCurrentIndex(cell);
    return true;
}
