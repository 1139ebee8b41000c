#pragma once

#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include <QtCore/QByteArray>
#include <QtCore/QModelIndex>

// Rows of the key tree's first connection, as the tests find them.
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

} // namespace KeyTreeRows
