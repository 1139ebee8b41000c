#include <kestrune/keys/sheets/DerazKVTableView.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

DerazKVTableView::DerazKVTableView(QWidget *parent)
    : NSTableViewEX(parent)
{
    setTabKeyNavigation(false);
}

void DerazKVTableView::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        moveToCell(event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier));
        event->accept();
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
    // A cell editor ends on Tab (and Ctrl+Tab) asking for the next cell: only Ctrl+Tab
    // moves on in the table, Tab leaves it. The text was committed before; an editor whose
    // text was refused stays, and keeps the keyboard.
    if (keepsEditorOpen(editor, hint))
        return;
    const bool toCell =
        hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    if (!toCell || QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        NSTableViewEX::closeEditor(editor, hint);
        return;
    }
    NSTableViewEX::closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

void DerazKVTableView::moveToCell(bool next)
{
    const QModelIndex cell = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (cell.isValid())
        setCurrentIndex(cell);
}
