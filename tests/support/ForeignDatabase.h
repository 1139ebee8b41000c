#pragma once

// A SQLite file of the given tables (one column each), such as another program keeps:
// a database, but not the application's.

#include <corbelan/sqlite/XXXRWDatabaseQueue.h>

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace TestSupport {

inline void makeDatabaseOfTables(const QString &path, const QStringList &tables)
{
    XXXRWDatabaseQueuePtr made = XXXRWDatabaseQueue::databaseQueueWithPath(path);
    ASSERT_TRUE(made);
    made->inDatabase([&](XXXRWDatabase *db) {
        ASSERT_TRUE(db);
        for (const QString &table : tables)
            ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE %1 (v)").arg(table)));
    });
    made->close();
}

} // namespace TestSupport
