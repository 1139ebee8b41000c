#pragma once

#include <kestrune/keys/sheets/DerazKVDataDelegate.h>
#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>
#include <kestrune/keys/sheets/DerazUpdatePanel.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <QtCore/QByteArray>
#include <QtCore/QModelIndex>
#include <QtWidgets/QPushButton>

// Rows of the key tree's first connection, as the tests find them, and the update sheet
// the tree opens.
namespace KeyTreeRows {

// The row of database db.
inline QModelIndex databaseRow(DerazKeysViewDataDelegate *model, int db)
{
    return model->index(db, 0, model->index(0, 0));
}

// The row of the key in database db (invalid while the database is collapsed or has none).
inline QModelIndex keyRow(DerazKeysViewDataDelegate *model, int db, const QByteArray &key)
{
    const QModelIndex parent = databaseRow(model, db);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (DerazKeysViewDataDelegate::keyOfNode(model->nodeForIndex(index)) == key)
            return index;
    }
    return {};
}

// Types the value in the first row of the update sheet's editor and saves it.
inline bool saveFirstValue(DerazUpdatePanel *update, const QString &text)
{
    DerazKVDataDelegate *rows = update->currentViewController()->dataDelegate();
    for (int i = 0; i < rows->columnDefs().size(); ++i) {
        if (rows->columnDefs().at(i).identifier() == QLatin1String("value")) {
            rows->setData(rows->index(0, i), text, Qt::EditRole);
            update->okButton()->click();
            return true;
        }
    }
    return false;
}

} // namespace KeyTreeRows
