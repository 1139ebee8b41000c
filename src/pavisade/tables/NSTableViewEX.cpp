/*
 * Extends a table view so each press or double click is kept as a row and column, a double click
 * on the empty area emits a signal and calls a named action, and an editor whose edit was refused
 * stays open. The mouse handlers record the click through noteClick before the base class handles
 * the event, so clickedRow and clickedColumn are already current during that handling. Every
 * editor close passes through keepsEditorOpen, which reads the refused mark that
 * ColumnCellDelegate keeps on the editor.
 */
#include <pavisade/tables/NSTableViewEX.h>

#include <pavisade/tables/ColumnCellDelegate_p.h>
#include <pavisade/viewcontrollers/InvokeByName_p.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

NSTableViewEX::NSTableViewEX(QWidget *parent)
    : QTableView(parent)
{
}

void NSTableViewEX::noteClick(const QPoint &position)
{
    const QModelIndex index = indexAt(position);
    // An invalid index, such as a click below the last row, gives -1 for both, which
    // mouseDoubleClickEvent reads as the empty area.
    m_clickedRow = index.isValid() ? index.row() : -1;
    m_clickedColumn = index.isValid() ? index.column() : -1;
}

bool NSTableViewEX::keepsEditorOpen(const QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A revert hint always lets the editor close, even after a refusal; any other hint keeps a
    // refused editor open.
    return hint != QAbstractItemDelegate::RevertModelCache &&
           Pavisade::ColumnCellDelegate::editRefused(editor);
}

void NSTableViewEX::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (keepsEditorOpen(editor, hint))
        return;
    // The refused mark is cleared only when the editor is really closing.
    Pavisade::ColumnCellDelegate::setEditRefused(editor, false);
    QTableView::closeEditor(editor, hint);
}

void NSTableViewEX::mousePressEvent(QMouseEvent *event)
{
    noteClick(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

// A window-modal dialog shown over the table's window.
bool NSTableViewEX::sheetIsUp() const
{
    const QWidget *own = window();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        // A dialog counts when it is visible, modal and not the table's own window, and it is
        // either application-modal or parented to the table's window directly or through a child.
        if (dialog && dialog != own && dialog->isVisible() && dialog->windowModality() != Qt::NonModal &&
            (dialog->windowModality() == Qt::ApplicationModal || dialog->parentWidget() == own ||
             (dialog->parentWidget() && dialog->parentWidget()->window() == own)))
            return true;
    }
    return false;
}

void NSTableViewEX::mouseDoubleClickEvent(QMouseEvent *event)
{
    noteClick(event->position().toPoint());
    if (m_clickedRow == -1 && m_clickedColumn == -1) {
        if (!m_doubleClickEnabled || sheetIsUp())
            return;
        emit emptyAreaDoubleClicked(-1, -1);
        if (!m_action.isEmpty()) {
            // The QPointer is null once its target is destroyed, and then the model receives the
            // action.
            QObject *receiver = m_target ? m_target.data() : static_cast<QObject *>(model());
            Pavisade::invokeByName<QObject>(receiver, m_action, nullptr);
        }
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void NSTableViewEX::focusInEvent(QFocusEvent *event)
{
    if (m_tabEditingDisabled) {
        viewport()->update();
        return;
    }
    QTableView::focusInEvent(event);
}
