#pragma once

#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>

#include <QtCore/QString>
#include <gtest/gtest.h>

#include <utility>

// The cells of a key editor as the sheets' tests fill and read them, by column identifier
// ("key", "value", "score", "ttl").
namespace SheetCells {

inline int column(DerazKeyEditorViewController *editor, const QString &identifier)
{
    const auto &defs = editor->dataDelegate()->columnDefs();
    for (int i = 0; i < defs.size(); ++i) {
        if (defs.at(i).identifier() == identifier)
            return i;
    }
    ADD_FAILURE() << "no column " << qPrintable(identifier);
    return -1;
}

inline void setCell(DerazKeyEditorViewController *editor, int row, const QString &identifier,
                    const QString &text)
{
    auto *model = editor->dataDelegate();
    model->setData(model->index(row, column(editor, identifier)), text, Qt::EditRole);
}

inline QString cell(DerazKeyEditorViewController *editor, int row, const QString &identifier)
{
    auto *model = editor->dataDelegate();
    return model->index(row, column(editor, identifier)).data(Qt::EditRole).toString();
}

// A new row filled column by column ({identifier, typed text}).
inline void addRow(DerazKeyEditorViewController *editor, const QList<std::pair<QString, QString>> &cells)
{
    editor->addNewKVPair();
    const int row = int(editor->dataDelegate()->itemCount()) - 1;
    for (const auto &[identifier, text] : cells)
        setCell(editor, row, identifier, text);
}

} // namespace SheetCells
