#pragma once

#include <pavisade/tables/NSTableViewEX.h>

#include <QtCore/QPointer>

// The table of the key editors, which the keyboard goes through as through the fields of
// a form: Tab and Shift+Tab go on to the next and previous cell that can be edited (row
// after row) and open it, from a cell being edited too (whose text is kept); past the
// last cell (or before the first) they leave the table for the next or previous
// control, so the add and remove buttons and the sheet's own buttons stay reachable.
// The arrows, Ctrl+Tab and Ctrl+Shift+Tab move between the cells without opening them.
// Insert asks for a new row and Delete for the removal of the selected one. Escape in a
// cell being edited gives up its edit, whatever the cell holds, and goes on to the window
// as from any field of a form (a key sheet ends as Cancel). Main thread.
class DerazKVTableView : public NSTableViewEX
{
    Q_OBJECT

public:
    explicit DerazKVTableView(QWidget *parent = nullptr);

    // The cell editor whose text the model is being given, while it is; null otherwise.
    QWidget *editorBeingStored() const { return m_storing; }

signals:
    void insertRowRequested();
    void removeRowRequested();

protected:
    // MoveNext and MovePrevious go to the next and previous editable cell in reading
    // order and stop at either end (none there) instead of going round.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;

private:
    // Makes the next or previous cell the current one; false when there is none.
    bool moveToCell(bool next);

    QPointer<QWidget> m_storing;
};
