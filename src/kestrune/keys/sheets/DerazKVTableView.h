#pragma once

#include <pavisade/tables/NSTableViewEX.h>

// The table of the key editors, which the keyboard reaches and leaves as any field of a
// form: Tab and Shift+Tab go on to the next and previous control (from a cell being
// edited too, whose text is kept), so the add and remove buttons and the sheet's own
// buttons can be reached; the arrows, Ctrl+Tab and Ctrl+Shift+Tab move between the cells.
// Insert asks for a new row and Delete for the removal of the selected one. Main thread.
class DerazKVTableView : public NSTableViewEX
{
    Q_OBJECT

public:
    explicit DerazKVTableView(QWidget *parent = nullptr);

signals:
    void insertRowRequested();
    void removeRowRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Makes the next or previous cell (row after row) the current one.
    void moveToCell(bool next);
};
