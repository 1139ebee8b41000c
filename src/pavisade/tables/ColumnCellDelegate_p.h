#pragma once

#include <pavisade/tables/XXXNSTableColumnField.h>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

namespace Pavisade {

// The cell of one column, made from its definition: a text cell wraps (when it is tall
// enough for a second line; else it is elided), clips or elides by the definition's
// line-break mode; a combo-box cell edits in a combo box
// filled with the definition's items; a check-box cell is the check box the model's
// check state draws. An editor starts from the whole text of the edit role and holds
// it whatever its length; a text past kLongestInPlaceText (TableViewExtension.h) opens
// no editor, and a tooltip at the cell says why (also when the pointer rests on it).
// Return or Enter in an editor stores its text and closes it at once, and goes no
// further: a dialog's default button never acts before the edit is stored. An edit the
// model refuses (its setData answers false) marks the editor, which its table then keeps
// open with what was typed (NSTableViewEX). Lives on the GUI thread.
class ColumnCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ColumnCellDelegate(const XXXNSTableColumnField &def, QObject *parent = nullptr);

    const XXXNSTableColumnField &definition() const { return m_def; }
    // Stores the text of every editor this cell has open and closes it (one whose edit
    // the model refuses stays open).
    void commitOpenEditors();
    // Whether an editor of this cell is open with an edit the model refused.
    bool holdsRefusedEdit() const;
    // Whether the model refused the editor's last stored edit.
    static bool editRefused(const QWidget *editor);
    static void setEditRefused(QWidget *editor, bool refused);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // The length of the cell's edit text when it is too long to edit in place, else 0.
    static qsizetype tooLongLength(const QModelIndex &index);

    XXXNSTableColumnField m_def;
    // The editors made, closed ones included until they are deleted (their view ignores
    // a commit or close of an editor it no longer has).
    mutable QList<QPointer<QWidget>> m_editors;
};

} // namespace Pavisade
